#include "ops/schedule_import.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "log/log_file.h"
#include "log/log_rewrite.h"
#include "log/log_shape.h"
#include "ops/frequencies.h"
#include "platform/charset.h"
#include "platform/cp437.h"
#include "platform/limited_read.h"
#include "platform/text_parts.h"
#include "platform/whole_file.h"

namespace ops {

namespace {

constexpr std::string_view kDayNames[7] = {"Mo", "Tu", "We", "Th", "Fr", "Sa", "Su"};
// Bits 0 to 4 and bits 5 to 6 of a WeekSet; together they make kWholeWeek.
constexpr WeekSet kMondayToFriday = 0x1F, kSaturdaySunday = 0x60;
constexpr size_t kFields = 7;  // kHz to target area
// Bounds both the station text and the frequency list. SetEntryStation copies up to this many
// bytes straight into the record, so it must not exceed the size of the station field.
constexpr size_t kTextWidth = 30;

// The day (0 Monday .. 6 Sunday) named at `at`, or -1.
int DayAt(std::string_view s, size_t at) {
  // Keeps substr within the text: in "Mo-" the name after the dash would start at 3, and 3 + 2 > 3
  // gives -1.
  if (at + 2 > s.size()) return -1;
  for (int d = 0; d < 7; ++d)
    if (s.substr(at, 2) == kDayNames[d]) return d;
  return -1;
}

// Monday to Saturday are codes 2 to 7; Sunday has a constant of its own and does not follow the
// sum.
int16_t DayCodeOfWeekday(int d) {
  return d == 6 ? logbook::kSunday : int16_t(d + 2);
}

using platform::Split;
using platform::SplitLines;

// A schedule field without the spaces and tabs around it.
std::string_view Trimmed(std::string_view s) {
  return platform::TrimBlanks(s, " \t");
}

// Empty text is refused, which is what makes ParseKhz reject "5." and ".5".
bool AllDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Reads two characters unchecked: the caller must have made sure that they are there and are
// digits.
int TwoDigits(std::string_view s) {
  return (s[0] - '0') * 10 + (s[1] - '0');
}

// hhmm, up to 2359; an end time may also be 2400.
bool IsTime(std::string_view s, bool end) {
  if (s.size() != 4 || !AllDigits(s)) return false;
  const int h = TwoDigits(s), m = TwoDigits(s.substr(2));
  // 2400 passes as an end time; 2401 fails on m == 0, and 2400 as a start fails on h <= 23.
  return m <= 59 && (h <= 23 || (end && h == 24 && m == 0));
}

// Capitals and small letters of ASCII alike.
unsigned char Folded(unsigned char c) {
  return (unsigned char)platform::Latin1Small(c < 0x80 ? c : 0);
}

bool IsAscii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return uint8_t(c) < 0x80; });
}

// UTF-8 text with each capital of Latin-1 made small (Latin1Small); a
// byte that is no UTF-8 stays as it is.
std::string SmallLetters(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t at = 0; at < utf8.size();) {
    const platform::Utf8Char c = platform::DecodeUtf8Char(utf8.substr(at));
    if (c.kind != platform::Utf8Char::kChar) {
      out += utf8[at++];
      continue;
    }
    platform::AppendUtf8(out, platform::Latin1Small(c.ch));
    at += c.length;
  }
  return out;
}

// Capitals and small letters of Latin-1 alike, byte by byte where both
// sides are ASCII, as codes and most names are.
bool SameFolded(std::string_view a, std::string_view b) {
  if (!IsAscii(a) || !IsAscii(b)) return SmallLetters(a) == SmallLetters(b);
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return Folded(x) == Folded(y); });
}

bool HoldsFolded(std::string_view text, std::string_view part) {
  if (!IsAscii(text) || !IsAscii(part))
    return SmallLetters(text).find(SmallLetters(part)) != std::string::npos;
  return std::search(text.begin(), text.end(), part.begin(), part.end(),
                     [](char x, char y) { return Folded(x) == Folded(y); }) != text.end();
}

bool AnyCode(const std::vector<std::string>& codes, std::string_view code) {
  return std::any_of(codes.begin(), codes.end(),
                     [&](const std::string& c) { return SameFolded(c, code); });
}

// An entry being built: its record but for the frequencies.
struct Building {
  logbook::LogRecord record;
  // Counted for the line that opened the entry. Lines merged into it add nothing, since the
  // station text is stored once.
  TextChanges changes;
  std::vector<Frequency> frequencies;  // ascending, each value once
};

void AddFrequency(Building& e, const Broadcast& b) {
  auto at = std::lower_bound(e.frequencies.begin(), e.frequencies.end(), b.khzValue,
                             [](const Frequency& f, double v) { return f.khz < v; });
  if (at != e.frequencies.end() && at->khz == b.khzValue) return;
  e.frequencies.insert(at, Frequency{b.khz, b.khzValue});
}

// The whole bytes of a record.
std::string_view BytesOf(const logbook::LogRecord& r) {
  return std::string_view(reinterpret_cast<const char*>(&r), sizeof r);
}

// The entries of one day, time and station the log holds: each distinct
// record, byte for byte.
using LoggedEntries = std::unordered_map<std::string, std::unordered_set<std::string>>;

LoggedEntries LoggedEntriesOf(std::span<const logbook::LogRecord> existing) {
  LoggedEntries logged;
  for (const logbook::LogRecord& r : existing)
    logged[std::string(EntryKey(r))].insert(std::string(BytesOf(r)));
  return logged;
}

// How many of an import's entries of one day, time and station (group,
// the first entry first) the log holds already: none when it has no entry
// of them; the first k when its entries of them are exactly those k, byte
// for byte (as an import that cut the frequencies at one entry, or that
// ran out of room, left them), so that the rest are added; all of them
// when it has them in any other form (typed, edited, from another
// schedule), which the import leaves as they are.
size_t HeldOfGroup(const LoggedEntries& logged, std::span<const logbook::LogRecord> group) {
  const auto found = logged.find(std::string(EntryKey(group.front())));
  if (found == logged.end()) return 0;
  const std::unordered_set<std::string>& held = found->second;
  size_t k = 0;
  while (k < group.size() && held.count(std::string(BytesOf(group[k])))) ++k;
  return held.size() == k ? k : group.size();
}

// The UTF-8 character at the start of text in the code page, its change
// counted, and the bytes it took; a byte that is no UTF-8 is one without a
// form. The rules are opened at the first character that needs them.
std::string CodePageForm(std::string_view text, size_t* length,
                         std::optional<platform::Transliterator>& rules, TextChanges* changes) {
  const platform::Utf8Char c = platform::DecodeUtf8Char(text);
  const bool valid = c.kind == platform::Utf8Char::kChar;
  *length = valid ? c.length : 1;
  uint8_t code;
  if (valid && platform::UnicodeToCp437(c.ch, &code)) return std::string(1, char(code));
  if (valid && !rules) rules.emplace();
  std::string form = valid ? rules->cp437Of(c.ch) : std::string();
  if (form.empty()) {
    ++changes->replaced;
    return "?";
  }
  ++changes->nearest;
  return form;
}

// False, with the reason: a Start or Stop column that is no date.
bool NotADate(const char* name, std::string_view column, std::string* why) {
  *why = std::string("the ") + name + " date \"" + std::string(column) + "\" is not ddmm";
  return false;
}

// Compares three characters, so a suffix after the name does not matter. A broadcast line cannot
// be taken for it, as its kHz must begin with a digit.
bool IsColumnNames(std::string_view line) {
  return line.size() >= 3 && SameFolded(line.substr(0, 3), "kHz");
}

}  // namespace

std::string_view EntryKey(const logbook::LogRecord& r) {
  // Ends where the frequencies begin, so an entry still without them matches a logged one that has
  // them.
  return std::string_view(reinterpret_cast<const char*>(&r),
                          offsetof(logbook::LogRecord, frequencies));
}

namespace {

// The bytes of the entry's station text, kTextWidth at most, put in runs:
// "ITU - Station" read in its three parts, so that nothing is joined.
template <class Put>
void PutEntryStation(const Broadcast& b, std::optional<platform::Transliterator>& rules,
                     TextChanges* changes, Put put) {
  const std::string_view parts[] = {b.itu, b.itu.empty() ? "" : " - ", b.station};
  size_t width = 0;
  // Printable ASCII is the same in the code page: most stations are put as
  // they are, cut to the width; the others run by run.
  if (platform::IsPrintableAscii(b.itu) && platform::IsPrintableAscii(b.station)) {
    for (const std::string_view part : parts) {
      put(part.substr(0, kTextWidth - width));
      width += std::min(part.size(), kTextWidth - width);
    }
    return;
  }
  for (const std::string_view part : parts) {
    for (size_t i = 0; i < part.size() && width < kTextWidth;) {
      const size_t end = i + platform::PrintableAsciiRun(
                                 part.substr(i, std::min(part.size() - i, kTextWidth - width)));
      if (end > i) {
        put(part.substr(i, end - i));
        width += end - i;
        i = end;
        continue;
      }
      // A form is counted whole, though its end may be cut.
      size_t length;
      const std::string form = CodePageForm(part.substr(i), &length, rules, changes);
      i += length;
      const size_t kept = std::min(form.size(), kTextWidth - width);
      put(std::string_view(form).substr(0, kept));
      width += kept;
    }
  }
}

}  // namespace

std::string EntryStationText(const Broadcast& b, std::optional<platform::Transliterator>& rules,
                             TextChanges* changes) {
  std::string cp437;
  PutEntryStation(b, rules, changes, [&cp437](std::string_view run) { cp437 += run; });
  return cp437;
}

void SetEntryStation(logbook::LogRecord& r, const Broadcast& b,
                     std::optional<platform::Transliterator>& rules, TextChanges* changes) {
  size_t at = 0;
  PutEntryStation(b, rules, changes, [&](std::string_view run) {
    // Stays inside the field because PutEntryStation hands out kTextWidth bytes at most over all
    // its runs.
    std::memcpy(r.station + at, run.data(), run.size());
    at += run.size();
  });
  // Wipes what a longer, earlier station left behind, so a record can be used again for another
  // line.
  std::fill(r.station + at, r.station + sizeof r.station, ' ');
}

bool ParseKhz(std::string_view s, double* value) {
  const size_t dot = s.find('.');
  // Without a dot the length is npos and the whole text is tested. With two dots the second falls
  // into the decimal part and fails there. *value is untouched on false.
  if (!AllDigits(s.substr(0, dot))) return false;
  if (dot != std::string_view::npos && !AllDigits(s.substr(dot + 1))) return false;
  *value = std::strtod(std::string(s).c_str(), nullptr);
  return true;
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

// On false, *set may already hold the days read before the bad name, so callers must not use it.
bool WeekSetOfDays(std::string_view days, WeekSet* set) {
  *set = 0;
  if (days.empty()) {
    *set = kWholeWeek;
    return true;
  }
  if (std::all_of(days.begin(), days.end(), [](char c) { return c >= '1' && c <= '7'; })) {
    // "135" sets bits 0, 2 and 4, which is 0x15; a repeated digit changes nothing.
    for (char c : days) *set |= WeekSet(1u << (c - '1'));
    return true;
  }
  for (size_t at = 0; at < days.size();) {
    const int first = DayAt(days, at);
    if (first < 0) return false;
    at += 2;
    int last = first;
    if (at < days.size() && days[at] == '-') {
      last = DayAt(days, at + 1);
      if (last < 0) return false;
      // Skips the dash and the two letters of the second name.
      at += 3;
    }
    // Sa-Mo runs 5, 6, 0 and gives 0x61. The end is tested after the bit is set, so a single name,
    // where last equals first, still sets its day.
    for (int d = first;; d = (d + 1) % 7) {  // a range may wrap past Sunday
      *set |= WeekSet(1u << d);
      if (d == last) break;
    }
    // A comma separates the next name; names may also follow at once.
    if (at < days.size() && days[at] == ',' && ++at == days.size()) return false;
  }
  return true;
}

std::vector<int16_t> DayCodesOfSet(WeekSet set) {
  // Drops the bit that is no weekday. An empty set gives no codes at all.
  set &= kWholeWeek;
  if (set == kWholeWeek) return {logbook::kDaily};
  std::vector<int16_t> codes;
  if ((set & kMondayToFriday) == kMondayToFriday) {
    codes.push_back(logbook::kWeekdays);
    // Days covered by a group code are cleared so that the loop below does not list them again:
    // Mo-Sa is 0x3F, gives Weekdays, leaves 0x20 and adds Saturday's code 7.
    set &= WeekSet(~kMondayToFriday);
  }
  if ((set & kSaturdaySunday) == kSaturdaySunday) {
    codes.push_back(logbook::kWeekends);
    set &= WeekSet(~kSaturdaySunday);
  }
  for (int d = 0; d < 7; ++d)
    if (set & (1u << d)) codes.push_back(DayCodeOfWeekday(d));
  return codes;
}

std::string Cp437OfScheduleText(std::string_view utf8, TextChanges* changes) {
  std::string out;
  out.reserve(utf8.size());
  std::optional<platform::Transliterator> rules;
  for (size_t at = 0; at < utf8.size();) {
    const size_t run = platform::PrintableAsciiRun(utf8.substr(at));
    out.append(utf8.substr(at, run));
    at += run;
    if (at == utf8.size()) break;
    size_t length;
    out += CodePageForm(utf8.substr(at), &length, rules, changes);
    at += length;
  }
  return out;
}

bool ParseScheduleLine(std::string_view line, Broadcast* b, std::string* why) {
  if (line.size() > kMostLineBytes) {
    *why = "longer than " + std::to_string(kMostLineBytes) + " bytes";
    return false;
  }
  const std::vector<std::string_view> f = Split(line, ';');
  if (f.size() < kFields) {
    *why = std::to_string(f.size()) + " fields where 7 or more belong";
    return false;
  }
  const std::string_view khz = Trimmed(f[0]), time = Trimmed(f[1]);
  if (!ParseKhz(khz, &b->khzValue)) {
    *why = "the kHz \"" + std::string(khz) + "\" is not a number";
    return false;
  }
  if (khz.size() > kTextWidth) {
    *why = "the kHz \"" + std::string(khz) + "\" is longer than an entry's 30 characters";
    return false;
  }
  if (time.size() != 9 || time[4] != '-' || !IsTime(time.substr(0, 4), false) ||
      !IsTime(time.substr(5), true)) {
    *why = "the time \"" + std::string(time) + "\" is not hhmm-hhmm";
    return false;
  }
  b->station = Trimmed(f[4]);
  if (b->station.empty()) {
    *why = "no station";
    return false;
  }
  b->khz = khz;
  b->start = time.substr(0, 4);
  b->days = Trimmed(f[2]);
  b->itu = Trimmed(f[3]);
  b->languages.clear();
  for (std::string_view code : Split(Trimmed(f[5]), ','))
    if (!Trimmed(code).empty()) b->languages.emplace_back(Trimmed(code));
  b->target = Trimmed(f[6]);
  for (size_t i = 0; i < size_t(kScheduleColumns); ++i)
    b->columns[i] = i < f.size() ? Trimmed(f[i]) : std::string_view();
  if (!ParseSeasonDay(b->columns[kColumnStart], &b->season.start))
    return NotADate("Start", b->columns[kColumnStart], why);
  if (!ParseSeasonDay(b->columns[kColumnStop], &b->season.stop))
    return NotADate("Stop", b->columns[kColumnStop], why);
  return true;
}

bool Chosen(const Broadcast& b, const ImportFilter& f) {
  // A broadcast that names no language fails any language filter, as none of its codes can match.
  if (!f.languages.empty() &&
      std::none_of(b.languages.begin(), b.languages.end(),
                   [&](const std::string& l) { return AnyCode(f.languages, l); }))
    return false;
  if (!f.targets.empty() && !AnyCode(f.targets, b.target)) return false;
  // Looks in the station name alone, without the ITU code that the stored text puts before it.
  if (!f.station.empty() && !HoldsFolded(b.station, f.station)) return false;
  if (f.khzRange && (b.khzValue < f.lowKhz || b.khzValue > f.highKhz)) return false;
  return true;
}

std::vector<logbook::LogRecord> RecordsOfLog(std::string_view bytes) {
  const std::string whole = logbook::WholeRecordBytes(bytes);
  std::vector<logbook::LogRecord> records(whole.size() / logbook::kRecordSize);
  // An empty vector may have a null data(), which memcpy does not allow even for zero bytes. The
  // copy fits as long as kRecordSize is the size of a LogRecord.
  if (!whole.empty()) std::memcpy(records.data(), whole.data(), whole.size());
  return records;
}

ImportPlan PlanImport(std::string_view schedule, const ImportFilter& f,
                      std::span<const logbook::LogRecord> existing, int32_t room) {
  ImportPlan plan;
  ImportCounts& n = plan.counts;
  std::vector<Building> built;
  std::unordered_map<std::string, size_t> index;  // entry key -> built
  Broadcast b;
  std::string why;
  int lineNumber = 0;
  std::optional<platform::Transliterator> rules;  // opened at the first letter that needs them
  for (std::string_view line : SplitLines(schedule)) {
    ++lineNumber;
    if (Trimmed(line).empty() || (lineNumber == 1 && IsColumnNames(line))) continue;
    ++n.linesRead;
    if (!ParseScheduleLine(line, &b, &why)) {
      ++n.malformed;
      plan.malformed.push_back({lineNumber, why});
      continue;
    }
    if (!Chosen(b, f)) {
      ++n.notChosen;
      continue;
    }
    WeekSet week;
    if (!WeekSetOfDays(b.days, &week)) {
      ++n.irregular;
      continue;
    }
    ++n.broadcasts;
    TextChanges changes;
    const std::string station = EntryStationText(b, rules, &changes);
    for (int16_t day : DayCodesOfSet(week)) {
      ++n.dayEntries;
      Building e{logbook::BlankRecord(), changes, {}};
      e.record.day = day;
      logbook::SetField(e.record.time, b.start);
      logbook::SetField(e.record.station, station);
      auto [at, isNew] = index.try_emplace(std::string(EntryKey(e.record)), built.size());
      if (isNew) {
        built.push_back(std::move(e));
      } else {
        ++n.merged;
      }
      AddFrequency(built[at->second], b);
    }
  }
  // Each entry's frequencies as full as its field allows, the rest in
  // further entries of the same day, time and station that follow it.
  std::vector<logbook::LogRecord> group;
  const LoggedEntries logged = LoggedEntriesOf(existing);
  for (const Building& e : built) {
    group.clear();
    for (const std::string& field : FrequencyFields(e.frequencies, kTextWidth)) {
      logbook::LogRecord& r = group.emplace_back(e.record);
      logbook::SetField(r.frequencies, field);
    }
    n.further += int(group.size()) - 1;
    n.entries += int(group.size());
    const size_t held = HeldOfGroup(logged, group);
    n.inLog += int(held);
    for (size_t i = held; i < group.size(); ++i) {
      if (n.added >= room) {
        ++n.leftOut;
        continue;
      }
      ++n.added;
      n.nearestChars += e.changes.nearest;
      n.replacedChars += e.changes.replaced;
      plan.entries.push_back(group[i]);
    }
  }
  return plan;
}

ScheduleText ReadSchedule(platform::Disk& disk, const std::string& path) {
  ScheduleText s;
  std::string bytes;
  s.error = platform::ReadFileAtMost(disk, path, kMaxScheduleBytes, &bytes, &s.tooLarge, &s.bytes,
                                     &s.notAFile);
  if (s.error == platform::DosError::kNone && !s.tooLarge)
    s.text = platform::TextAsUtf8(bytes, &s.encoding);
  return s;
}

std::string ScheduleName(const std::string& path) {
  return path == platform::kStandardInputName ? "standard input" : platform::VisibleText(path);
}

ImportResult ImportSchedule(platform::Disk& disk, const ScheduleText& schedule,
                            const std::string& logPath, const ImportFilter& f, int32_t maxRecords,
                            bool dryRun) {
  using platform::DosError;
  ImportResult result;
  auto failed = [&](DosError e, const char* doing, const std::string& file) {
    result.error = e;
    result.doing = doing;
    result.file = file;
    return result;
  };
  std::string log;
  // A missing log is an empty one, as at start-up.
  if (DosError e = platform::ReadWholeFile(disk, logPath, &log);
      e != DosError::kNone && e != DosError::kFileNotFound)
    return failed(e, "read", logPath);
  logbook::LogShape shape;
  shape.add(log);
  if (shape.notALog()) {
    result.notALog = logbook::NotALogReason(shape);
    return result;
  }
  const std::vector<logbook::LogRecord> existing = RecordsOfLog(log);
  result.oldCount = int32_t(existing.size());
  result.plan = PlanImport(schedule.text, f, existing, std::max(0, maxRecords - result.oldCount));
  if (dryRun || result.plan.entries.empty()) return result;
  std::string failedFile;
  if (DosError e = logbook::AppendByRewrite(disk, logPath, log, result.plan.entries, &failedFile);
      e != DosError::kNone)
    return failed(e, "write", failedFile);
  return result;
}

}  // namespace ops
