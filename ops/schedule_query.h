// Asking the published schedule instead of the log: which broadcasts of a
// schedule (the file --import reads, parsed by its parser and day rules)
// are on the air at an instant, which start within the next minutes, and
// which pass the import's filters, one row per line of the schedule, with
// a mark where the log already holds the broadcast.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "log/log_record.h"
#include "ops/schedule_import.h"

namespace ops {

// Whether the day is in the season, both ends included.
bool InSeason(const Season& s, SeasonDay day);

// When a broadcast is on the air, from its line: minutes since midnight UTC,
// end up to 1440 (2400). An end not after the start (2330-0030) runs past
// midnight into the next morning, which belongs to the day it started on;
// 0000-2400 is all day.
struct AirTimes {
  int start = 0, end = 0;
  WeekSet week = 0;  // bit 0 Monday ... bit 6 Sunday
  Season season;
};

// An instant of the UTC clock, to the minute.
struct SkedInstant {
  std::chrono::sys_days date;
  int minute = 0;  // 0 .. 1439
};

// The weekday of a date as the schedule counts it: 0 Monday ... 6 Sunday.
int ScheduleWeekday(std::chrono::sys_days date);
// The date's month * 100 + day.
SeasonDay SeasonDayOf(std::chrono::sys_days date);

// On the air at `at`: start <= minute < end on a day of its week whose
// date is in its season; past midnight, from the start to 2400 on such a
// day, and from 0000 to the end on the day after one. The date of the day
// the run at `at` started on (at.date, or the day before in the morning
// part), or nothing when not on the air.
std::optional<std::chrono::sys_days> OnAirAt(const AirTimes& t, const SkedInstant& at);

// A start within `window` minutes from `at` (1 to 1440): at the minute of
// `at` or later, today or tomorrow, on a day of its week in its season.
struct StartAhead {
  int minutes = 0;  // from `at` to the start: 0 .. window - 1
  std::chrono::sys_days date;
};
std::optional<StartAhead> StartWithin(const AirTimes& t, const SkedInstant& at, int window);

// The first start of the broadcast at `from` or later and before `from`
// plus `days` days: its start minute on a day of its week in its season;
// with onlyWeekday (0 Monday ... 6 Sunday) on that weekday only, -1 any.
// Nothing when it has none in that time (an empty week, out of season).
std::optional<SkedInstant> NextStartOf(const AirTimes& t, const SkedInstant& from, int days,
                                       int onlyWeekday);

// The times of a parsed line (b from ParseScheduleLine, so its time and
// season are valid); *regular is false, and the week empty, when its days
// name no fixed weekday (WeekSetOfDays).
void AirTimesOf(const Broadcast& b, AirTimes* t, bool* regular);

// The day code of the import's entry for the broadcast that covers
// `weekday` (0 Monday ... 6 Sunday): one of DayCodesOfSet(week), or
// logbook::kNoDay when the week does not hold that day.
int16_t DayCodeCovering(WeekSet week, int weekday);

// What a query of the schedule asks; an absent part takes every line.
struct SkedFilter {
  // The import's filters (languages, targets, station, kHz range): a kHz
  // N is the range N to N; ±1 kHz around a frequency is a range too.
  ImportFilter chosen;
  std::optional<std::string> find;  // FoldedText of code page 437 text
  enum When { kAny, kOnAir, kStarting };
  When when = kAny;
  SkedInstant at;  // kOnAir, kStarting: the instant
  int window = 0;  // kStarting: minutes, 1 .. 1440
};

// The columns of a line as views into the schedule, kept as places from
// the line's start: a quarter of the room of the views themselves, as a
// row is kept for every line of the schedule.
class SkedColumns {
 public:
  // The most bytes of a line: places in it are kept in 16 bits, so that a
  // row takes a cache line; a valid line has no more.
  static constexpr size_t kMostBytes = kMostLineBytes;
  static_assert(kMostBytes <= UINT16_MAX);
  SkedColumns() = default;
  // The columns of b, whose views are into line, of kMostBytes at most.
  SkedColumns(std::string_view line, const std::array<std::string_view, kScheduleColumns>& columns);
  std::string_view operator[](size_t column) const {
    return {line_ + at_[column], size_t(size_[column])};
  }
  static constexpr size_t size() { return kScheduleColumns; }
  // The whole line, every column in it.
  std::string_view line() const { return {line_, lineSize_}; }

 private:
  const char* line_ = "";
  uint16_t lineSize_ = 0;
  std::array<uint16_t, kScheduleColumns> at_{}, size_{};
};

// One line of the answer.
struct SkedRow {
  SkedColumns columns;  // views into the schedule
  bool marked = false;  // the log holds the broadcast
};
static_assert(sizeof(SkedRow) <= 64);

struct SkedAnswer {
  // The file is not a schedule: why (its first line does not name the
  // columns kHz;Time(UTC);Days;ITU;Station;Lng;Target). Nothing else is set.
  std::string notASchedule;
  std::vector<SkedRow> rows;
  std::vector<MalformedLine> malformed;
  int irregular = 0;  // left out of a kOnAir or kStarting query: no fixed weekday
};

// Whether the first line names the columns as a schedule does: at least the
// first seven, in order, each name compared in any case and with a ":width"
// after it dropped ("kHz:75"). False, with the reason, otherwise.
bool IsScheduleHeader(std::string_view firstLine, std::string* why);

// The lines of the schedule f takes, with the malformed ones (counted and
// never guessed: a line ParseScheduleLine refuses, as the import skips
// it). kAny takes every line, irregular days too;
// kOnAir and kStarting leave those out. A row is marked when `log` holds an entry the import makes
// of it: the day code covering the day the run started on (kOnAir, kStarting), or every day code of
// its week (kAny), with its start time and EntryStationText; a line of irregular days is never
// marked. Rows are ordered by kHz, then start time (kStarting: by minutes ahead, then kHz), then as
// in the file. `log` is the bytes of ORLX.LOG, read as the program loads them (a partial last
// record with blanks for what it lacks); empty: no log. The rows' views are into `schedule`.
SkedAnswer QuerySchedule(std::string_view schedule, const SkedFilter& f, std::string_view log);

// The first instant at `from` or later, within `days` days, at which a
// line starts that f's filters take (f.when and f.at are not looked at),
// by NextStartOf with onlyWeekday; lines of irregular days and malformed
// lines are left out. Nothing when no line starts in that time, and when
// the text is not a schedule (QuerySchedule says why).
std::optional<SkedInstant> NextSkedStart(std::string_view schedule, const SkedFilter& f, int days,
                                         int onlyWeekday);

}  // namespace ops
