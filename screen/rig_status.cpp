#include "screen/rig_status.h"

#include <cstdio>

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

std::string KhzText(double khz) {
  char buf[64];  // room for the 30 digits a frequency field can hold
  std::snprintf(buf, sizeof buf, "%.3f", khz);
  std::string t = buf;
  while (t.back() == '0') t.pop_back();
  if (t.back() == '.') t.pop_back();
  return t;
}

TuneReports::TuneReports(Program& p, int row) : p_(p), row_(p, row) {
  p_.machine.onLook = [this] { look(); };
}

TuneReports::~TuneReports() {
  p_.machine.onLook = nullptr;
  row_.restore();
}

void TuneReports::tune(double khz) {
  outcome_ = failed_ = false;
  id_ = 0;
  const std::optional<int64_t> hz = platform::UsableHz(khz * 1000.0);
  if (!hz) {
    // The log's number, not the rig, failed: the next T moves on.
    row_.show(" Not tuned to " + KhzText(khz) + " kHz: no usable frequency");
    outcome_ = true;
    return;
  }
  row_.show(" Tuning " + KhzText(khz) + " kHz...");
  id_ = p_.rig.port->tune(*hz);
}

void TuneReports::look() {
  const platform::Machine& m = p_.machine;
  if (outcome_ && (!m.keyboard.empty() || m.mouse.changePending() || m.mouse.buttonsHeld())) {
    row_.restore();
    outcome_ = false;
  }
  while (id_ != 0) {
    const std::optional<platform::RigResult> r = p_.rig.port->takeResult();
    if (!r) return;
    if (r->id == id_) showOutcome(*r);  // else an earlier T's, superseded
  }
}

void TuneReports::showOutcome(const platform::RigResult& r) {
  const std::string khz = KhzText(double(r.hz) / 1000.0);
  if (!r.tuned)
    row_.show(" Not tuned to " + khz + " kHz: " + r.error);
  else if (!r.error.empty())
    row_.show(" Tuned " + khz + " kHz (" + r.error + ")");
  else
    row_.show(" Tuned " + khz + " kHz");
  id_ = 0;
  outcome_ = true;
  failed_ = !r.tuned;
}

bool IsTuneKey(const Program& p, uint8_t ch) {
  return p.rig.port != nullptr && (ch == 'T' || ch == 't');
}

void AddTuneKeys(Program& p, std::vector<std::string>& exitKeys) {
  exitKeys.push_back("T");
  exitKeys.push_back("t");
  p.rig.entry = 0;  // every entry is reached anew
}

}  // namespace screen
