// When a log entry or a schedule's broadcast next starts, from a UTC
// minute: the rules a wait takes its start by.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "ops/log_query.h"
#include "ops/schedule_query.h"
#include "support/headless.h"

using std::chrono::sys_days;
using testing_support::MakeEntry;

namespace {

// 6 January 2027, the day the offsets count from: DaysOn(2) is Friday, 3 Saturday, 4 Sunday, 5
// Monday, 6 Tuesday and 11 the Sunday after.
constexpr sys_days kWednesday = sys_days(std::chrono::year(2027) / 1 / 6);
sys_days DaysOn(int n) {
  return kWednesday + std::chrono::days(n);
}
constexpr int kWeek = 7 * 24 * 60;

struct EntryCase {
  const char* what;
  // 1 Sunday to 7 Saturday, 8 Weekdays, 9 Weekends, 10 Daily; other codes never start.
  int16_t day;
  const char* time;
  sys_days date;
  int minute;
  // A weekday in the same numbering that the start must also fall on; 0 sets no limit.
  int16_t onlyDay;
  // Minutes from date and minute to the start: 0 when it is this very minute, nullopt when none
  // comes within the window.
  std::optional<int> ahead;
};

// The wait is counted across midnights. From Friday 23:50 to Monday 00:30 it is 10 minutes, two
// whole days and 30 minutes, or 2 * 24 * 60 + 40.
TEST(NextStart, LogEntryByDayCodeAndTime) {
  const EntryCase cases[] = {
      {"seconds before: the start's minute is 1 on", 10, "1400", kWednesday, 13 * 60 + 59, 0, 1},
      {"at the start's minute", 10, "1400", kWednesday, 14 * 60, 0, 0},
      {"a minute past: tomorrow", 10, "1400", kWednesday, 14 * 60 + 1, 0, 24 * 60 - 1},
      {"past midnight", 10, "0010", kWednesday, 23 * 60 + 50, 0, 20},
      {"Weekdays from a Friday evening: Monday", 8, "1400", DaysOn(2), 14 * 60 + 1, 0,
       3 * 24 * 60 - 1},
      {"Weekdays past Friday's midnight: Monday", 8, "0030", DaysOn(2), 23 * 60 + 50, 0,
       2 * 24 * 60 + 40},
      {"Weekends from a Wednesday: Saturday", 9, "1400", kWednesday, 14 * 60, 0, 3 * 24 * 60},
      {"Weekends from Saturday evening: Sunday", 9, "1400", DaysOn(3), 15 * 60, 0, 23 * 60},
      {"Sunday from a Sunday a minute late: a week less a minute", 1, "1400", DaysOn(4),
       14 * 60 + 1, 0, kWeek - 1},
      {"Daily with --day Tuesday", 10, "1400", kWednesday, 14 * 60, 3, 6 * 24 * 60},
      {"Weekends with --day Monday: never", 9, "1400", kWednesday, 14 * 60, 2, std::nullopt},
      {"no day code", 0, "1400", kWednesday, 0, 0, std::nullopt},
      {"a day code past 10", 11, "1400", kWednesday, 0, 0, std::nullopt},
      {"a blank time", 10, "    ", kWednesday, 0, 0, std::nullopt},
      {"an hour 24", 10, "2400", kWednesday, 0, 0, std::nullopt},
      {"a minute 60", 10, "1460", kWednesday, 0, 0, std::nullopt},
  };
  for (const EntryCase& c : cases) {
    const logbook::LogRecord r = MakeEntry(c.day, c.time, "X - Y", "9580");
    EXPECT_EQ(ops::MinutesToEntryStart(r, c.date, c.minute, kWeek, screen::Weekday(c.onlyDay)),
              c.ahead)
        << c.what;
  }
  // Nothing past the window.
  const logbook::LogRecord sunday = MakeEntry(1, "1400", "X - Y");
  // Sunday 14:00 is exactly 4 * 24 * 60 minutes away, and the window is one minute shorter.
  EXPECT_EQ(ops::MinutesToEntryStart(sunday, kWednesday, 14 * 60, 4 * 24 * 60 - 1, {}),
            std::nullopt);
}

struct SkedCase {
  const char* what;
  ops::AirTimes t;
  ops::SkedInstant from;
  // Not the numbering of the log's day codes: Tuesday is 1 here and 3 there.
  int onlyWeekday;  // 0 Monday .. 6 Sunday; -1 any
  std::optional<ops::SkedInstant> start;
};

TEST(NextStart, ScheduleByWeekAndSeason) {
  // One bit for each weekday, Monday the lowest and Sunday bit 6.
  constexpr ops::WeekSet kMonday = 1, kSunday = 1 << 6;
  // A default season sets no limit. The others give first and last day as month times 100 plus
  // day: 109 is 9 January, the Saturday at DaysOn(3).
  const ops::Season all{};
  const SkedCase cases[] = {
      {"every day, later today",
       {14 * 60, 15 * 60, ops::kWholeWeek, all},
       {kWednesday, 13 * 60 + 59},
       -1,
       ops::SkedInstant{kWednesday, 14 * 60}},
      {"past midnight: tomorrow's",
       {10, 60, ops::kWholeWeek, all},
       {kWednesday, 23 * 60 + 50},
       -1,
       ops::SkedInstant{DaysOn(1), 10}},
      {"Mondays only",
       {14 * 60, 15 * 60, kMonday, all},
       {kWednesday, 0},
       -1,
       ops::SkedInstant{DaysOn(5), 14 * 60}},
      {"Sunday, a minute late: next week's, a minute inside the 7 days",
       {840, 900, kSunday, all},
       {DaysOn(4), 841},
       -1,
       ops::SkedInstant{DaysOn(11), 840}},
      {"every day, only Tuesdays asked",
       {840, 900, ops::kWholeWeek, all},
       {kWednesday, 0},
       1,
       ops::SkedInstant{DaysOn(6), 840}},
      {"its season starts on Saturday",
       {840, 900, ops::kWholeWeek, {109, 331}},
       {kWednesday, 0},
       -1,
       ops::SkedInstant{DaysOn(3), 840}},
      {"out of its season all week",
       {840, 900, ops::kWholeWeek, {301, 1025}},
       {kWednesday, 0},
       -1,
       std::nullopt},
      {"no weekday", {840, 900, 0, all}, {kWednesday, 0}, -1, std::nullopt},
  };
  for (const SkedCase& c : cases) {
    // Seven days reach into an eighth date: from Sunday 14:01 the next start, Sunday 14:00, is
    // seven dates on but a minute less than seven days away.
    const std::optional<ops::SkedInstant> got = ops::NextStartOf(c.t, c.from, 7, c.onlyWeekday);
    // Leaves the test when only one side has a start, so c.start can be dereferenced below
    // whenever got holds a value.
    ASSERT_EQ(got.has_value(), c.start.has_value()) << c.what;
    if (got) {
      EXPECT_EQ(got->date, c.start->date) << c.what;
      EXPECT_EQ(got->minute, c.start->minute) << c.what;
    }
  }
}

}  // namespace
