// F3's full-screen list of the log, one line per entry, in windows of at
// most 500 consecutive records; the user picks one entry to edit.
#pragma once

#include <cstdint>

#include "screen/entry_keys.h"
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

// Acts on an entry letter (screen::EntryKeyOf) for record `record`: a T
// through `reports` (there whenever a rig is), H and R on the 0-based
// screen row `row`; the screen comes back as it was.
using EntryKeyAction = void (*)(screen::Program& p, screen::TuneReports* reports,
                                screen::EntryKey key, int32_t record, int row);

// Returns the chosen record number, or 0 when the user left with ESC or the
// log is empty. The screen comes back as it was, but for the message panel.
// With an action, the entry letters (T only with a rig, H, R) act on the
// highlighted entry without leaving the list.
int32_t BrowseEntries(screen::Program& p, EntryKeyAction act = nullptr);

// The look of the list: a box over rows top to bottom and the 80 columns,
// in the list's frame and colours, kept on the screen (the caller saves and
// restores what it covers).
void SetListLook(ui::UiBlock& b, int16_t top, int16_t bottom);

}  // namespace browse
