// F3's full-screen list of the log, one line per entry, in windows of at
// most 500 consecutive records; the user picks one entry to edit.
#pragma once

#include <cstdint>

#include "screen/program_state.h"
#include "screen/rig_status.h"

namespace browse {

constexpr int32_t kWindowSize = 500;

// The record numbers a window shows.
struct BrowseWindow {
  int32_t first, last;
};

// The window of the 500 highest records, and the moves of Left and Right.
BrowseWindow LastWindow(int32_t recordCount);
BrowseWindow WindowLeft(BrowseWindow w, int32_t recordCount);
BrowseWindow WindowRight(BrowseWindow w, int32_t recordCount);

// Tunes the receiver to record `record` and reports on the list's row
// through `reports`, leaving the rest of the screen as it is.
using EntryTuner = void (*)(screen::Program& p, screen::TuneReports& reports, int32_t record);

// Returns the chosen record number, or 0 when the user left with ESC or the
// log is empty. The screen comes back as it was, but for the message panel.
// With a tuner and a rig (p.rig.port), T (or t, screen::IsTuneKey) tunes
// the highlighted entry without leaving the list.
int32_t BrowseEntries(screen::Program& p, EntryTuner tune = nullptr);

}  // namespace browse
