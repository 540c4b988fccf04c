#include <gtest/gtest.h>

#include "screen/utc_clock.h"
#include "support/headless.h"

using testing_support::Headless;

TEST(UtcClock, WeekdayOfDate) {
  struct Case {
    const char* date;
    int16_t day;
  } cases[] = {
      {"12-31-1999", 6},
      {"01-01-2000", 7},
      {"01-02-2000", 1},
      {"13-01-2000", 0},
      {"00-10-2000", 0},
      {"02-32-2000", 0},
      {"02-00-2000", 0},
      {"01-01-0000", 0},
      {"02-29-2000", 3},
      {"12-19-2026", 7},
      {"12-20-2026", 1},
      {"01/01/99", 6},  // 19yy
      {"6-15-50", 5},
      {"12-31-49", 6},
      {"12-31", 0},
      {"", 0},
      {"ab-cd-efgh", 0},
      {"01-01-2000 extra 7", 7},
      {"01-01-99999999999", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(screen::WeekdayOfDate(c.date), c.day) << c.date;
}

TEST(UtcClock, ZoneTable) {
  struct Case {
    const char* name;
    int hours;
  } cases[] = {{"EST", 5}, {"DST", 4}, {"CST", 6},  {"MST", 7}, {"PST", 8},
               {"GMT", 5}, {"pst", 5}, {"PST ", 5}, {"", 5}};
  for (const Case& c : cases) EXPECT_EQ(screen::ZoneOffsetHours(c.name), c.hours) << c.name;
}

// Slots and the day codes they leave, from a start on Saturday 12-19-2026.
TEST(UtcClock, SlotsAndTheFirstWrap) {
  struct Step {
    int hour, minute;
    const char* slot;
    int16_t utcDay;
  };
  struct Case {
    const char* zone;
    std::vector<Step> steps;
  } cases[] = {
      {"EST", {{18, 59, "2350", 7}, {19, 0, "0000", 8}, {19, 5, "0000", 8}, {23, 59, "0450", 8}}},
      {"PST", {{23, 45, "0740", 8}}},
      {"DST", {{9, 9, "1300", 7}, {9, 10, "1310", 7}, {9, 59, "1350", 7}, {0, 0, "0400", 7}}},
      {"GMT", {{3, 7, "0800", 7}, {19, 0, "0000", 8}}},
  };
  for (const Case& c : cases) {
    Headless h;
    h.program.clock.timeZoneName = c.zone;
    h.host.setNow({2026, 12, 19, 8, 0, 0});
    screen::SetDayCodesOfRun(h.machine, h.program.clock);
    EXPECT_EQ(h.program.clock.startDayCode, 7);
    for (const Step& s : c.steps) {
      h.host.setNow({2026, 12, 19, s.hour, s.minute, 30});
      EXPECT_EQ(screen::UtcSlotTime(h.program), s.slot)
          << c.zone << " " << s.hour << ":" << s.minute;
      EXPECT_EQ(h.program.clock.utcDayCode, s.utcDay) << c.zone << " " << s.hour;
      EXPECT_EQ(h.program.clock.startDayCode, 7);
    }
  }
}

TEST(UtcClock, DayCodesOfTheRunAreSetOnce) {
  Headless h;
  h.host.setNow({2000, 1, 2, 12, 0, 0});
  screen::SetDayCodesOfRun(h.machine, h.program.clock);
  EXPECT_EQ(h.program.clock.startDayCode, 1);
  EXPECT_EQ(h.program.clock.utcDayCode, 1);
  h.host.setNow({2000, 1, 4, 12, 0, 0});
  screen::SetDayCodesOfRun(h.machine, h.program.clock);  // already set: kept
  EXPECT_EQ(h.program.clock.startDayCode, 1);
}

// Track Mode asks once a poll; over a run of three days the UTC day must
// follow the real UTC date across every midnight, not only the first.
TEST(UtcClock, ARunOfThreeDaysKeepsTheUtcDay) {
  for (const char* zone : {"EST", "PST", "DST"}) {
    Headless h;
    screen::ClockState& clock = h.program.clock;
    clock.timeZoneName = zone;
    const int offset = screen::ZoneOffsetHours(zone);
    h.host.setNow({2026, 12, 19, 15, 0, 0});  // Saturday
    screen::SetDayCodesOfRun(h.machine, clock);
    const int startMinute = 15 * 60;
    int wraps = 0;
    for (int elapsed = 0; elapsed <= 3 * 24 * 60; elapsed += 5) {
      const std::string slot = screen::UtcSlotTime(h.program);
      if (clock.utcDayCode == 8) clock.utcDayCode = 1;  // as Track Mode reads it
      const int utc = startMinute + elapsed + offset * 60;
      const int utcDayIndex = utc / 1440, minuteOfDay = utc % 1440;
      const int16_t expectDay = int16_t((7 - 1 + utcDayIndex) % 7 + 1);
      char expectSlot[8];
      std::snprintf(expectSlot, sizeof expectSlot, "%02d%02d", minuteOfDay / 60,
                    minuteOfDay % 60 / 10 * 10);
      ASSERT_EQ(slot, expectSlot) << zone << " after " << elapsed << " min";
      ASSERT_EQ(clock.utcDayCode, expectDay) << zone << " after " << elapsed << " min";
      if (minuteOfDay == 0) ++wraps;
      h.host.advance(5 * 60 * 1000);
    }
    EXPECT_EQ(wraps, 3) << zone;
  }
}
