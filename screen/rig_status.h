// What a screen shows of a T: the frequency being tuned and what came of
// it, on one row of the screen whose own text comes back at the first key
// after the outcome.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/rig.h"
#include "platform/text_screen.h"
#include "screen/program_state.h"

namespace screen {

// One row of the text screen lent to tuning reports.
class StatusRow {
 public:
  // row: 0-based row of the text screen.
  StatusRow(Program& p, int row) : p_(p), row_(row) {}
  // Writes text (cut or padded to the 80 columns) over the row, in the
  // colour of the row's first cell; the row's own cells are kept the first
  // time.
  void show(const std::string& text);
  // Puts the kept cells back; nothing when nothing was shown.
  void restore();
  bool shown() const { return !saved_.empty(); }

 private:
  Program& p_;
  int row_;
  std::vector<platform::Cell> saved_;
};

// A frequency of hz (0 or more) in kHz, to the Hz, with no trailing zeros
// past the point: "6180", "16.3", "9581.049"; with pointZero a whole kHz
// keeps one decimal: "9580.0".
std::string KhzText(int64_t hz, bool pointZero = false);

// The T reports of a screen on one of its rows, for as long as the screen
// is open: each T shows "Tuning 6180 kHz...", then what came of it
// ("Tuned 6180 kHz", or "Not tuned to 6180 kHz: " and why) whenever the
// rig answers, while the screen goes on taking keys. The first key or
// mouse button after the outcome puts the row's own text back, and so
// does the end of the reports; input while the answer is still to come
// leaves the row as it is. The reports draw from the machine's looks for
// input (Machine::onLook), which they hold for their life: one at a time.
class TuneReports {
 public:
  // row: 0-based row of the text screen.
  TuneReports(Program& p, int row);
  ~TuneReports();
  TuneReports(const TuneReports&) = delete;
  TuneReports& operator=(const TuneReports&) = delete;

  // Asks the rig for khz (needs p.rig.port). A frequency no receiver can
  // be on (0, or beyond platform::kMaxRigHz) is "Not tuned to ... kHz:
  // no usable frequency" at once, and the rig is not asked.
  void tune(double khz);
  // Whether the outcome of the last T has come in and is the rig's
  // failure: the next T tries the same frequency again.
  bool lastFailed() const { return failed_; }

 private:
  // At each look for input: puts the row back at input after an outcome,
  // then shows the outcome if it has come in. Never waits.
  void look();
  void showOutcome(const platform::RigResult& r);

  Program& p_;
  StatusRow row_;
  uint64_t id_ = 0;       // the request whose result is still to come; 0 none
  bool outcome_ = false;  // an outcome is on the row
  bool failed_ = false;
};

// Whether a key is the T of tuning ('T' or 't') with a rig to tune.
bool IsTuneKey(const Program& p, uint8_t ch);
// A list box that tunes: adds the keys of IsTuneKey to its exit keys and
// starts the list's T afresh (no entry tuned yet).
void AddTuneKeys(Program& p, std::vector<std::string>& exitKeys);

}  // namespace screen
