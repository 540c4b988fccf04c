#include "browse/list_browser.h"

#include <optional>
#include <string>
#include <vector>

#include "log/log_io.h"
#include "platform/keyboard.h"
#include "screen/main_screen.h"
#include "screen/rig_status.h"
#include "ui/input_poll.h"
#include "ui/pick_box.h"
#include "ui/screen_output.h"
#include "ui/toolkit_init.h"

namespace browse {

namespace {

constexpr int16_t kListColour = screen::colour::kYellowOnBlack;
constexpr int16_t kFrameColour = screen::colour::kYellowOnBlue;
constexpr const char* kHelpLine =
    "Up/Down=One Rec - Page Up/Down=One Page - Left/Right=500 recs - Enter=Edit - ESC";

void SetWholeScreen(ui::UiBlock& b, int16_t bottom) {
  b.top = 1;
  b.left = 1;
  b.bottom = bottom;
  b.right = 80;
}

// Line i of the result, counted from 0, is record w.first + i. BrowseEntries relies on this to
// turn a choice back into a record number.
std::vector<std::string> BuildList(logbook::LogBook& lb, BrowseWindow w) {
  std::vector<std::string> lines;
  lines.reserve(size_t(w.last - w.first + 1));
  logbook::LogRecord entry;
  for (int32_t r = w.first; r <= w.last; ++r) {
    logbook::ReadEntry(lb, r, entry);
    lines.push_back(logbook::EntryLine(entry, lb.dayNames));
  }
  return lines;
}

}  // namespace

BrowseWindow LastWindow(int32_t recordCount) {
  BrowseWindow w{recordCount - (kWindowSize - 1), recordCount};
  // 1200 records give 701..1200; 300 records give -199..300, cut here to 1..300.
  if (w.first < 1) w.first = 1;
  return w;
}

// From 701..1200 this goes to 201..700. The next move gives -299..200, which the two limits turn
// into 1..500, so the window stays full and overlaps the one before.
BrowseWindow WindowLeft(BrowseWindow w, int32_t recordCount) {
  if (recordCount < kWindowSize) return w;
  w.last -= kWindowSize;
  w.first = w.last - (kWindowSize - 1);
  if (w.first < 1) w.first = 1;
  if (w.last < kWindowSize) w.last = kWindowSize;
  return w;
}

BrowseWindow WindowRight(BrowseWindow w, int32_t recordCount) {
  // With fewer records than a window holds, the whole log is already in view.
  if (recordCount < kWindowSize) return w;
  w.last += kWindowSize;
  if (w.last > recordCount) w.last = recordCount;
  // Counted back from the limited end, to keep the window full: of 1200 records, 501..1000 is
  // followed by 701..1200, not by 1001..1200.
  w.first = w.last - (kWindowSize - 1);
  return w;
}

int32_t BrowseEntries(screen::Program& p, EntryTuner tune) {
  logbook::LogBook& lb = p.log;
  ui::UiBlock& b = lb.ui;
  // Sent before the list is built, which can take a while on a long log.
  screen::ShowMessageNow(p, screen::kWaitMessage);
  if (lb.recordCount < 1) return 0;

  ui::InitToolkit(lb.tk, b);
  b.frameStyle = 4;
  b.textColor = kListColour;
  b.frameColor = kFrameColour;
  const int32_t saved = ui::SaveWholeScreen(lb.tk, b);

  b.top = 25;
  b.left = 1;
  ui::PrintAt(lb.tk, kHelpLine, b);

  std::vector<std::string> exitKeys = {"\r", "\x1b", ui::ExtendedKey(platform::scan::kLeft),
                                       ui::ExtendedKey(platform::scan::kRight)};
  // The help row reports the T's while the list is open.
  std::optional<screen::TuneReports> reports;
  if (tune && p.rig.port) {
    screen::AddTuneKeys(p, exitKeys);
    reports.emplace(p, 24);
  }
  BrowseWindow w = LastWindow(lb.recordCount);
  int32_t result = 0;
  for (;;) {
    const std::vector<std::string> lines = BuildList(lb, w);
    SetWholeScreen(b, 24);
    b.choice = int16_t(lines.size());
    b.keepOnScreen = 1;
    // A fresh layout every time, so the highlight starts on the last line
    // even when the window did not move.
    b.auxLongA = ui::kNoListMark;
    ui::PickBox(lb.tk, b, lines, nullptr, exitKeys);
    // T tunes the highlighted entry, reports on the help row, and the box
    // goes on with its layout and highlight as they were.
    while (reports && screen::IsTuneKey(p, uint8_t(b.keyChar))) {
      tune(p, *reports, w.first + b.choice - 1);
      SetWholeScreen(b, 24);
      b.keepOnScreen = 1;
      ui::PickBox(lb.tk, b, lines, nullptr, exitKeys);
    }
    if (b.keyChar == platform::kEnterChar) {
      result = w.first + b.choice - 1;
      break;
    }
    if (b.keyChar == platform::kEscChar) break;
    if (b.keyScan == platform::scan::kLeft) w = WindowLeft(w, lb.recordCount);
    if (b.keyScan == platform::scan::kRight) w = WindowRight(w, lb.recordCount);
  }

  reports.reset();  // the help row back before the screen under the list
  ui::RestoreWholeScreen(lb.tk, b, saved);
  b.keyChar = 0;
  b.keyScan = 0;
  return result;
}

}  // namespace browse
