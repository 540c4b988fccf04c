// F5, Track Mode: the logged broadcasts of the current UTC ten-minute slot
// and day, listed on an 80 x 50 text screen that scrolls up like a
// terminal, with the next slot's entries added below at every slot change.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "screen/program_state.h"

namespace ops {

// Whether an entry of day code `entryDay` is on the air on weekday `day`
// (the clock's 0, an unreadable date, is matched by Daily and by entries
// without a day).
bool DayMatches(int16_t entryDay, screen::Weekday day);
// The lines of one slot: the record numbers and frequency fields of the
// entries listed, in screen order.
struct SlotLines {
  std::vector<int32_t> records;
  std::vector<std::string> fields;
};
// One scan: every stored entry whose time matches `slot` on its first three
// characters and whose day matches, written at the cursor in record order.
SlotLines ListSlot(screen::Program& p, const std::string& slot);
// The whole F5 operation, until ESC. With a rig, T tunes the slot's lines
// in turn (see TrackOrder); H logs a reception of the line being tuned, or
// else of the slot's first line; R lists the receptions.
void TrackMode(screen::Program& p);

}  // namespace ops
