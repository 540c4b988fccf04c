/*
 * Tunes the receiver and reports the result on one borrowed screen row. tune() shows the request
 * and keeps its id; look(), run through Machine::onLook, takes results from the port until the one
 * with that id arrives, and showOutcome() writes it. From then on outcome_ marks a row that the
 * next input gives back.
 */
#include "screen/rig_status.h"

#include <cmath>
#include <cstdio>

namespace screen {

void StatusRow::show(const std::string& text) {
  platform::TextScreen& s = p_.machine.screen;
  // Saved only while empty, so a second report cannot replace the row's own cells with the first
  // report's text.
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
  // Adding 1000 and dropping the first digit keeps leading zeros: 9581049 Hz leaves 49, then
  // "1049", then "049", giving "9581.049".
  const std::string hzPart = std::to_string(1000 + hz % 1000).substr(1);
  const size_t last = hzPart.find_last_not_of('0');
  if (last == std::string::npos) return pointZero ? whole + ".0" : whole;
  return whole + '.' + hzPart.substr(0, last + 1);
}

namespace {

// A log's number no receiver can be on, as the report names it: to the Hz
// while it fits a count of hertz, else whole kHz.
std::string UnusableKhzText(double khz) {
  // Below 1e15 kHz the product stays below 1e18 Hz, which int64_t holds; a negative number or NaN
  // fails the test and is printed by snprintf.
  if (khz >= 0 && khz < 1e15) return KhzText(std::llround(khz * 1000.0));
  char text[64];
  std::snprintf(text, sizeof text, "%.0f", khz);
  return text;
}

}  // namespace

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
    row_.show(" Not tuned to " + UnusableKhzText(khz) + " kHz: no usable frequency");
    outcome_ = true;
    return;
  }
  row_.show(" Tuning " + KhzText(*hz) + " kHz...");
  id_ = p_.rig.port->tune(*hz);
}

void TuneReports::look() {
  const platform::Machine& m = p_.machine;
  // Done before results are taken, so input that has already arrived cannot wipe an outcome first
  // shown in this same look.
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
  const std::string khz = KhzText(r.hz);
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
