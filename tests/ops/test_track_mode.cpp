/*
 * Runs track mode against a scripted clock and reads the stations off the screen. The clock is set
 * in EST, while the listing goes by the UTC day and a ten-minute slot, the first three digits of
 * the time. TrackMode stays in its loop until ESC, so the tests queue any waits and a closing ESC
 * before the call and watch through onPump, which keeps the latest listing seen while the screen
 * has 50 rows. That has to happen during the run, as the screen is back to 25 rows afterwards.
 */
#include <gtest/gtest.h>

#include "log/log_io.h"
#include "ops/track_mode.h"
#include "support/headless.h"

using namespace platform::scan;
using testing_support::MakeEntry;
using testing_support::Started;

namespace {

struct Track : ::testing::Test {
  Started s;
  void load(const std::vector<logbook::LogRecord>& entries) {
    s.load(testing_support::LogOf(entries));
    s.h.program.clock.timeZoneName = "EST";
  }
  // Local time in EST (UTC - 5).
  void localTime(int y, int mo, int d, int h, int mi) { s.h.host.setNow({y, mo, d, h, mi, 0}); }
  // Stations on the 50-row screen, top to bottom, skipping blank rows.
  std::vector<std::string> shownStations(const platform::Machine& m) const {
    std::vector<std::string> out;
    for (int row = 0; row < m.screen.rows(); ++row) {
      std::string station;
      for (int c = 15; c < 45; ++c) station += char(m.screen.at(row, c).ch);
      // On a blank row find_last_not_of gives npos, and npos + 1 is 0, so the whole string goes
      // and the row is skipped.
      station.erase(station.find_last_not_of(' ') + 1);
      if (!station.empty()) out.push_back(station);
    }
    return out;
  }
};

}  // namespace

TEST(DayMatches, DayTable) {
  // A single-day code such as 3 needs that very day, 8 covers days 2 to 6, 9 covers 1 and 7, and
  // 10 fits even day 0. An entry code of 0 fits day 0 but not day 3.
  struct Case {
    int16_t entry, day;
    bool shown;
  } cases[] = {{3, 3, true},  {3, 4, false}, {10, 1, true}, {10, 0, true},  {9, 1, true},
               {9, 7, true},  {9, 2, false}, {8, 2, true},  {8, 6, true},   {8, 7, false},
               {8, 1, false}, {0, 0, true},  {0, 3, false}, {11, 3, false}, {9, 0, false}};
  for (const Case& c : cases)
    EXPECT_EQ(ops::DayMatches(c.entry, screen::Weekday(c.day)), c.shown)
        << c.entry << " on " << c.day;
}

TEST_F(Track, ASlotMatchesOnTheFirstThreeCharactersOfTheTime) {
  load({MakeEntry(8, "1435", "Weekdays 1435"), MakeEntry(3, "1400", "Tuesday 1400"),
        MakeEntry(3, "1410", "Tuesday 1410"), MakeEntry(3, "143 ", "Tuesday 143"),
        MakeEntry(10, "14 3", "Blank inside"), MakeEntry(9, "1430", "Weekends 1430")});
  localTime(2026, 12, 22, 9, 37);  // Tuesday, 1437 UTC
  // The slot is 143. The entry 14 3 misses it because its third character is blank, and the
  // weekend entry at 1430 misses it on the day.
  s.h.host.key(kEsc, 27);
  std::vector<std::string> seen;
  s.h.host.onPump = [&](const platform::Machine& m) {
    if (m.screen.rows() == 50) seen = shownStations(m);
  };
  ops::TrackMode(s.h.program);
  EXPECT_EQ(seen, (std::vector<std::string>{"Weekdays 1435", "Tuesday 143"}));
}

TEST_F(Track, SaturdayEveningInEstIsSundayUtc) {
  load({MakeEntry(1, "0000", "Sunday"), MakeEntry(9, "0005", "Weekends"),
        MakeEntry(7, "0000", "Saturday"), MakeEntry(10, "0000", "Daily"),
        MakeEntry(8, "0000", "Weekdays")});
  // That is 0000 UTC on Sunday, so the day must be taken after the shift to UTC; 0005 falls in the
  // same slot as 0000.
  localTime(2026, 12, 19, 19, 0);  // Saturday 19:00 EST
  s.h.host.key(kEsc, 27);
  std::vector<std::string> seen;
  s.h.host.onPump = [&](const platform::Machine& m) {
    if (m.screen.rows() == 50) seen = shownStations(m);
  };
  ops::TrackMode(s.h.program);
  EXPECT_EQ(seen, (std::vector<std::string>{"Sunday", "Weekends", "Daily"}));
}

TEST_F(Track, ANewSlotIsListedBelowTheOldOneAndKeysAreDropped) {
  load({MakeEntry(10, "1430", "A"), MakeEntry(10, "1440", "D"), MakeEntry(10, "1431", "B"),
        MakeEntry(10, "1449", "E"), MakeEntry(10, "1439", "C")});
  localTime(2026, 12, 21, 9, 35);  // 1435 UTC
  s.h.host.text("xq");
  s.h.host.key(kEnter, 13);
  // Five minutes from 1435 reach 1440. A, B and C share slot 143 and keep their log order, then D
  // and E are added for slot 144.
  s.h.host.wait(5 * 60 * 1000);  // on into slot 1440
  s.h.host.wait(1000);
  s.h.host.key(kEsc, 27);
  std::vector<std::string> seen;
  int rows = 0;
  s.h.host.onPump = [&](const platform::Machine& m) {
    if (m.screen.rows() != 50) return;
    rows = m.screen.rows();
    seen = shownStations(m);
  };
  const auto before = s.h.text(1) + s.h.text(4) + s.h.text(18) + s.h.text(25);
  ops::TrackMode(s.h.program);
  EXPECT_EQ(rows, 50);
  EXPECT_EQ(seen, (std::vector<std::string>{"A", "B", "C", "D", "E"}));
  // The lines sit at the bottom of the screen; the main screen comes back.
  EXPECT_EQ(s.h.machine.screen.rows(), 25);
  EXPECT_EQ(s.h.text(1) + s.h.text(4) + s.h.text(18) + s.h.text(25), before);
}

TEST_F(Track, TheDayKeepsCountingAcrossMidnights) {
  load({MakeEntry(2, "0000", "Monday"), MakeEntry(3, "0000", "Tuesday"),
        MakeEntry(4, "0000", "Wednesday")});
  localTime(2026, 12, 20, 18, 55);  // Sunday 2355 UTC
  for (int day = 0; day < 3; ++day) {
    s.h.host.wait(5 * 60 * 1000);               // 0000 UTC of the next day
    // Five minutes plus 23 hours 55 make exactly one day, so each round ends at 2355 UTC again,
    // just before the next midnight.
    s.h.host.wait((23 * 60 + 55) * 60 * 1000);  // 2355 UTC that day
  }
  s.h.host.key(kEsc, 27);
  std::vector<std::string> seen;
  s.h.host.onPump = [&](const platform::Machine& m) {
    if (m.screen.rows() == 50) seen = shownStations(m);
  };
  ops::TrackMode(s.h.program);
  // Each midnight's slot 0000 lists that UTC day's entry.
  EXPECT_EQ(seen, (std::vector<std::string>{"Monday", "Tuesday", "Wednesday"}));
}

TEST_F(Track, TheWaitSleepsUntilTheNextSlotAndListsItThen) {
  load({MakeEntry(10, "1430", "Now"), MakeEntry(10, "1440", "Next"),
        MakeEntry(10, "1450", "After")});
  s.h.host.setNow({2026, 12, 21, 9, 35, 20, 500});  // 1435:20.5 UTC: the next slot in 279.5 s
  // Twenty minutes from 1435:20.5 end at 1455:20.5, past the slots starting at 1440 and 1450 but
  // short of 1500.
  s.h.host.idle(20 * 60 * 1000);                    // on into slot 1450
  s.h.host.key(platform::KeyEvent{0x2D, 'x', 0});   // dropped
  s.h.host.key(kEsc, 27);
  std::vector<uint64_t> shownAt;  // machine time each station first showed
  std::vector<std::string> seen;
  s.h.host.onPump = [&](const platform::Machine& m) {
    if (m.screen.rows() != 50) return;
    seen = shownStations(m);
    // One time is noted per pump, which suffices because each slot adds a single station.
    if (shownAt.size() < seen.size()) shownAt.push_back(s.h.host.monotonicMs());
  };
  const uint64_t start = s.h.host.monotonicMs(), pumps = s.h.host.pumps();
  ops::TrackMode(s.h.program);
  EXPECT_EQ(seen, (std::vector<std::string>{"Now", "Next", "After"}));
  ASSERT_EQ(shownAt.size(), 3u);
  // Each slot is listed within a second of its start, and the twenty quiet
  // minutes took a few wake-ups, not one every fraction of a second.
  EXPECT_GE(shownAt[1] - start, 279'500u);
  EXPECT_LT(shownAt[1] - start, 280'500u);
  EXPECT_GE(shownAt[2] - start, 879'500u);
  EXPECT_LT(shownAt[2] - start, 880'500u);
  EXPECT_LE(s.h.host.pumps() - pumps, 8u);
}
