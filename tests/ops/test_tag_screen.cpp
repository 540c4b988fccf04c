/*
 * Exercises the two commands that work on tagged search results, editing and deleting. A test
 * loads a log whose contents decide the matches, queues the search keys, the moves and tags on the
 * list and any form input, and then calls TagForEdit or DeleteTagged, which reads the queue in
 * that order. Afterwards the log file is compared with the records expected, and several tests
 * also require the store to agree with it. The list opens on its last line, so the tests tag from
 * the bottom up.
 */
#include <gtest/gtest.h>

#include "log/log_io.h"
#include "log/record_store.h"
#include "ops/tag_screen.h"
#include "support/headless.h"

using namespace platform::scan;
using logbook::FieldText;
using testing_support::RecordAt;
using testing_support::RecordBytes;
using testing_support::SampleEntry;
using testing_support::SampleLog;
using testing_support::Started;

namespace {

// A log whose entry i has day code days[i - 1], the rest as SampleEntry(i).
std::string LogWithDays(const std::vector<int16_t>& days) {
  std::string bytes;
  for (size_t i = 0; i < days.size(); ++i) {
    logbook::LogRecord r = SampleEntry(int(i + 1));
    r.day = days[i];
    bytes += RecordBytes(r);
  }
  return bytes;
}

struct Tagging : ::testing::Test {
  Started s;
  // DAYS, then the day `code` in the chooser (which opens on Sunday).
  void searchDay(int code) {
    s.h.host.key(kEnter, 13);
    for (int i = 1; i < code; ++i) s.h.host.key(kDown, 0);
    s.h.host.key(kEnter, 13);
  }
  void space() { s.h.host.key(kSpace, ' '); }
  void up(int n = 1) {
    for (int i = 0; i < n; ++i) s.h.host.key(kUp, 0);
  }
  // The store holds exactly what ORLX.LOG holds.
  void expectStoreEqualsFile() {
    const std::string file = s.logBytes();
    // A record takes 66 bytes. The count is asserted first, since the loop below would otherwise
    // read records that the file lacks.
    ASSERT_EQ(s.lb().recordCount, int32_t(file.size() / 66));
    for (int32_t n = 1; n <= s.lb().recordCount; ++n) {
      logbook::LogRecord r;
      logbook::FetchRecord(s.lb(), n, r);
      EXPECT_EQ(RecordBytes(r), RecordBytes(RecordAt(file, n))) << "record " << n;
    }
  }
};

const std::vector<int16_t> kTenDays = {1, 1, 4, 2, 4, 3, 6, 4, 7, 10};  // Wednesday: 3, 5, 8

}  // namespace

TEST_F(Tagging, EditTwoOfThreeMatchesInRecordOrder) {
  s.load(LogWithDays(kTenDays));
  bool lastHighlighted = false;
  // Cells count from 0, unlike the rows of text(), so this looks at rows 25 and 4. The flag
  // records that the third of three matches was highlighted at some point while the list was up.
  s.h.host.onPump = [&](const platform::Machine& m) {
    if (m.screen.at(24, 6).ch == 'T' && m.screen.at(3, 2).attr == 0x4F) lastHighlighted = true;
  };
  searchDay(4);
  space();  // line 3 (record 8)
  up(2);
  space();  // line 1 (record 3)
  s.h.host.key(kEnter, 13);
  // First form: record 3.
  s.h.host.key(kEnter, 13);
  // The Enter before it moves on to the time field, and F1 accepts the form. Record 8 was tagged
  // first, yet the form for record 3 opens first.
  s.h.host.text("0303");
  s.h.host.key(kF1, 0);
  // Second form: record 8.
  s.h.host.key(kEnter, 13);
  s.h.host.text("0808");
  s.h.host.key(kF1, 0);
  ops::TagForEdit(s.h.program);
  EXPECT_TRUE(lastHighlighted);
  const std::string file = s.logBytes();
  ASSERT_EQ(file.size(), 660u);
  EXPECT_EQ(FieldText(RecordAt(file, 3).time), "0303");
  EXPECT_EQ(FieldText(RecordAt(file, 8).time), "0808");
  EXPECT_EQ(RecordBytes(RecordAt(file, 5)), RecordBytes(RecordAt(LogWithDays(kTenDays), 5)));
  EXPECT_EQ(s.lb().recordCount, 10);
  expectStoreEqualsFile();
  EXPECT_EQ(s.h.ui().keyChar, 0);
}

TEST_F(Tagging, EscInAFormSkipsOnlyThatEntryAndEscOnTheListEditsNothing) {
  s.load(LogWithDays(kTenDays));
  searchDay(4);
  space();
  up();
  space();
  s.h.host.key(kEnter, 13);
  s.h.host.key(kEnter, 13);  // record 5: changed, then ESC
  // The ESC that follows throws this away for record 5 alone, and the form for record 8 still
  // opens.
  s.h.host.text("5555");
  s.h.host.key(kEsc, 27);
  s.h.host.key(kEnter, 13);  // record 8: changed and validated
  s.h.host.text("8888");
  s.h.host.key(kF1, 0);
  ops::TagForEdit(s.h.program);
  std::string expect = LogWithDays(kTenDays);
  EXPECT_EQ(FieldText(RecordAt(s.logBytes(), 5).time), FieldText(RecordAt(expect, 5).time));
  EXPECT_EQ(FieldText(RecordAt(s.logBytes(), 8).time), "8888");

  // Record 8 has changed by now, so the cancelled run is compared with the file as it stands, not
  // with the loaded log.
  const std::string before = s.logBytes();
  searchDay(4);
  space();
  s.h.host.key(kEsc, 27);
  ops::TagForEdit(s.h.program);
  EXPECT_EQ(s.logBytes(), before);
}

TEST_F(Tagging, DeleteThreeTaggedOfTen) {
  s.load(LogWithDays(kTenDays));
  searchDay(4);
  space();
  up();
  space();
  up();
  space();
  s.h.host.key(kEnter, 13);
  ops::DeleteTagged(s.h.program);
  const std::string file = s.logBytes();
  ASSERT_EQ(file.size(), 462u);
  EXPECT_EQ(s.lb().recordCount, 7);
  const std::string old = LogWithDays(kTenDays);
  // Old numbers of the survivors: with 3, 5 and 8 gone, new record 3 is old record 4.
  const int kept[] = {1, 2, 4, 6, 7, 9, 10};
  for (int n = 1; n <= 7; ++n)
    EXPECT_EQ(RecordBytes(RecordAt(file, n)), RecordBytes(RecordAt(old, kept[n - 1]))) << n;
  expectStoreEqualsFile();
}

// The rewrite does not wait for input: its message is on the terminal
// before the first write of the new log.
TEST_F(Tagging, TheDeletionsMessageReachesTheTerminalBeforeTheRewrite) {
  s.load(LogWithDays(kTenDays));
  testing_support::PresentedMessages presented(s.h);
  searchDay(4);
  space();
  s.h.host.key(kEnter, 13);
  ops::DeleteTagged(s.h.program);
  const auto* deleting = presented.first(12);
  ASSERT_NE(deleting, nullptr);
  EXPECT_EQ(deleting->writes, 0);
  EXPECT_EQ(deleting->flushes, 0);
  EXPECT_EQ(s.lb().recordCount, 9);
}

TEST_F(Tagging, TaggingTwiceAndEscKeepEveryEntry) {
  s.load(LogWithDays(kTenDays));
  searchDay(4);
  space();
  space();  // line 3 untagged again
  s.h.host.key(kEnter, 13);
  ops::DeleteTagged(s.h.program);
  EXPECT_EQ(s.logBytes(), LogWithDays(kTenDays));

  searchDay(4);
  space();
  up();
  space();
  s.h.host.key(kEsc, 27);
  ops::DeleteTagged(s.h.program);
  EXPECT_EQ(s.logBytes(), LogWithDays(kTenDays));
  expectStoreEqualsFile();
}

TEST_F(Tagging, AnUntaggedEntryTimedGoneStays) {
  std::string bytes = LogWithDays({4, 4, 2});
  logbook::LogRecord gone = RecordAt(bytes, 2);
  // Deletion has to go by the tags: record 2 holds GONE as its time but is not tagged, so only
  // record 1 may leave and the rest moves up.
  logbook::SetField(gone.time, "GONE");
  bytes.replace(66, 66, RecordBytes(gone));
  s.load(bytes);
  searchDay(4);
  up();
  space();  // line 1: record 1 only
  s.h.host.key(kEnter, 13);
  ops::DeleteTagged(s.h.program);
  EXPECT_EQ(s.logBytes(), bytes.substr(66));
}

TEST_F(Tagging, DeletingEverythingLeavesAnEmptyLog) {
  s.load(LogWithDays({9, 9}));
  searchDay(9);
  space();
  up();
  space();
  s.h.host.key(kEnter, 13);
  ops::DeleteTagged(s.h.program);
  EXPECT_EQ(s.logBytes(), "");
  EXPECT_EQ(s.lb().recordCount, 0);
}

TEST_F(Tagging, OnlyTheFiveHundredListedCanGoAndASecondRunTakesTheRest) {
  s.load(LogWithDays(std::vector<int16_t>(600, 5)));
  for (int run = 0; run < 2; ++run) {
    s.lb().currentRecord = logbook::BlankRecord();  // as the main menu leaves it
    searchDay(5);
    const int lines = run == 0 ? 500 : 100;
    // Tagging from the last line upwards covers every listed line, and the Up after the top one no
    // longer matters. The first run leaves 600 - 500 = 100 records for the second.
    for (int i = 0; i < lines; ++i) {
      space();
      up();
    }
    s.h.host.key(kEnter, 13);
    ops::DeleteTagged(s.h.program);
    EXPECT_EQ(s.lb().recordCount, run == 0 ? 100 : 0);
  }
  EXPECT_EQ(s.logBytes(), "");
}

TEST(DeleteTagged, RecordsPastTheStoreSurvive) {
  Started s(1150, 7);  // the store holds 1147
  ASSERT_EQ(s.lb().maxRecords, 1147);
  // LOCATION-PROGRAM "Station 1000" matches record 1000 only.
  s.h.host.key(kDown, 0);
  s.h.host.key(kDown, 0);
  s.h.host.key(kEnter, 13);
  s.h.host.text("Station 1000\r");
  s.h.host.key(kSpace, ' ');
  s.h.host.key(kEnter, 13);
  ops::DeleteTagged(s.h.program);
  const std::string old = SampleLog(1150);
  // Only bytes 65934 to 65999, record 1000, are missing. Records 1148 to 1150, which lie beyond
  // the store, move up by one with the others.
  EXPECT_EQ(s.logBytes(), old.substr(0, 999 * 66) + old.substr(1000 * 66));
  EXPECT_EQ(s.lb().recordCount, 1149);
}

TEST(ShowTagScreen, NoMatchShowsNothingAndTakesTheSearchKey) {
  Started s;
  // With no lines to show, the result comes from the key left by the search, here 27 for ESC, so
  // escaped is true without any input queued.
  s.h.ui().keyChar = 27;
  const auto before = s.h.text(25);
  ops::TagResult t = ops::ShowTagScreen(s.h.program, {}, ops::kEditTagPrompt);
  EXPECT_TRUE(t.escaped);
  EXPECT_EQ(s.h.text(25), before);
  EXPECT_EQ(ops::kEditTagPrompt.size(), 80u);
  EXPECT_EQ(ops::kDeleteTagPrompt.size(), 80u);
}
