// Tuning the receiver from the log: which frequency a T tunes, in a list
// and in Track Mode, and the T of a list screen.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ops/frequencies.h"
#include "screen/program_state.h"
#include "screen/rig_status.h"

namespace ops {

// Where the T of a list left off: the entry last tuned (0: none) and which
// of its frequencies.
struct TuneCursor {
  int32_t entry = 0;
  size_t index = 0;
};

// A T on `entry`, whose frequency field is `field`: its first frequency
// when the last T was on another entry, else the one after the last,
// wrapping round, or with `again` (the last T failed) the last one once
// more. Moves the cursor to what it returns; with no number in the field
// returns nothing and leaves the cursor alone. Pure.
std::optional<Frequency> NextFrequency(TuneCursor& cursor, int32_t entry, std::string_view field,
                                       bool again = false);

// One step of Track Mode's tuning: a line of the slot (0-based, in screen
// order) and one of its frequencies.
struct TrackStep {
  size_t line;
  Frequency frequency;
};
// The order in which T goes through a slot's lines, given their frequency
// fields: line by line, each line's frequencies in turn; lines without a
// number are passed over. Pure.
std::vector<TrackStep> TrackOrder(const std::vector<std::string>& fields);
// The step after `last` (nothing: none tuned yet) in an order of `count`
// steps, wrapping; nothing when there is no step. Pure.
std::optional<size_t> NextTrackStep(std::optional<size_t> last, size_t count);

// The T of a list: tunes the next frequency of record `record` (the same
// one again after a failure) and reports it on the list's row. An entry
// without a number rings the error bell instead. Needs p.rig.port; the log
// and the rest of the screen are not touched.
void TuneListEntry(screen::Program& p, screen::TuneReports& reports, int32_t record);

}  // namespace ops
