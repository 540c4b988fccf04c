// The letters a screen of log entries answers on its highlighted (or
// tuned) entry beside its own keys, in either case: T tunes the receiver
// to it (only with a rig), H logs a reception of it, R lists the
// receptions. Every such screen takes them from here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "screen/program_state.h"

namespace screen {

enum class EntryKey { kNone, kTune, kHeard, kReceptions };

// What key ch means on such a screen; kNone for every other key, and for T
// without a rig.
EntryKey EntryKeyOf(const Program& p, uint8_t ch);
// A list box of entries: adds the letters of EntryKeyOf to its exit keys
// and starts the list's T afresh (no entry tuned yet).
void AddEntryKeys(Program& p, std::vector<std::string>& exitKeys);

}  // namespace screen
