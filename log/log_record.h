// One log entry exactly as it lies in memory, in the record store and in
// ORLX.LOG (66 bytes, little-endian), the day names and the one-line form.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace logbook {

#pragma pack(push, 1)
struct LogRecord {
  int16_t day;           // day code 0..10
  char time[4];          // "hhmm" UTC as typed, or blanks
  char station[30];      // "Location - Station" text
  char frequencies[30];  // kHz, free text
};
#pragma pack(pop)

static_assert(sizeof(LogRecord) == 66, "a log record is 66 bytes on disk");
static_assert(offsetof(LogRecord, time) == 2 && offsetof(LogRecord, station) == 6 &&
              offsetof(LogRecord, frequencies) == 36);
static_assert(std::endian::native == std::endian::little, "records are stored little-endian");

constexpr int kRecordSize = sizeof(LogRecord);
constexpr int kEntryLineWidth = 76;

// Day codes.
constexpr int16_t kNoDay = 0, kSunday = 1, kSaturday = 7, kWeekdays = 8, kWeekends = 9, kDaily = 10;

// Entry 0 is empty; entries 1..10 are filled at start-up.
using DayNames = std::array<std::string, 11>;
// Sets entry 0 empty and 1..10 to Sunday..Saturday, Weekdays, Weekends,
// Daily.
void FillDayNames(DayNames& names);
// The name of a day code; codes outside 0..10 have none (empty text).
const std::string& DayName(const DayNames& names, int day);

// A blanked record: day 0 and every text field blank.
LogRecord BlankRecord();

// Fixed-width text fields: a shorter text is padded with blanks, a longer
// one is cut.
template <size_t N>
void SetField(char (&field)[N], std::string_view text) {
  for (size_t i = 0; i < N; ++i) field[i] = i < text.size() ? text[i] : ' ';
}
template <size_t N>
std::string FieldText(const char (&field)[N]) {
  return std::string(field, N);
}

// The 76-character one-line form: day name in 9 columns, time, station and
// frequencies, each separated by one blank.
std::string EntryLine(const LogRecord& r, const DayNames& names);

}  // namespace logbook
