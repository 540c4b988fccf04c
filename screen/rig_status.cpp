#include "screen/rig_status.h"

#include <cmath>

namespace screen {

void StatusRow::show(const std::string& text) {
  platform::TextScreen& s = p_.machine.screen;
  if (saved_.empty())
    for (int c = 0; c < s.cols(); ++c) saved_.push_back(s.at(row_, c));
  const uint8_t attr = saved_[0].attr;
  for (int c = 0; c < s.cols(); ++c)
    s.set(row_, c, {uint8_t(size_t(c) < text.size() ? text[size_t(c)] : ' '), attr});
}

void StatusRow::restore() {
  platform::TextScreen& s = p_.machine.screen;
  for (size_t c = 0; c < saved_.size(); ++c) s.set(row_, int(c), saved_[c]);
  saved_.clear();
}

std::string KhzText(int64_t hz, bool pointZero) {
  const std::string whole = std::to_string(hz / 1000);
  const std::string hzPart = std::to_string(1000 + hz % 1000).substr(1);
  const size_t last = hzPart.find_last_not_of('0');
  if (last == std::string::npos) return pointZero ? whole + ".0" : whole;
  return whole + '.' + hzPart.substr(0, last + 1);
}

int64_t KhzToHz(double khz) {
  return std::llround(khz * 1000.0);
}

uint64_t StartTune(Program& p, StatusRow& row, double khz) {
  const int64_t hz = KhzToHz(khz);
  row.show(" Tuning " + KhzText(hz) + " kHz...");
  return p.rig.port->tune(hz);
}

bool ShowTuneResult(Program& p, StatusRow& row, uint64_t id) {
  for (;;) {
    std::optional<platform::RigResult> r = p.rig.port->takeResult();
    if (!r) return false;
    if (r->id != id) continue;  // an earlier T's, already superseded
    const std::string khz = KhzText(r->hz);
    if (!r->tuned)
      row.show(" Not tuned to " + khz + " kHz: " + r->error);
    else if (!r->error.empty())
      row.show(" Tuned " + khz + " kHz (" + r->error + ")");
    else
      row.show(" Tuned " + khz + " kHz");
    return true;
  }
}

void ReportUntilNextInput(Program& p, StatusRow& row, uint64_t id) {
  platform::Machine& m = p.machine;
  bool reported = false;
  for (;;) {
    if (!reported) reported = ShowTuneResult(p, row, id);
    if (!m.keyboard.empty() || m.mouse.changePending() || m.mouse.buttonsHeld()) break;
    // Sleeps until input comes or the rig's worker wakes the host.
    m.peekKey(nullptr, platform::Machine::kRestMs);
  }
  row.restore();
}

bool IsTuneKey(const Program& p, uint8_t ch) {
  return p.rig.port != nullptr && (ch == 'T' || ch == 't');
}

}  // namespace screen
