/*
 * Runs the full-screen program as start-up, then menu turns until one returns false, then
 * shutdown. All steps share one Program, whose log.currentRecord carries an entry between the
 * form, the list and the store. Start-up creates the record store and loads the log before the
 * first menu turn, and shutdown releases the store once the loop has ended. A menu turn waits for
 * an extended key and passes control to one operation, which returns here when done.
 */
#include "app/main_loop.h"

#include "app/screen_images.h"
#include "browse/list_browser.h"
#include "entry/entry_form.h"
#include "log/log_io.h"
#include "log/record_store.h"
#include "ops/ascii_export.h"
#include "ops/reception_screen.h"
#include "ops/sort_log.h"
#include "ops/tag_screen.h"
#include "ops/track_mode.h"
#include "platform/charset.h"
#include "platform/keyboard.h"
#include "platform/text_parts.h"
#include "screen/main_screen.h"
#include "screen/utc_clock.h"
#include "ui/opener.h"
#include "ui/screen_output.h"
#include "ui/toolkit_init.h"

namespace app {

namespace {

constexpr uint8_t kPlainColours = screen::colour::kYellowOnBlue;
constexpr uint8_t kDosColours = screen::colour::kLightGreyOnBlack;
constexpr uint8_t kBetaColour = screen::colour::kRedOnBlue;

void ShowBeta(Program& p) {
  p.ui.top = 23;
  p.ui.left = 53;
  p.ui.textColor = kBetaColour;
  ui::PrintAt(p.tk, "Beta", p.ui);
}

// Shows currentRecord in a freshly blanked entry panel.
void ShowRecordInForm(Program& p) {
  ClearFormFields(p);
  ShowFormFields(p);
}

}  // namespace

void EnterNewEntries(Program& p) {
  logbook::LogBook& lb = p.log;
  for (;;) {
    ShowRecordInForm(p);
    if (!entry::EditEntry(p)) return;
    // A full log accepts the form and stores nothing. Each new form starts
    // with the values just entered.
    if (lb.recordCount < lb.maxRecords) {
      // The count goes up first because records are numbered from 1: with 5 stored, it becomes 6
      // and the form is written as record 6.
      ++lb.recordCount;
      logbook::WriteRecord(lb, lb.recordCount, lb.currentRecord);
      screen::DrawStatusLine(p);
    }
  }
}

void ListAndEdit(Program& p) {
  logbook::LogBook& lb = p.log;
  const int32_t n = browse::BrowseEntries(p, ops::ActOnEntryKey);
  // Zero means no entry was chosen, so nothing is read or written.
  if (n == 0) return;
  logbook::ReadEntry(lb, n, lb.currentRecord);
  ShowRecordInForm(p);
  if (entry::EditEntry(p)) {
    // Goes back under the same number n, so the count stays as it was; a form that returns false
    // leaves the stored record alone.
    logbook::WriteRecord(lb, n, lb.currentRecord);
    screen::DrawStatusLine(p);
  }
}

std::string ZoneNameFromTail(const std::string& tail) {
  const std::string name = platform::AsciiUpper(platform::TrimLeadingBlanks(tail, " "));
  // A tail of " utc" gives "UTC"; one of blanks only trims to nothing and gives "EST".
  return name.empty() ? "EST" : name;
}

void StartUp(Program& p, const std::string& commandTail) {
  platform::Machine& m = p.machine;
  m.screen.clear(m.screen.plainAttr);
  ui::OpeningEffect(p.tk, TitleImageBytes(), MainScreenImageBytes());
  // The zone name has to be in the clock state before SetPcClockZone is given it.
  p.clock.timeZoneName = ZoneNameFromTail(commandTail);
  SetPcClockZone(m, p.clock);
  logbook::FillDayNames(p.log.dayNames);
  m.screen.plainAttr = kPlainColours;
  ui::InitToolkit(p.tk, p.ui);
  ShowBeta(p);
  logbook::CreateStore(p.log);
  ShowMessageNow(p, screen::kLoadingMessage);
  logbook::RefuseNotALog(p.log);
  logbook::LoadLog(p.log);
  SetDayOfRun(m, p.clock);
}

uint8_t WaitForMenuKey(Program& p) {
  platform::Machine& m = p.machine;
  for (;;) {
    ShowMessage(p, screen::kMainMenuMessage);
    DrawStatusLine(p);
    platform::KeyEvent k;
    // One key at a time: what is typed after F8 is left to the shell.
    if (m.peekOneKey(&k)) {
      m.keyboard.pop();
      // A character of 0 or 0xE0 marks an extended key, told apart by its scan code. Ordinary
      // characters are taken off the queue and dropped, and the wait goes on.
      if (k.ch == 0 || k.ch == 0xE0) return k.scan;
    }
  }
}

bool MainMenuTurn(Program& p) {
  // Blanked on every turn, so F1's first form starts empty whatever the last operation left in
  // currentRecord.
  p.log.currentRecord = logbook::BlankRecord();
  ShowRecordInForm(p);
  switch (WaitForMenuKey(p)) {
    case platform::scan::kF1:
      EnterNewEntries(p);
      break;
    case platform::scan::kF2:
      ops::TagForEdit(p);
      break;
    case platform::scan::kF3:
      ListAndEdit(p);
      break;
    case platform::scan::kF4:
      ops::SortLog(p);
      break;
    case platform::scan::kF5:
      ops::TrackMode(p);
      break;
    case platform::scan::kF6:
      ops::ExportLog(p);
      break;
    case platform::scan::kF7:
      ops::DeleteTagged(p);
      break;
    case platform::scan::kF8:
      return false;
    // Other extended keys, such as the arrows, do nothing but start a new turn.
    default:
      break;
  }
  return true;
}

void MainLoop(Program& p) {
  while (MainMenuTurn(p)) {
  }
}

void ShutDown(Program& p) {
  logbook::ReleaseStore(p.log);
  ui::ClosingEffect(p.tk, TitleImageBytes());
  platform::Machine& m = p.machine;
  m.screen.plainAttr = kDosColours;
  m.screen.clear(kDosColours);
  // Shows the cleared screen while the toolkit is still up.
  m.present();
  ui::ShutdownToolkit(p.tk);
}

void RunProgram(Program& p, const std::string& commandTail) {
  StartUp(p, commandTail);
  MainLoop(p);
  ShutDown(p);
}

}  // namespace app
