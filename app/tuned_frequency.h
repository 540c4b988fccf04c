// orlx --tuned: what the receiver is on, read once through the rig before
// a query of the log or of a schedule, which then takes it as its kHz
// filter within 1 kHz.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>

#include "app/command_line.h"
#include "platform/rig.h"

namespace app {

// Reads the rig's frequency into c.query.tunedHz and says it as the first
// line on err ("Receiver on 9580.0 kHz"); for a schedule's query with a
// place (c.sked.qth) the query says it, with its count of lines. False, with "orlx: cannot read
// the receiver's frequency: " and the rig's reason on err, when the rig
// does not tell; it waits no longer than the rig's own limit.
bool ReadTunedFrequency(platform::RigPort& rig, CommandLine& c, std::FILE* err);

// Asks the rig for hz and waits for that request's outcome: awaitResult is
// called while none has come (it returns once the rig has a result, or
// may return at once where results come at once); HamlibRig gives one
// within its request limit. Earlier requests' results are passed over.
platform::RigResult TuneAndWait(platform::RigPort& rig, int64_t hz,
                                const std::function<void()>& awaitResult);

// Says a tuning's outcome on err as the screens do: "Tuned 9580 kHz" (with
// a soft note in brackets), or "orlx: not tuned to 9580 kHz: " and why.
// True when it was tuned.
bool SayTuning(const platform::RigResult& r, std::FILE* err);

}  // namespace app
