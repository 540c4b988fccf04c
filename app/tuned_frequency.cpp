/*
 * Links the command line to the rig: a frequency read goes into the parsed options, tuning by
 * request id becomes a blocking call, and its result becomes a message and a bool.
 */
#include "app/tuned_frequency.h"

#include "screen/rig_status.h"

namespace app {

bool ReadTunedFrequency(platform::RigPort& rig, CommandLine& c, std::FILE* err) {
  const platform::RigReading r = rig.readFrequency();
  if (!r.read) {
    std::fprintf(err, "orlx: cannot read the receiver's frequency: %s\n", r.error.c_str());
    return false;
  }
  // With a place, the schedule's query says it, with how many lines it found.
  if (c.action != CommandLine::kSked || c.sked.qth.empty())
    std::fprintf(err, "Receiver on %s kHz\n", screen::KhzText(r.hz, true).c_str());
  // Set only after a good read, so a failure leaves the filter as it was.
  c.query.tunedHz = r.hz;
  return true;
}

platform::RigResult TuneAndWait(platform::RigPort& rig, int64_t hz,
                                const std::function<void()>& awaitResult) {
  const uint64_t id = rig.tune(hz);
  for (;;) {
    // Empties the queue before waiting again; results with another id are dropped for good.
    while (const std::optional<platform::RigResult> r = rig.takeResult())
      if (r->id == id) return *r;
    awaitResult();
  }
}

bool SayTuning(const platform::RigResult& r, std::FILE* err) {
  const std::string khz = screen::KhzText(r.hz);
  // The flag decides, not the text: error may hold a note even when tuned.
  if (!r.tuned)
    std::fprintf(err, "orlx: not tuned to %s kHz: %s\n", khz.c_str(), r.error.c_str());
  else if (!r.error.empty())
    std::fprintf(err, "Tuned %s kHz (%s)\n", khz.c_str(), r.error.c_str());
  else
    std::fprintf(err, "Tuned %s kHz\n", khz.c_str());
  return r.tuned;
}

}  // namespace app
