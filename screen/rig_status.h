// What a screen shows of a T: the frequency being tuned and what came of
// it, on one row of the screen whose own text comes back at the next key.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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
// Hz of a frequency in kHz, rounded to the nearest hertz.
int64_t KhzToHz(double khz);

// Asks the rig for hz and shows "Tuning 6180 kHz..." on the row. Returns
// the request's number. Needs p.rig.port.
uint64_t StartTune(Program& p, StatusRow& row, double khz);
// When the result of request `id` has come in, shows it on the row
// ("Tuned 6180 kHz", or the reason) and returns true; results of older
// requests are dropped. Never waits.
bool ShowTuneResult(Program& p, StatusRow& row, uint64_t id);
// After a T in a list: shows the result when it comes, sleeping until then
// or until the next key or mouse button (left queued for the list), then
// puts the row's own text back. Never blocks on the rig.
void ReportUntilNextInput(Program& p, StatusRow& row, uint64_t id);

// Whether a key is the T of tuning ('T' or 't') with a rig to tune.
bool IsTuneKey(const Program& p, uint8_t ch);

}  // namespace screen
