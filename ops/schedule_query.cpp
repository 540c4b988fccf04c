#include "ops/schedule_query.h"

#include <algorithm>
#include <cstdint>
#include <unordered_set>
#include <utility>

#include "ops/log_query.h"
#include "platform/text_parts.h"

namespace ops {

namespace {

using std::chrono::days;
using std::chrono::sys_days;

constexpr int kDayMinutes = 24 * 60;
constexpr std::string_view kColumnNames[] = {"kHz",     "Time(UTC)", "Days",  "ITU",
                                             "Station", "Lng",       "Target"};

bool AllDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int TwoDigits(std::string_view s) {
  return (s[0] - '0') * 10 + (s[1] - '0');
}

// Minutes since midnight of a valid hhmm.
int MinutesOf(std::string_view hhmm) {
  return TwoDigits(hhmm) * 60 + TwoDigits(hhmm.substr(2));
}

bool HasDay(WeekSet week, int weekday) {
  return (week >> weekday) & 1u;
}

bool RunsOn(const AirTimes& t, sys_days date) {
  return HasDay(t.week, ScheduleWeekday(date)) && InSeason(t.season, SeasonDayOf(date));
}

std::string_view Trimmed(std::string_view s) {
  return platform::TrimBlanks(s, " \t");
}

bool SameAscii(std::string_view a, std::string_view b) {
  return platform::AsciiLower(a) == platform::AsciiLower(b);
}

// The rows by minutes ahead (byStart), kHz, start, then as they were:
// their keys are sorted, and the rows moved into that order in place,
// cycle by cycle, so that no second copy of them is made.
void SortRows(std::vector<SkedRow>& rows, bool byStart) {
  struct Key {
    int ahead;
    double khz;
    int start;
    uint32_t row;
    bool operator<(const Key& k) const {
      if (ahead != k.ahead) return ahead < k.ahead;
      if (khz != k.khz) return khz < k.khz;
      if (start != k.start) return start < k.start;
      return row < k.row;
    }
  };
  std::vector<Key> keys;
  keys.reserve(rows.size());
  for (const SkedRow& r : rows)
    keys.push_back({byStart ? r.minutesAhead : 0, r.khz, r.start, uint32_t(keys.size())});
  if (std::is_sorted(keys.begin(), keys.end())) return;
  std::sort(keys.begin(), keys.end());
  // Place n takes the row keys[n].row; a place done is marked by its key
  // pointing at itself.
  for (size_t n = 0; n < keys.size(); ++n) {
    if (keys[n].row == n) continue;
    SkedRow held = std::move(rows[n]);
    size_t at = n;
    while (keys[at].row != n) {
      const size_t from = keys[at].row;
      rows[at] = std::move(rows[from]);
      keys[at].row = uint32_t(at);
      at = from;
    }
    rows[at] = std::move(held);
    keys[at].row = uint32_t(at);
  }
}

}  // namespace

bool ParseSeasonDay(std::string_view ddmm, SeasonDay* day) {
  *day = 0;
  if (const size_t note = ddmm.find('['); note != std::string_view::npos) {
    if (ddmm.back() != ']') return false;
    ddmm = ddmm.substr(0, note);
  }
  if (ddmm.empty()) return true;
  if (ddmm.size() != 4 || !AllDigits(ddmm)) return false;
  constexpr int kMonthDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const int d = TwoDigits(ddmm), m = TwoDigits(ddmm.substr(2));
  if (m < 1 || m > 12 || d < 1 || d > kMonthDays[m - 1]) return false;
  *day = m * 100 + d;
  return true;
}

bool InSeason(const Season& s, SeasonDay day) {
  const bool afterStart = s.start == 0 || day >= s.start;
  const bool beforeStop = s.stop == 0 || day <= s.stop;
  if (s.start != 0 && s.stop != 0 && s.start > s.stop) return afterStart || beforeStop;
  return afterStart && beforeStop;
}

int ScheduleWeekday(sys_days date) {
  return int(std::chrono::weekday(date).iso_encoding()) - 1;
}

SeasonDay SeasonDayOf(sys_days date) {
  const std::chrono::year_month_day ymd(date);
  return int(unsigned(ymd.month())) * 100 + int(unsigned(ymd.day()));
}

std::optional<sys_days> OnAirAt(const AirTimes& t, const SkedInstant& at) {
  if (t.end > t.start) {
    if (t.start <= at.minute && at.minute < t.end && RunsOn(t, at.date)) return at.date;
    return std::nullopt;
  }
  // Past midnight: the evening part on its day, the morning part after it.
  if (at.minute >= t.start && RunsOn(t, at.date)) return at.date;
  if (at.minute < t.end && RunsOn(t, at.date - days(1))) return at.date - days(1);
  return std::nullopt;
}

std::optional<StartAhead> StartWithin(const AirTimes& t, const SkedInstant& at, int window) {
  if (t.start >= at.minute && t.start - at.minute < window && RunsOn(t, at.date))
    return StartAhead{t.start - at.minute, at.date};
  const int tomorrow = kDayMinutes - at.minute + t.start;
  if (tomorrow < window && RunsOn(t, at.date + days(1)))
    return StartAhead{tomorrow, at.date + days(1)};
  return std::nullopt;
}

bool AirTimesOf(const Broadcast& b, AirTimes* t, bool* regular, std::string* why) {
  const std::string_view time = b.columns[kColumnTime];
  t->start = MinutesOf(time.substr(0, 4));
  t->end = MinutesOf(time.substr(5, 4));
  for (const auto& [column, into, name] : {std::tuple{kColumnStart, &t->season.start, "Start"},
                                           std::tuple{kColumnStop, &t->season.stop, "Stop"}}) {
    if (!ParseSeasonDay(b.columns[column], into)) {
      *why = std::string("the ") + name + " date \"" + std::string(b.columns[column]) +
             "\" is not ddmm";
      return false;
    }
  }
  *regular = WeekSetOfDays(b.days, &t->week);
  if (!*regular) t->week = 0;
  return true;
}

int16_t DayCodeCovering(WeekSet week, int weekday) {
  if (!HasDay(week, weekday)) return logbook::kNoDay;
  for (const int16_t code : DayCodesOfSet(week)) {
    const bool covers = code == logbook::kDaily || (code == logbook::kWeekdays && weekday <= 4) ||
                        (code == logbook::kWeekends && weekday >= 5) ||
                        code == (weekday == 6 ? logbook::kSunday : weekday + 2);
    if (covers) return code;
  }
  return logbook::kNoDay;
}

bool IsScheduleHeader(std::string_view firstLine, std::string* why) {
  const std::vector<std::string_view> names = platform::Split(firstLine, ';');
  for (size_t i = 0; i < std::size(kColumnNames); ++i) {
    std::string_view name = i < names.size() ? Trimmed(names[i]) : std::string_view();
    name = name.substr(0, name.find(':'));
    if (!SameAscii(name, kColumnNames[i])) {
      *why = "its first line does not name the columns kHz;Time(UTC);Days;ITU;Station;Lng;Target";
      return false;
    }
  }
  return true;
}

SkedAnswer QuerySchedule(std::string_view schedule, const SkedFilter& f,
                         std::span<const logbook::LogRecord> log) {
  SkedAnswer a;
  if (schedule.empty()) {
    a.notASchedule = "it is empty";
    return a;
  }
  const std::vector<std::string_view> lines = platform::SplitLines(schedule);
  if (!IsScheduleHeader(lines.empty() ? std::string_view() : lines[0], &a.notASchedule)) return a;
  std::unordered_set<std::string_view> logged(log.size());  // EntryKey of each record
  for (const logbook::LogRecord& r : log) logged.insert(EntryKey(r));
  a.rows.reserve(lines.size());
  std::optional<platform::Transliterator> rules;
  Broadcast b;
  std::string why;
  for (size_t n = 1; n < lines.size(); ++n) {
    if (Trimmed(lines[n]).empty()) continue;
    AirTimes t;
    bool regular = false;
    if (!ParseScheduleLine(lines[n], &b, &why) || !AirTimesOf(b, &t, &regular, &why)) {
      a.malformed.push_back({int(n + 1), why});
      continue;
    }
    if (!Chosen(b, f.chosen)) continue;
    if (f.find) {
      TextChanges ignored;
      const std::string station = b.itu.empty() ? b.station : b.itu + " - " + b.station;
      if (FoldedText(Latin1ToCp437(station, &ignored)).find(*f.find) == std::string::npos) continue;
    }
    SkedRow row{b.columns, b.khzValue, t.start, 0, false};
    std::optional<sys_days> day;  // the day the run asked about starts on
    if (f.when != SkedFilter::kAny && !regular) {
      ++a.irregular;
      continue;
    }
    if (f.when == SkedFilter::kOnAir) {
      day = OnAirAt(t, f.at);
      if (!day) continue;
    } else if (f.when == SkedFilter::kStarting) {
      const std::optional<StartAhead> ahead = StartWithin(t, f.at, f.window);
      if (!ahead) continue;
      row.minutesAhead = ahead->minutes;
      day = ahead->date;
    }
    if (!logged.empty() && regular) {
      std::vector<int16_t> codes;
      if (day)
        codes.push_back(DayCodeCovering(t.week, ScheduleWeekday(*day)));
      else
        codes = DayCodesOfSet(t.week);
      TextChanges ignored;
      logbook::LogRecord entry = logbook::BlankRecord();
      logbook::SetField(entry.time, b.start);
      logbook::SetField(entry.station, EntryStationText(b, rules, &ignored));
      row.marked = std::all_of(codes.begin(), codes.end(), [&](int16_t code) {
        entry.day = code;
        return logged.count(EntryKey(entry)) > 0;
      });
    }
    a.rows.push_back(row);
  }
  SortRows(a.rows, f.when == SkedFilter::kStarting);
  return a;
}

}  // namespace ops
