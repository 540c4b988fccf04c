#include <gtest/gtest.h>

#include <type_traits>

#include "platform/disk.h"
#include "platform/headless_host.h"
#include "platform/machine.h"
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

// A log day code (8 is Weekdays there) never passes for a clock weekday.
static_assert(!std::is_convertible_v<int16_t, screen::Weekday>);

TEST(UtcClock, ZoneTable) {
  struct Case {
    const char* name;
    int hours;
  } cases[] = {{"EST", 5}, {"DST", 4}, {"CST", 6},  {"MST", 7}, {"PST", 8},
               {"GMT", 5}, {"pst", 5}, {"PST ", 5}, {"", 5}};
  for (const Case& c : cases) EXPECT_EQ(screen::ZoneOffsetHours(c.name), c.hours) << c.name;
}

// The hour rule of the UTC slot and of the schedule query's instant: the
// day moves on past 23 and back below 0.
TEST(UtcClock, HourRuleMovesTheDay) {
  struct Case {
    int local, offset, hour, dayShift;
  } cases[] = {{18, 5, 23, 0}, {19, 5, 0, 1},   {23, 8, 7, 1},   {0, 4, 4, 0},
               {0, 0, 0, 0},   {0, -1, 23, -1}, {2, -3, 23, -1}, {47, 1, 0, 2}};
  for (const Case& c : cases) {
    const screen::UtcHour u = screen::UtcHourOf(c.local, c.offset);
    EXPECT_EQ(u.hour, c.hour) << c.local << " + " << c.offset;
    EXPECT_EQ(u.dayShift, c.dayShift) << c.local << " + " << c.offset;
  }
}

// Slots and the UTC days they leave, from a start on Saturday 12-19-2026.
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
      {"EST", {{18, 59, "2350", 7}, {19, 0, "0000", 1}, {19, 5, "0000", 1}, {23, 59, "0450", 1}}},
      {"PST", {{23, 45, "0740", 1}}},
      {"DST", {{9, 9, "1300", 7}, {9, 10, "1310", 7}, {9, 59, "1350", 7}, {0, 0, "0400", 7}}},
      {"GMT", {{3, 7, "0800", 7}, {19, 0, "0000", 1}}},
  };
  for (const Case& c : cases) {
    Headless h;
    h.program.clock.timeZoneName = c.zone;
    h.host.setNow({2026, 12, 19, 8, 0, 0});
    screen::SetDayOfRun(h.machine, h.program.clock);
    EXPECT_EQ(h.program.clock.utcDay, 7);
    for (const Step& s : c.steps) {
      h.host.setNow({2026, 12, 19, s.hour, s.minute, 30});
      EXPECT_EQ(screen::UtcSlotTime(h.program), s.slot)
          << c.zone << " " << s.hour << ":" << s.minute;
      EXPECT_EQ(h.program.clock.utcDay, s.utcDay) << c.zone << " " << s.hour;
    }
  }
}

// The shell's instant: the default zone's five hours added back to the
// local reading, to the second, the date moved on as they pass midnight.
TEST(UtcClock, TheShellsInstantIsTheLocalReadingWithTheZonesHours) {
  using namespace std::chrono;
  const struct {
    platform::LocalDateTime local;
    sys_seconds utc;
  } cases[] = {
      {{2026, 3, 1, 2, 3, 4}, sys_days(2026y / 3 / 1) + 7h + 3min + 4s},
      {{2026, 12, 31, 20, 0, 5}, sys_days(2027y / 1 / 1) + 1h + 5s},
      {{2028, 2, 28, 22, 59, 59}, sys_days(2028y / 2 / 29) + 3h + 59min + 59s},
  };
  for (const auto& c : cases) {
    Headless h;
    h.host.setNow(c.local);
    EXPECT_EQ(screen::UtcNow(h.machine), c.utc) << c.local.day << " " << c.local.hour;
  }
}

TEST(UtcClock, TheDayOfTheRunIsSetOnce) {
  Headless h;
  h.host.setNow({2000, 1, 2, 12, 0, 0});
  screen::SetDayOfRun(h.machine, h.program.clock);
  EXPECT_EQ(h.program.clock.utcDay, 1);
  h.host.setNow({2000, 1, 4, 12, 0, 0});
  screen::SetDayOfRun(h.machine, h.program.clock);  // already set: kept
  EXPECT_EQ(h.program.clock.utcDay, 1);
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
    screen::SetDayOfRun(h.machine, clock);
    const int startMinute = 15 * 60;
    int wraps = 0;
    for (int elapsed = 0; elapsed <= 3 * 24 * 60; elapsed += 5) {
      const std::string slot = screen::UtcSlotTime(h.program);
      const int utc = startMinute + elapsed + offset * 60;
      const int utcDayIndex = utc / 1440, minuteOfDay = utc % 1440;
      const int16_t expectDay = int16_t((7 - 1 + utcDayIndex) % 7 + 1);
      char expectSlot[8];
      std::snprintf(expectSlot, sizeof expectSlot, "%02d%02d", minuteOfDay / 60,
                    minuteOfDay % 60 / 10 * 10);
      ASSERT_EQ(slot, expectSlot) << zone << " after " << elapsed << " min";
      ASSERT_EQ(clock.utcDay, expectDay) << zone << " after " << elapsed << " min";
      if (minuteOfDay == 0) ++wraps;
      h.host.advance(5 * 60 * 1000);
    }
    EXPECT_EQ(wraps, 3) << zone;
  }
}

// The headless clock that passes from one instant to the next (a
// millisecond later) just before reading number stepAt (0-based).
class ClockSteppingAtReading : public platform::HeadlessHost {
 public:
  int stepAt = 0;
  int readings = 0;
  platform::LocalDateTime localNow() override {
    if (readings++ == stepAt) advance(1);
    return HeadlessHost::localNow();
  }
};

// A midnight that passes between the readings of the date and of the time
// must not pair one day's date with the other day's time: the slot and the
// day are those of the last instant before midnight or of midnight itself,
// wherever among the readings the clock steps.
TEST(UtcClock, AMidnightBetweenTheReadingsGivesOneInstant) {
  struct Case {
    platform::LocalDateTime before;  // a millisecond before local midnight
    std::string slotBefore;
    int16_t dayBefore;
    std::string slotAfter;
    int16_t dayAfter;
  } kCases[] = {
      // Saturday into Sunday: UTC is already Sunday before and after.
      {{2026, 12, 19, 23, 59, 59, 999}, "0450", 1, "0500", 1},
      // The year's last day (a Thursday) into the first of the next.
      {{2026, 12, 31, 23, 59, 59, 999}, "0450", 6, "0500", 6},
  };
  for (const Case& c : kCases) {
    for (int stepAt = 0; stepAt <= 4; ++stepAt) {
      SCOPED_TRACE(testing::Message()
                   << c.before.month << "-" << c.before.day << ", step before reading " << stepAt);
      ClockSteppingAtReading host;
      platform::Disk disk;
      platform::Machine machine(host, disk, 2048);
      screen::ClockState clock;
      clock.timeZoneName = "EST";
      host.setNow(c.before);
      host.stepAt = stepAt;
      host.readings = 0;
      const std::string slot = screen::UtcSlotTime(machine, clock);
      if (stepAt == 1) {
        ASSERT_GT(host.readings, 1) << "the midnight fell after the last reading";
      }
      const bool before = slot == c.slotBefore && clock.utcDay == c.dayBefore;
      const bool after = slot == c.slotAfter && clock.utcDay == c.dayAfter;
      EXPECT_TRUE(before || after) << "slot " << slot << ", weekday " << clock.utcDay;
    }
  }
}
