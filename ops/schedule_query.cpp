#include "ops/schedule_query.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "log/log_file.h"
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

// The EntryKey of each record of the log, for the marks, read from the
// log's bytes where they are: an open-addressed table of the records'
// numbers, made in one allocation and none per record. A partial last
// record counts as the program loads it (PartialLastRecord).
class LoggedKeys {
 public:
  explicit LoggedKeys(std::string_view bytes) {
    const size_t whole = bytes.size() / kRecord;
    bytes_ = bytes.substr(0, whole * kRecord);
    const std::optional<logbook::LogRecord> last =
        logbook::PartialLastRecord(bytes.substr(whole * kRecord), int64_t(bytes.size()));
    if (last) partial_ = *last;
    const uint32_t count = uint32_t(whole + (last ? 1 : 0));
    if (count == 0) return;
    count_ = count;
    size_t size = 16;
    while (size < count * 2) size <<= 1;
    slots_.assign(size, kFree);
    mask_ = size - 1;
    for (uint32_t n = 0; n < count; ++n) {
      size_t at = HashOf(keyOf(n)) & mask_;
      while (slots_[at] != kFree) at = (at + 1) & mask_;
      slots_[at] = n;
    }
  }
  bool empty() const { return slots_.empty(); }
  // Whether a record's EntryKey is key (an EntryKey too), byte for byte.
  // The record found last and the one after it are tried first: a log the
  // import made holds the entries in the schedule's order, so that the
  // lines' keys come up record after record, with no look into the table.
  bool holds(std::string_view key) {
    if (slots_.empty()) return false;
    for (const uint32_t n : {next_ - 1, next_})
      if (n < count_ && same(n, key)) return found(n);
    for (size_t at = HashOf(key) & mask_; slots_[at] != kFree; at = (at + 1) & mask_)
      if (same(slots_[at], key)) return found(slots_[at]);
    return false;
  }

 private:
  static constexpr uint32_t kFree = UINT32_MAX;
  // The key's 36 bytes as four words and the rest, each multiplied on its
  // own so that the products are made side by side, then mixed.
  static size_t HashOf(std::string_view key) {
    static_assert(offsetof(logbook::LogRecord, frequencies) == 36);
    uint64_t w[4];
    uint32_t rest;
    std::memcpy(w, key.data(), sizeof w);
    std::memcpy(&rest, key.data() + sizeof w, sizeof rest);
    uint64_t h = w[0] * 0x9E3779B97F4A7C15ull ^ w[1] * 0xC2B2AE3D27D4EB4Full ^
                 w[2] * 0x165667B19E3779F9ull ^ w[3] * 0xD6E8FEB86659FD93ull ^
                 rest * 0xFF51AFD7ED558CCDull;
    h ^= h >> 32;
    h *= 0xC4CEB9FE1A85EC53ull;
    return size_t(h ^ (h >> 29));
  }
  bool same(uint32_t n, std::string_view key) const {
    return std::memcmp(keyOf(n).data(), key.data(), kKeySize) == 0;
  }
  bool found(uint32_t n) {
    next_ = n + 1;
    return true;
  }
  static constexpr size_t kRecord = sizeof(logbook::LogRecord);
  std::string_view keyOf(uint32_t n) const {
    return size_t(n) * kRecord < bytes_.size() ? bytes_.substr(size_t(n) * kRecord, kKeySize)
                                               : EntryKey(partial_);
  }
  static constexpr size_t kKeySize = offsetof(logbook::LogRecord, frequencies);
  std::string_view bytes_;        // the whole records
  logbook::LogRecord partial_{};  // the partial last one, when it counts
  std::vector<uint32_t> slots_;   // a record's number, or kFree
  size_t mask_ = 0;
  uint32_t count_ = 0;
  uint32_t next_ = 0;  // the record after the one found last
};

// DayCodesOfSet of each week a query meets, made once.
class WeekCodes {
 public:
  const std::vector<int16_t>& of(WeekSet week) {
    const size_t n = week & kWholeWeek;
    if (!made_[n]) {
      codes_[n] = DayCodesOfSet(WeekSet(n));
      made_[n] = true;
    }
    return codes_[n];
  }

 private:
  std::array<std::vector<int16_t>, kWholeWeek + 1> codes_;
  std::array<bool, kWholeWeek + 1> made_{};
};

// Where a row goes: by minutes ahead (kStarting; else 0), kHz, start,
// then as they were.
struct RowKey {
  int ahead;
  double khz;
  int start;
  uint32_t row;
  bool operator<(const RowKey& k) const {
    if (ahead != k.ahead) return ahead < k.ahead;
    if (khz != k.khz) return khz < k.khz;
    if (start != k.start) return start < k.start;
    return row < k.row;
  }
};

// The rows in the order of their keys (keys[n] made for rows[n] as it was
// added): the keys are sorted, and the rows moved into that order in
// place, cycle by cycle, so that no second copy of them is made.
void SortRows(std::vector<SkedRow>& rows, std::vector<RowKey>& keys) {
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

SkedColumns::SkedColumns(const char* line,
                         const std::array<std::string_view, kScheduleColumns>& columns)
    : line_(line) {
  for (size_t i = 0; i < kScheduleColumns; ++i) {
    // A column past the line's last field is empty: it stands at the start.
    at_[i] = columns[i].empty() ? 0 : uint32_t(columns[i].data() - line);
    size_[i] = uint32_t(columns[i].size());
  }
}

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

SkedAnswer QuerySchedule(std::string_view schedule, const SkedFilter& f, std::string_view log) {
  SkedAnswer a;
  if (schedule.empty()) {
    a.notASchedule = "it is empty";
    return a;
  }
  const std::vector<std::string_view> lines = platform::SplitLines(schedule);
  if (!IsScheduleHeader(lines.empty() ? std::string_view() : lines[0], &a.notASchedule)) return a;
  LoggedKeys logged(log);
  WeekCodes weekCodes;
  logbook::LogRecord entry = logbook::BlankRecord();  // the key of a line's entry, made anew
  a.rows.reserve(lines.size());
  std::vector<RowKey> keys;  // made with the rows, while their bytes are at hand
  keys.reserve(lines.size());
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
    std::optional<sys_days> day;  // the day the run asked about starts on
    int minutesAhead = 0;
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
      minutesAhead = ahead->minutes;
      day = ahead->date;
    }
    // Made in place: a row is large.
    keys.push_back({f.when == SkedFilter::kStarting ? minutesAhead : 0, b.khzValue, t.start,
                    uint32_t(a.rows.size())});
    SkedRow& row = a.rows.emplace_back(
        SkedRow{SkedColumns(lines[n].data(), b.columns), b.khzValue, t.start, minutesAhead, false});
    if (!logged.empty() && regular) {
      TextChanges ignored;
      logbook::SetField(entry.time, b.start);
      SetEntryStation(entry, b, rules, &ignored);
      const auto inLog = [&](int16_t code) {
        entry.day = code;
        return logged.holds(EntryKey(entry));
      };
      if (day) {
        row.marked = inLog(DayCodeCovering(t.week, ScheduleWeekday(*day)));
      } else {
        const std::vector<int16_t>& codes = weekCodes.of(t.week);
        row.marked = std::all_of(codes.begin(), codes.end(), inLog);
      }
    }
  }
  SortRows(a.rows, keys);
  return a;
}

}  // namespace ops
