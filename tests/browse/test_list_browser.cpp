/*
 * Drives the list browser with scripted keys and checks the number it returns, the screen it
 * leaves and the log file. BrowseEntries returns the picked record's number, or 0 when none is
 * picked; ListAndEdit takes the pick on into the entry form. All keys are queued before the call
 * and used in order, so list keys come first and form keys after them.
 */
#include <gtest/gtest.h>

#include "app/main_loop.h"
#include "browse/list_browser.h"
#include "log/record_store.h"
#include "support/headless.h"

using namespace platform::scan;
using testing_support::RecordAt;
using testing_support::SampleEntry;
using testing_support::SampleLog;
using testing_support::Started;

namespace {

// Copies the 25 rows of 80 cells one after the other, so the cell at row r and column c, both from
// 0, is at r * 80 + c. The tests use that order to patch single cells.
std::vector<platform::Cell> Screen(const platform::Machine& m) {
  std::vector<platform::Cell> cells;
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < 80; ++c) cells.push_back(m.screen.at(r, c));
  return cells;
}

// Queues the key with the character that belongs to it: 13 for Enter, 27 for Esc, and 0 for the
// extended keys.
void Key(Started& s, uint8_t scan, int times = 1) {
  for (int i = 0; i < times; ++i) s.h.host.key(scan, scan == kEnter ? 13 : scan == kEsc ? 27 : 0);
}

}  // namespace

TEST(BrowseWindow, LeftAndRightMoveBy500) {
  using browse::BrowseWindow;
  // The moves start from the last window, 701 to 1200 for 1200 records. A move past either end is
  // held there with the window still 500 long: left of 201 to 700 is 1 to 500, and right of 501 to
  // 1000 is 701 to 1200, not 1001 to 1500. So left and then right need not lead back to the same
  // window.
  struct Case {
    int32_t count;
    std::vector<char> moves;  // L or R
    BrowseWindow expected;
  } cases[] = {
      {3, {}, {1, 3}},
      {3, {'L', 'R'}, {1, 3}},
      {500, {'L'}, {1, 500}},
      {500, {'R'}, {1, 500}},
      {1200, {}, {701, 1200}},
      {1200, {'L'}, {201, 700}},
      {1200, {'L', 'L'}, {1, 500}},
      {1200, {'L', 'L', 'L'}, {1, 500}},
      {1200, {'L', 'L', 'L', 'R'}, {501, 1000}},
      {1200, {'L', 'L', 'L', 'R', 'R'}, {701, 1200}},
  };
  for (const Case& c : cases) {
    BrowseWindow w = browse::LastWindow(c.count);
    for (char m : c.moves)
      w = m == 'L' ? browse::WindowLeft(w, c.count) : browse::WindowRight(w, c.count);
    EXPECT_EQ(w.first, c.expected.first) << c.count << " after " << c.moves.size();
    EXPECT_EQ(w.last, c.expected.last) << c.count << " after " << c.moves.size();
  }
}

TEST(ListBrowser, EmptyLogReturnsAtOnceWithTheMessage) {
  Started s(0);
  const auto before = Screen(s.h.machine);
  EXPECT_EQ(browse::BrowseEntries(s.h.program), 0);
  EXPECT_EQ(s.h.text(18, 17, 67), "                One Moment Please...               ");
  auto after = Screen(s.h.machine);
  // The message stays on row 18, columns 17 to 67 counted from 1. Taking those cells from the
  // earlier copy lets the comparison cover the rest of the screen.
  for (int c = 16; c < 67; ++c) after[17 * 80 + size_t(c)] = before[17 * 80 + size_t(c)];
  EXPECT_EQ(after, before);
}

// "One Moment Please..." reaches the terminal before the list is built;
// the list's first screen then has the help line and the last entry lit.
TEST(ListBrowser, ThreeRecordsOpenOnTheLastAndEnterPicks) {
  Started s(3);
  bool waitShown = false, checked = false;
  // The list is gone again when BrowseEntries returns, so it is looked at from inside the pump.
  // Only the first pump that finds it up is checked, because the Up keys later move the highlight.
  s.h.host.onPump = [&](const platform::Machine& m) {
    if (checked) return;
    std::string message;
    for (int c = 32; c < 52; ++c) message += char(m.screen.at(17, c).ch);
    if (m.screen.at(24, 0).ch != 'U') {  // the list is not up yet
      waitShown = waitShown || message == "One Moment Please...";
      return;
    }
    checked = true;
    EXPECT_TRUE(waitShown) << "the wait message did not show before the list";
    EXPECT_EQ(m.screen.at(24, 0).ch, 'U');  // the help line fills row 25
    EXPECT_EQ(m.screen.at(24, 79).ch, 'C');
    EXPECT_EQ(m.screen.at(3, 2).attr, 0x4F);  // line 3 highlighted
    EXPECT_EQ(m.screen.at(3, 2).ch, 'W');     // record 3: Wednesday
  };
  // Three records fit one window, so Left and Right both leave 1 to 3 with record 3 lit, and two
  // Ups then reach record 1.
  Key(s, kLeft);
  Key(s, kRight);  // same list again
  Key(s, kUp, 2);
  Key(s, kEnter);
  EXPECT_EQ(browse::BrowseEntries(s.h.program), 1);
  EXPECT_TRUE(checked);
  EXPECT_EQ(s.h.ui().keyScan, 0);
  EXPECT_EQ(s.h.ui().keyChar, 0);
}

TEST(ListBrowser, EscRestoresTheWholeScreen) {
  Started s(3);
  const auto before = Screen(s.h.machine);
  Key(s, kEsc);
  // Esc gives the same 0 as an empty log; a caller cannot tell the two apart by the result.
  EXPECT_EQ(browse::BrowseEntries(s.h.program), 0);
  auto after = Screen(s.h.machine);
  for (int c = 16; c < 67; ++c) after[17 * 80 + size_t(c)] = before[17 * 80 + size_t(c)];
  EXPECT_EQ(after, before);
}

TEST(ListBrowser, WindowsOf1200Records) {
  Started s(1200);
  const logbook::LogRecord form = SampleEntry(5);
  s.lb().currentRecord = form;
  Key(s, kLeft);  // 201..700
  // Home goes to the window's first record, 201, and nine Downs from there reach 210.
  Key(s, kHome);
  Key(s, kDown, 9);
  Key(s, kEnter);
  EXPECT_EQ(browse::BrowseEntries(s.h.program), 210);
  // The windows are built without the form's record.
  EXPECT_EQ(testing_support::RecordBytes(s.lb().currentRecord), testing_support::RecordBytes(form));
}

TEST(ListAndEdit, ChosenEntryIsEditedAndWrittenAtItsNumber) {
  Started s(3);
  Key(s, kUp, 2);
  Key(s, kEnter);  // record 1 in the form
  Key(s, kEnter);  // keep the day
  Key(s, kEnter);  // keep the time
  // Typing overwrites from the field's start, so the old station is cleared first; otherwise its
  // tail would remain behind the new text.
  s.h.host.key(kCtrlEnd, 0);
  s.h.host.text("Changed\r");
  s.h.host.key(kF1, 0);
  app::ListAndEdit(s.h.program);
  const std::string file = s.logBytes();
  // Three records of 66 bytes. Everything from byte 66 on must be unchanged, which shows that only
  // record 1 was written.
  ASSERT_EQ(file.size(), 198u);
  EXPECT_EQ(logbook::FieldText(RecordAt(file, 1).station), "Changed                       ");
  EXPECT_EQ(file.substr(66), SampleLog(3).substr(66));
}

TEST(ListAndEdit, EscLeavesFileAndStoreAsTheyWere) {
  Started s(3);
  Key(s, kEnter);  // record 3
  s.h.host.key(kDown, 0);
  s.h.host.key(kEsc, 27);
  app::ListAndEdit(s.h.program);
  EXPECT_EQ(s.logBytes(), SampleLog(3));
  logbook::LogRecord r;
  // The store is checked as well as the file, since an edit left in either one would show up
  // later.
  logbook::FetchRecord(s.lb(), 3, r);
  EXPECT_EQ(testing_support::RecordBytes(r), testing_support::RecordBytes(SampleEntry(3)));
}

TEST(ListAndEdit, RecordsPastTheStoreAreListedAndEditedInTheFile) {
  // recordCount covers the whole file, not just the part in the store, so the last entry can still
  // be listed and picked.
  Started s(1150, 7);  // the store holds 1147 of them
  ASSERT_EQ(s.lb().recordCount, 1150);
  Key(s, kEnter);            // record 1150, read from the file
  s.h.host.key(kEnter, 13);  // keep the day
  s.h.host.text("0915");
  s.h.host.key(kF1, 0);
  app::ListAndEdit(s.h.program);
  const std::string file = s.logBytes();
  ASSERT_EQ(file.size(), 1150u * 66);
  EXPECT_EQ(logbook::FieldText(RecordAt(file, 1150).time), "0915");
  EXPECT_EQ(RecordAt(file, 1150).day, SampleEntry(1150).day);
  // The 1149 records before the edited one are compared byte for byte, so a write at a wrong
  // offset would show.
  EXPECT_EQ(file.substr(0, 1149 * 66), SampleLog(1149));
  EXPECT_EQ(logbook::FieldText(RecordAt(file, 1150).station), "Station 1150                  ");
}
