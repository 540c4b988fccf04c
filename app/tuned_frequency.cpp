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
  c.query.tunedHz = r.hz;
  return true;
}

}  // namespace app
