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

// Day codes as bits: 1 << code, for the codes of 1 to 15.
using DayCodeSet = uint16_t;

DayCodeSet DayCodeBit(int16_t code) {
  return code >= 1 && code <= 15 ? DayCodeSet(1u << code) : 0;
}

// The bytes of a record's EntryKey after its day: its start time and
// station text.
std::string_view TimeAndStation(const logbook::LogRecord& r) {
  return EntryKey(r).substr(offsetof(logbook::LogRecord, time));
}

// For each start time and station text of the log's records, the day codes
// of the records that have them, read from the log's bytes: an
// open-addressed table that holds each key with its codes, so that a
// lookup reads one place in memory. A partial last record counts as the
// program loads it (PartialLastRecord).
class LoggedDays {
 public:
  explicit LoggedDays(std::string_view bytes) {
    const size_t whole = bytes.size() / kRecord;
    const std::optional<logbook::LogRecord> last =
        logbook::PartialLastRecord(bytes.substr(whole * kRecord), int64_t(bytes.size()));
    const size_t count = whole + (last ? 1 : 0);
    if (count == 0) return;
    size_t size = 16;
    while (size < count + count / 2) size <<= 1;
    slots_.assign(size, Slot{});
    mask_ = size - 1;
    for (size_t n = 0; n < whole; ++n) {
      const std::string_view record = bytes.substr(n * kRecord, kRecord);
      int16_t day;
      std::memcpy(&day, record.data(), sizeof day);
      add(record.substr(kKeyAt, kKeySize), day);
    }
    if (last) add(TimeAndStation(*last), last->day);
  }
  bool empty() const { return slots_.empty(); }
  // The day codes of the records whose TimeAndStation is key, byte for
  // byte; none when no record has it.
  DayCodeSet daysOf(std::string_view key) const {
    return slots_.empty() ? 0 : slots_[slotOf(key)].days;
  }

 private:
  static constexpr size_t kRecord = sizeof(logbook::LogRecord);
  static constexpr size_t kKeyAt = offsetof(logbook::LogRecord, time);
  static constexpr size_t kKeySize = offsetof(logbook::LogRecord, frequencies) - kKeyAt;
  // A key and the day codes of its records (none for a day that is no
  // code); `used` tells a taken slot.
  struct Slot {
    char key[kKeySize];
    DayCodeSet days = 0;
    bool used = false;
  };
  // The key's 34 bytes as four words and the rest, each multiplied on its
  // own so that the products are made side by side, then mixed.
  static size_t HashOf(std::string_view key) {
    static_assert(kKeySize == 34);
    uint64_t w[4];
    uint16_t rest;
    std::memcpy(w, key.data(), sizeof w);
    std::memcpy(&rest, key.data() + sizeof w, sizeof rest);
    uint64_t h = w[0] * 0x9E3779B97F4A7C15ull ^ w[1] * 0xC2B2AE3D27D4EB4Full ^
                 w[2] * 0x165667B19E3779F9ull ^ w[3] * 0xD6E8FEB86659FD93ull ^
                 rest * 0xFF51AFD7ED558CCDull;
    h ^= h >> 32;
    h *= 0xC4CEB9FE1A85EC53ull;
    return size_t(h ^ (h >> 29));
  }
  // The slot that holds the key, or the free one where it goes.
  size_t slotOf(std::string_view key) const {
    size_t at = HashOf(key) & mask_;
    while (slots_[at].used && std::memcmp(slots_[at].key, key.data(), kKeySize) != 0)
      at = (at + 1) & mask_;
    return at;
  }
  void add(std::string_view key, int16_t day) {
    Slot& s = slots_[slotOf(key)];
    if (!s.used) {
      std::memcpy(s.key, key.data(), kKeySize);
      s.used = true;
    }
    s.days |= DayCodeBit(day);
  }
  std::vector<Slot> slots_;
  size_t mask_ = 0;
};

// The start time and EntryStationText of the entries the import makes of
// a line, in a record kept from line to line. The station is made anew
// only when it changes, as a schedule ordered by frequency names one
// station for many lines in a row.
class LineEntry {
 public:
  // b as ParseScheduleLine gave it, its columns' views into a schedule
  // that outlives this.
  void setLine(const Broadcast& b) {
    logbook::SetField(entry_.time, b.start);
    const std::string_view itu = b.columns[kColumnItu], station = b.columns[kColumnStation];
    if (station == station_ && itu == itu_) return;
    TextChanges ignored;
    SetEntryStation(entry_, b, rules_, &ignored);
    itu_ = itu;
    station_ = station;
  }
  std::string_view timeAndStation() const { return TimeAndStation(entry_); }

 private:
  logbook::LogRecord entry_ = logbook::BlankRecord();
  // The columns the station text in entry_ was made of; a line always has
  // a station.
  std::string_view itu_, station_;
  std::optional<platform::Transliterator> rules_;
};

// DayCodesOfSet of each week a query meets as bits, made once.
class WeekCodes {
 public:
  DayCodeSet of(WeekSet week) {
    const size_t n = week & kWholeWeek;
    if (!made_[n]) {
      for (const int16_t code : DayCodesOfSet(WeekSet(n))) codes_[n] |= DayCodeBit(code);
      made_[n] = true;
    }
    return codes_[n];
  }

 private:
  std::array<DayCodeSet, kWholeWeek + 1> codes_{};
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

// Sorts keys that mostly come in order, as a schedule is published by
// frequency with a few lines out of place: an insertion sort, which costs
// a move for each place a key goes back, while the moves stay under a few
// for each key; past that, std::sort, whatever the order.
void SortMostlyInOrder(std::vector<RowKey>& keys) {
  const size_t budget = 8 * keys.size();
  size_t moves = 0;
  for (size_t i = 1; i < keys.size(); ++i) {
    const RowKey key = keys[i];
    size_t at = i;
    for (; at > 0 && key < keys[at - 1]; --at) keys[at] = keys[at - 1];
    keys[at] = key;
    moves += i - at;
    if (moves > budget) {
      std::sort(keys.begin(), keys.end());
      return;
    }
  }
}

// The rows in the order of their keys (keys[n] made for rows[n] as it was
// added): the keys are sorted, and the rows moved into that order in
// place, cycle by cycle, so that no second copy of them is made.
void SortRows(std::vector<SkedRow>& rows, std::vector<RowKey>& keys) {
  SortMostlyInOrder(keys);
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

// Whether the filters of f other than the time take the line: the
// import's, and --find on "ITU - Station".
bool TakesLine(const Broadcast& b, const SkedFilter& f) {
  if (!Chosen(b, f.chosen)) return false;
  if (!f.find) return true;
  TextChanges ignored;
  const std::string station = b.itu.empty() ? b.station : b.itu + " - " + b.station;
  return FoldedText(Cp437OfScheduleText(station, &ignored)).find(*f.find) != std::string::npos;
}

}  // namespace

SkedColumns::SkedColumns(std::string_view line,
                         const std::array<std::string_view, kScheduleColumns>& columns)
    : line_(line.data()), lineSize_(uint16_t(line.size())) {
  for (size_t i = 0; i < kScheduleColumns; ++i) {
    // A column past the line's last field is empty: it stands at the start.
    at_[i] = columns[i].empty() ? 0 : uint16_t(columns[i].data() - line.data());
    size_[i] = uint16_t(columns[i].size());
  }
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

std::optional<SkedInstant> NextStartOf(const AirTimes& t, const SkedInstant& from, int days,
                                       int onlyWeekday) {
  for (int d = t.start >= from.minute ? 0 : 1; d < days || (d == days && t.start < from.minute);
       ++d) {
    const sys_days date = from.date + std::chrono::days(d);
    if (onlyWeekday >= 0 && ScheduleWeekday(date) != onlyWeekday) continue;
    if (RunsOn(t, date)) return SkedInstant{date, t.start};
  }
  return std::nullopt;
}

void AirTimesOf(const Broadcast& b, AirTimes* t, bool* regular) {
  const std::string_view time = b.columns[kColumnTime];
  t->start = MinutesOf(time.substr(0, 4));
  t->end = MinutesOf(time.substr(5, 4));
  t->season = b.season;
  *regular = WeekSetOfDays(b.days, &t->week);
  if (!*regular) t->week = 0;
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
  const LoggedDays logged(log);
  WeekCodes weekCodes;
  LineEntry entry;
  a.rows.reserve(lines.size());
  std::vector<RowKey> keys;  // made with the rows, while their bytes are at hand
  keys.reserve(lines.size());
  Broadcast b;
  std::string why;
  for (size_t n = 1; n < lines.size(); ++n) {
    if (Trimmed(lines[n]).empty()) continue;
    if (!ParseScheduleLine(lines[n], &b, &why)) {
      a.malformed.push_back({int(n + 1), why});
      continue;
    }
    AirTimes t;
    bool regular = false;
    AirTimesOf(b, &t, &regular);
    if (!TakesLine(b, f)) continue;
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
    keys.push_back({f.when == SkedFilter::kStarting ? minutesAhead : 0, b.khzValue, t.start,
                    uint32_t(a.rows.size())});
    SkedRow& row = a.rows.emplace_back(SkedRow{SkedColumns(lines[n], b.columns), false});
    if (!logged.empty() && regular) {
      entry.setLine(b);
      const DayCodeSet held = logged.daysOf(entry.timeAndStation());
      const DayCodeSet wanted =
          day ? DayCodeBit(DayCodeCovering(t.week, ScheduleWeekday(*day))) : weekCodes.of(t.week);
      row.marked = wanted != 0 && (wanted & ~held) == 0;
    }
  }
  SortRows(a.rows, keys);
  return a;
}

std::optional<SkedInstant> NextSkedStart(std::string_view schedule, const SkedFilter& f, int days,
                                         int onlyWeekday) {
  const std::vector<std::string_view> lines = platform::SplitLines(schedule);
  std::string why;
  if (lines.empty() || !IsScheduleHeader(lines[0], &why)) return std::nullopt;
  std::optional<SkedInstant> first;
  Broadcast b;
  for (size_t n = 1; n < lines.size(); ++n) {
    if (Trimmed(lines[n]).empty() || !ParseScheduleLine(lines[n], &b, &why)) continue;
    AirTimes t;
    bool regular = false;
    AirTimesOf(b, &t, &regular);
    if (!regular || !TakesLine(b, f)) continue;
    const std::optional<SkedInstant> start = NextStartOf(t, f.at, days, onlyWeekday);
    if (start &&
        (!first || std::pair(start->date, start->minute) < std::pair(first->date, first->minute)))
      first = start;
  }
  return first;
}

}  // namespace ops
