#include "screen/utc_clock.h"

#include <array>
#include <cstdio>
#include <utility>

namespace screen {

namespace {

struct Zone {
  std::string_view name;
  int hours;
};
// Compared exactly, in this order.
constexpr std::array<Zone, 5> kZones{{{"EST", 5}, {"DST", 4}, {"CST", 6}, {"MST", 7}, {"PST", 8}}};
constexpr int kDefaultZoneHours = 5;

// Julian Day Number of a Gregorian date, months counted from March.
long JulianDayNumber(long year, long month, long day) {
  const long a = (14 - month) / 12;
  const long y = year + 4800 - a;
  const long m = month + 12 * a - 3;
  return day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

// The number in the leading digits of a text (0 when there are none).
int LeadingNumber(std::string_view s) {
  int v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') break;
    v = v * 10 + (c - '0');
  }
  return v;
}

// The local date and time read together, so that a midnight passing between
// the two readings cannot pair one day's date with the other's time.
void ReadLocalClock(platform::Machine& m, std::string* date, std::string* time) {
  std::string again = m.dateText();
  do {
    *date = again;
    *time = m.timeText();
    again = m.dateText();
  } while (again != *date);
}

// The weekday after w, Saturday followed by Sunday; an unknown day (0) gives
// Sunday.
Weekday DayAfter(Weekday w) {
  return Weekday(w == 7 ? int16_t(1) : int16_t(w + 1));
}

}  // namespace

Weekday WeekdayOfDate(std::string_view date) {
  // Month, day and year in that order, at the non-digit separators.
  long parts[3] = {0, 0, 0};
  size_t digits[3] = {0, 0, 0};
  size_t found = 0, i = 0;
  while (found < 3 && i < date.size()) {
    while (i < date.size() && (date[i] < '0' || date[i] > '9')) ++i;
    if (i == date.size()) break;
    for (; i < date.size() && date[i] >= '0' && date[i] <= '9'; ++i) {
      if (++digits[found] > 9) return Weekday();
      parts[found] = parts[found] * 10 + (date[i] - '0');
    }
    ++found;
  }
  long month = parts[0], day = parts[1], year = parts[2];
  if (found < 3 || month < 1 || month > 12 || day < 1 || day > 31 || year < 1) return Weekday();
  if (digits[2] <= 2) year += year < 50 ? 2000 : 1900;
  const long n = JulianDayNumber(year, month, day);
  return Weekday(int16_t((n + 1) % 7 + 1));
}

int ZoneOffsetHours(std::string_view zoneName) {
  for (const Zone& z : kZones)
    if (z.name == zoneName) return z.hours;
  return kDefaultZoneHours;
}

UtcHour UtcHourOf(int localHour, int offsetHours) {
  const int hour = localHour + offsetHours;
  const int dayShift = hour >= 0 ? hour / 24 : -((23 - hour) / 24);
  return {hour - dayShift * 24, dayShift};
}

UtcReading UtcSlotAt(std::string_view date, std::string_view time, int offsetHours) {
  const UtcHour utc = UtcHourOf(LeadingNumber(time.substr(0, 2)), offsetHours);
  const int minute = time.size() >= 5 ? LeadingNumber(time.substr(3, 2)) : 0;
  // The UTC day follows the local date of this reading, so it stays right
  // however many midnights the run has passed.
  UtcReading r;
  r.weekday = WeekdayOfDate(date);
  if (utc.dayShift > 0) r.weekday = DayAfter(r.weekday);
  char text[16];
  std::snprintf(text, sizeof text, "%02d%02d", utc.hour % 100, minute / 10 * 10 % 100);
  r.slot = text;
  return r;
}

std::string UtcSlotTime(platform::Machine& m, ClockState& clock) {
  std::string date, time;
  ReadLocalClock(m, &date, &time);
  UtcReading r = UtcSlotAt(date, time, ZoneOffsetHours(clock.timeZoneName));
  clock.utcDay = r.weekday;
  return std::move(r.slot);
}

std::chrono::sys_seconds UtcNow(platform::Machine& m, const ClockState& clock) {
  const platform::LocalDateTime t = m.host.localNow();
  const std::chrono::year_month_day ymd{std::chrono::year(t.year),
                                        std::chrono::month(unsigned(t.month)),
                                        std::chrono::day(unsigned(t.day))};
  const UtcHour utc = UtcHourOf(t.hour, ZoneOffsetHours(clock.timeZoneName));
  return std::chrono::sys_seconds(std::chrono::sys_days(ymd)) + std::chrono::days(utc.dayShift) +
         std::chrono::hours(utc.hour) + std::chrono::minutes(t.minute) +
         std::chrono::seconds(t.second);
}

void SetPcClockZone(platform::Machine& m, const ClockState& clock) {
  m.host.setClockBehindUtc(ZoneOffsetHours(clock.timeZoneName));
}

void SetDayOfRun(platform::Machine& m, ClockState& clock) {
  if (clock.utcDay != 0) return;
  clock.utcDay = WeekdayOfDate(m.dateText());
}

std::chrono::sys_seconds UtcNow(platform::Machine& m) {
  const ClockState clock;
  SetPcClockZone(m, clock);
  return UtcNow(m, clock);
}

}  // namespace screen
