/*
 * Drives the log search through its keyboard menus and checks which record numbers come back. A
 * test loads a log, queues the keys that a user would press, and then calls RunSearch, which reads
 * that queue; others fill a SearchKey themselves and call CollectMatches directly. Either way the
 * match list holds text lines, which the fixture turns back into record numbers. The keys must be
 * queued before the call, and one queued sequence serves one search.
 */
#include <gtest/gtest.h>

#include "log/log_io.h"
#include "ops/search.h"
#include "screen/main_screen.h"
#include "support/headless.h"

using namespace platform::scan;
using testing_support::LogOf;
using testing_support::MakeEntry;
using testing_support::Started;

namespace {

struct Search : ::testing::Test {
  Started s;
  // Record numbers of a match list.
  static std::vector<int32_t> numbers(const ops::MatchList& l) {
    std::vector<int32_t> n;
    for (const std::string& line : l) n.push_back(ops::MatchRecordNumber(line));
    return n;
  }
  // A cancelled search fails the expectation here and gives an empty vector, so a test that
  // expects no matches still notices a missing list.
  std::vector<int32_t> run() {
    auto l = ops::RunSearch(s.h.program, 7);
    EXPECT_TRUE(l.has_value());
    return l ? numbers(*l) : std::vector<int32_t>{};
  }
  void criterion(int downs) {
    for (int i = 0; i < downs; ++i) s.h.host.key(kDown, 0);
    s.h.host.key(kEnter, 13);
  }
};

const std::vector<logbook::LogRecord> kLog = {
    MakeEntry(2, "1400", "BBC London"),         // 1
    MakeEntry(8, "1430", "bbc World Service"),  // 2
    MakeEntry(10, "14  ", " BBC Relay"),        // 3
    MakeEntry(2, "1530", "Radio BBC"),          // 4
    MakeEntry(3, "0930", "Bbc Ascension"),      // 5
    MakeEntry(2, "09  ", "[Test] Station"),     // 6
};

}  // namespace

TEST_F(Search, MatchLinesCarryTheRecordNumberInAHiddenTail) {
  s.load(LogOf(kLog));
  ops::SearchKey k = ops::EmptySearchKey();
  k.key.day = 3;
  // Position 1 with length 2 limits the comparison to the two-byte day code, so day 3 finds record
  // 5 alone.
  k.position = 1;
  k.length = 2;
  // The form's record starts as record 1, so a scan that read later records into it would change
  // the station checked below.
  s.lb().currentRecord = kLog[0];
  const ops::MatchList l = ops::CollectMatches(s.h.program, k);
  ASSERT_EQ(l.size(), 1u);
  EXPECT_EQ(l[0], logbook::EntryLine(kLog[4], s.lb().dayNames) + std::string(14, ' ') + " 5");
  // The scan reads into its own record, never the form's.
  EXPECT_EQ(logbook::FieldText(s.lb().currentRecord.station), logbook::FieldText(kLog[0].station));
}

TEST_F(Search, DaysListOnlyThatDayCode) {
  s.load(LogOf(kLog));
  criterion(0);
  s.h.host.key(kDown, 0);  // Monday
  s.h.host.key(kEnter, 13);
  EXPECT_EQ(run(), (std::vector<int32_t>{1, 4, 6}));  // not Weekdays, not Daily
}

TEST_F(Search, TimeIsAPrefixOverTheTypedLength) {
  struct Case {
    std::string typed;
    std::vector<int32_t> found;
  } cases[] = {{"14", {1, 2, 3}}, {"1430", {2}}, {"", {}}, {"  ", {}}, {" 9", {}}, {"09", {5, 6}}};
  s.load(LogOf(kLog));
  // Typing 14 finds 1400, 1430 and the entry holding only 14, while an empty or blank value finds
  // nothing and 09 reaches both 0930 and the bare 09.
  for (const Case& c : cases) {
    criterion(1);
    s.h.host.text(c.typed + "\r");
    EXPECT_EQ(run(), c.found) << "'" << c.typed << "'";
  }
}

TEST_F(Search, EscInTheTimeFieldStillSearches) {
  s.load(LogOf(kLog));
  criterion(1);
  s.h.host.text("09");
  s.h.host.key(kEsc, 27);
  EXPECT_EQ(run(), (std::vector<int32_t>{5, 6}));
}

TEST_F(Search, StationFoldsCaseAndKeepsLeadingBlanks) {
  s.load(LogOf(kLog));
  criterion(2);
  s.h.host.text("bbc\r");
  EXPECT_EQ(run(), (std::vector<int32_t>{1, 2, 5}));  // not " BBC Relay", not "Radio BBC"
  criterion(2);
  s.h.host.text(" bbc\r");
  EXPECT_EQ(run(), (std::vector<int32_t>{3}));
  criterion(2);
  s.h.host.text("[test]\r");
  EXPECT_EQ(run(), (std::vector<int32_t>{6}));
}

TEST_F(Search, AStationValueIsComparedOverAtMost25Characters) {
  // The two names agree in A to Y, 25 letters, and differ at the 26th, so both are found only if
  // that letter is left out.
  s.load(LogOf({MakeEntry(1, "0000", "ABCDEFGHIJKLMNOPQRSTUVWXYZ123"),
                MakeEntry(1, "0000", "ABCDEFGHIJKLMNOPQRSTUVWXY----")}));
  criterion(2);
  s.h.host.text("ABCDEFGHIJKLMNOPQRSTUVWXYZ\r");  // the 26th letter does not fit
  EXPECT_EQ(run(), (std::vector<int32_t>{1, 2}));
}

TEST_F(Search, SixHundredMatchesListTheFirstFiveHundred) {
  // The list stops at 500 lines and keeps the lowest record numbers, so records 501 to 600 are
  // left out.
  s.load(LogOf(std::vector<logbook::LogRecord>(600, MakeEntry(4, "1200", "Same"))));
  ops::SearchKey k = ops::EmptySearchKey();
  k.key.day = 4;
  k.position = 1;
  k.length = 2;
  const std::vector<int32_t> n = numbers(ops::CollectMatches(s.h.program, k));
  ASSERT_EQ(n.size(), 500u);
  EXPECT_EQ(n.front(), 1);
  EXPECT_EQ(n.back(), 500);
}

TEST_F(Search, TheLastRecordIsFoundWhenItIsTheOnlyOneLeft) {
  s.load(LogOf({MakeEntry(5, "0100", "A"), MakeEntry(5, "0100", "B"), MakeEntry(5, "0100", "C")}));
  ops::SearchKey k = ops::EmptySearchKey();
  k.key.day = 5;
  k.position = 1;
  k.length = 2;
  EXPECT_EQ(numbers(ops::CollectMatches(s.h.program, k)), (std::vector<int32_t>{1, 2, 3}));
}

TEST_F(Search, EscInTheMenuOrTheDayChooserCancels) {
  s.load(LogOf(kLog));
  s.h.host.key(kEsc, 27);
  EXPECT_FALSE(ops::RunSearch(s.h.program, 14).has_value());
  EXPECT_EQ(s.h.text(18, 17, 67), screen::MessageText(14));  // no second message

  criterion(0);
  s.h.host.key(kEsc, 27);
  EXPECT_FALSE(ops::RunSearch(s.h.program, 7).has_value());
}
