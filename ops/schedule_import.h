// Filling the log from a public broadcast schedule: ';'-separated text in
// UTF-8 or Latin-1 (ReadSchedule decides which), one broadcast a line (kHz; hhmm-hhmm; days; ITU
// country; station; languages; target area; remarks; ...), an optional first line naming the
// columns. A broadcast becomes one entry for each day code its days need;
// broadcasts of one station, start time and day code share one entry with
// their frequencies listed, those past its 30 characters in further
// entries; entries the log already has, and those past the room the run
// has, are left out.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "log/log_record.h"
#include "platform/charset.h"
#include "platform/disk.h"
#include "platform/file_error.h"

namespace ops {

// Weekdays as bits, counted as the schedule does: bit 0 Monday ... bit 6
// Sunday.
using WeekSet = uint8_t;
constexpr WeekSet kWholeWeek = 0x7F;

// The weekdays a Days column names: blank for every day; two-letter names
// alone, as ranges that may wrap around the week, in lists or run
// together (Su, Mo-Fr, We-Mo, Tu,Fr, SaSu); digit lists, 1 Monday ... 7
// Sunday (135). False for every other form (irr, alt, 1.Sa, 12Apr, ...):
// it names no fixed weekly day.
bool WeekSetOfDays(std::string_view days, WeekSet* set);

// The fewest day codes that cover a set: Daily for the whole week;
// otherwise Weekdays when Monday to Friday are all in it, Weekends when
// Saturday and Sunday are, then each remaining day, Monday first.
std::vector<int16_t> DayCodesOfSet(WeekSet set);

// What taking text into the code page changed.
struct TextChanges {
  int nearest = 0;   // characters the code page lacks, stored as their nearest form
  int replaced = 0;  // characters without one (control characters among them), stored as '?'
};

// Schedule text (UTF-8) in code page 437: a character the code page holds
// as its code; one it lacks as its nearest form (Á "A", ø "o", Þ "TH", ©
// "(C)", ł "l"; see platform::Transliterator), which may be longer, counted
// in changes->nearest; one without a form, and each byte that is no
// UTF-8, as '?', counted in changes->replaced. The text is not cut.
std::string Cp437OfScheduleText(std::string_view utf8, TextChanges* changes);

// A kHz value as the schedule writes it: digits with an optional decimal
// part (5910, 16.3).
bool ParseKhz(std::string_view text, double* value);

// The columns of a schedule line, in their order.
enum ScheduleColumn {
  kColumnKhz,
  kColumnTime,
  kColumnDays,
  kColumnItu,
  kColumnStation,
  kColumnLanguages,
  kColumnTarget,
  kColumnRemarks,
  kColumnPersistence,
  kColumnStart,
  kColumnStop,
  kScheduleColumns
};

// A season date as month * 100 + day (0301 is 1 March); 0 for no limit.
using SeasonDay = int;

// A Start or Stop column, written ddmm (0103 is 1 March, 3110 31 October):
// empty, or a bracketed [mmyy] note alone ("[0923]"), gives 0, no limit; a
// note after the date ("3108[0622]") is dropped. False for anything else,
// and for a day the month does not have (3102); 2902 is taken.
bool ParseSeasonDay(std::string_view ddmm, SeasonDay* day);

// The days of the year a broadcast runs on: from start to stop, both
// included; a start later in the year than its stop runs across the new
// year (0111 to 2802 is November to February). A missing start (0) is no
// limit before, a missing stop none after.
struct Season {
  SeasonDay start = 0, stop = 0;
};

// The most bytes of a schedule line: a longer one is malformed.
constexpr size_t kMostLineBytes = UINT16_MAX;

// One line of the schedule, its fields trimmed of blanks.
struct Broadcast {
  std::string khz;  // as written: 5910, 16.3
  double khzValue = 0;
  std::string start;  // hhmm
  std::string days, itu, station;
  std::vector<std::string> languages;  // the Lng column split at commas
  std::string target;
  Season season;  // the Start and Stop columns
  // Every column as written, trimmed of blanks: views into the line given
  // to ParseScheduleLine, valid while its text is; empty for a column past
  // the line's last field. Fields past the last column are not kept.
  std::array<std::string_view, kScheduleColumns> columns;
};

// The one rule of a valid line, for the import and the schedule's query
// alike: false, with the reason, for a malformed line: over kMostLineBytes,
// fewer than seven fields, a kHz that is not a number or is longer than
// the 30 characters of an entry's frequencies, a time that is not
// hhmm-hhmm (start 0000 to 2359, end up to 2400), no station, or a Start
// or Stop column that is no date (ParseSeasonDay). Nothing in a malformed
// line is guessed. On false, b is partly filled.
bool ParseScheduleLine(std::string_view line, Broadcast* b, std::string* why);

// The station of the broadcast's entries: "ITU - Station" ("Station" alone
// without an ITU code) in code page 437 (as Cp437OfScheduleText), cut to the
// 30 characters of the field; only the changes to the characters kept
// count in *changes. rules is opened at the first character that needs a
// nearest form; one set serves many calls.
std::string EntryStationText(const Broadcast& b, std::optional<platform::Transliterator>& rules,
                             TextChanges* changes);
// The same text in r's station field, padded with blanks, and no string
// made for it.
void SetEntryStation(logbook::LogRecord& r, const Broadcast& b,
                     std::optional<platform::Transliterator>& rules, TextChanges* changes);

// What makes an entry the same one to the import: its day code, time and
// station fields as stored (the record's bytes before the frequencies), so
// that two keys are equal exactly when those fields are byte for byte. A
// view into r, valid while r is.
std::string_view EntryKey(const logbook::LogRecord& r);

// What to take from the schedule; an empty part takes everything. Codes
// and the station text compare with capitals and small letters of Latin-1
// alike (platform::Latin1Small).
struct ImportFilter {
  std::vector<std::string> languages;  // any one of the broadcast's
  std::vector<std::string> targets;
  std::string station;  // UTF-8, as the schedule's text: a part of the station name
  bool khzRange = false;
  double lowKhz = 0, highKhz = 0;  // inclusive
};
// Whether f takes b: b matches every part of f that is not empty.
bool Chosen(const Broadcast& b, const ImportFilter& f);

struct ImportCounts {
  int linesRead = 0;   // lines of broadcasts (not the column names, not blank lines)
  int malformed = 0;   // skipped as malformed
  int notChosen = 0;   // left out by the filters
  int irregular = 0;   // skipped: their days name no fixed weekly day
  int broadcasts = 0;  // taken
  int dayEntries = 0;  // broadcasts times their day codes
  int merged = 0;      // of those, joined to an entry of an earlier line
  int further = 0;     // entries for the kHz past an entry's 30 characters
  int entries = 0;     // entries built: dayEntries - merged + further
  int inLog = 0;       // of those, already in the log (see PlanImport)
  int leftOut = 0;     // of those, past the room of the run
  int added = 0;       // the rest, to be added
  // In the entries to be added:
  int nearestChars = 0;   // characters the code page lacks, stored as their nearest form
  int replacedChars = 0;  // characters without a nearest form, stored as '?'
};

struct MalformedLine {
  int line;  // 1-based, the column names' line included
  std::string why;
};

struct ImportPlan {
  std::vector<logbook::LogRecord> entries;  // to add, in the schedule's order
  ImportCounts counts;
  std::vector<MalformedLine> malformed;
};

// Everything an import adds to a log that holds `existing` and has room
// for `room` more entries. The entry of a day, time and station lists its
// kHz in ascending order as far as its 30 characters go; the rest go into
// further entries of the same day, time and station right after it, each
// as full as the field allows (FrequencyFields). Of such a group the log
// may hold none (all are added), exactly its first entries, byte for byte
// (the rest are added), or entries of that day, time and station in any
// other form (none is added). Entries past the room are left out, the
// first of them cutting a group where it stands. No file is touched.
ImportPlan PlanImport(std::string_view schedule, const ImportFilter& f,
                      std::span<const logbook::LogRecord> existing, int32_t room);

// The records of log file bytes, as the program reads them.
std::vector<logbook::LogRecord> RecordsOfLog(std::string_view bytes);

// The most a schedule may hold: a longer one is refused unread.
constexpr size_t kMaxScheduleBytes = size_t(64) << 20;

// A schedule as read from its file, for --import and --sked alike.
struct ScheduleText {
  std::string text;  // in UTF-8, as platform::TextAsUtf8 reads the file
  platform::TextEncoding encoding = platform::TextEncoding::kAscii;  // how it was read
  // It could not be read: why, and what the name leads to when that is no
  // file to read ("a folder, not a regular file"). text is then empty.
  platform::DosError error = platform::DosError::kNone;
  std::string notAFile;
  // It is over kMaxScheduleBytes, unread: its length, or -1 when it has
  // none (a pipe). text is then empty.
  bool tooLarge = false;
  int64_t bytes = -1;
};

// Reads the schedule at path (platform::kStandardInputName: standard
// input) whole, as platform::ReadFileAtMost reads a file of at most
// kMaxScheduleBytes (a FIFO waits for its writer; a folder or a device is
// refused at once), its encoding decided once for the whole file. Takes no
// lock and touches no other file, so that it may wait.
ScheduleText ReadSchedule(platform::Disk& disk, const std::string& path);

// How messages name the schedule at path: "standard input" for
// platform::kStandardInputName, else the path as given, shown visibly.
std::string ScheduleName(const std::string& path);

struct ImportResult {
  ImportPlan plan;
  int32_t oldCount = 0;  // entries of the log before the import
  // A failure: what was being done ("read", "write") to which file. The
  // log is then as it was.
  platform::DosError error = platform::DosError::kNone;
  std::string doing, file;
  // The log is plainly not one: why (logbook::NotALogReason); nothing was
  // planned or written.
  std::string notALog;
};

// The import of a schedule already read (schedule.text; one that failed
// or is too large is not passed here), on a disk: reads the log (a log
// that is plainly not one, logbook::LogShape, is refused before anything
// is planned), plans for a run of maxRecords, and unless dryRun writes the
// log anew with the entries added (nothing is written when there is
// nothing to add). The caller holds the run lock.
ImportResult ImportSchedule(platform::Disk& disk, const ScheduleText& schedule,
                            const std::string& logPath, const ImportFilter& f, int32_t maxRecords,
                            bool dryRun);

}  // namespace ops
