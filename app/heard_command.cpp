/*
 * Lists the receptions kept in ORLX.RCV or adds one to it. Control goes from AsksHeard, which
 * tells whether the words are for these commands, through ParseHeardCommandLine, which turns them
 * into one action, to AnswerHeardCommandLine, which handles help, the version and mistakes, and
 * then RunHeard. List streams the file through a filter to out. Add gathers the frequency, the
 * time and the station, the last looked up in the log or a schedule when not given, and appends
 * only after each check has passed. Exit codes: 0 done, 1 nothing listed or no single station
 * found, 2 an error.
 */
#include "app/heard_command.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <set>
#include <string_view>
#include <tuple>

#include "app/command_line.h"
#include "log/log_file.h"
#include "log/log_shape.h"
#include "log/reception_file.h"
#include "ops/adif_export.h"
#include "ops/geo_path.h"
#include "ops/listener_place.h"
#include "ops/log_query.h"
#include "ops/schedule_import.h"
#include "ops/schedule_query.h"
#include "ops/site_list.h"
#include "platform/background_output.h"
#include "platform/file_error.h"
#include "platform/journal.h"
#include "platform/option_parser.h"
#include "platform/rig.h"
#include "platform/text_parts.h"
#include "screen/rig_status.h"
#include "screen/utc_clock.h"

namespace app {

namespace {

using std::chrono::sys_days;

// The options of these commands, in the order of kOptionSpecs.
enum Option {
  // Take casts a row number of kOptionSpecs to these names, so a new option needs the same
  // position here, in kOptionSpecs and in kGoesWith.
  kHeard,
  kAddHeard,
  kAdif,
  kCsv,
  kFind,
  kKhz,
  kSince,
  kQsl,
  kStation,
  kSinpo,
  kRemarks,
  kAt,
  kMode,
  kTuned,
  kSked,
  kQth,
  kRigModel,
  kRigPort,
  kRigSpeed,
  kRigMode,
  kDirectory,
  kHelpOption,
  kVersionOption,
};
const platform::OptionSpec kOptionSpecs[] = {
    {"heard"},
    {"add-heard"},
    {"adif"},
    {"csv"},
    {"find", true},
    {"khz", true},
    {"since", true},
    {"qsl", true},
    {"station", true},
    {"sinpo", true},
    {"remarks", true},
    {"at", true},
    {"mode", true},
    {"tuned"},
    {"sked", true},
    {"qth", true},
    {"rig-model", true},
    {"rig-port", true},
    {"rig-speed", true},
    {"rig-mode", true},
    {"directory", true, 'C'},
    {"help", false, 'h'},
    {"version"},
};
// Which go with which command: L the list, A the addition, B both.
constexpr char kGoesWith[] = "BBLLLBLLAAAAAAAAAAAABBB";
// This catches a letter too many or too few, but not letters in the wrong order. The last
// character is the string's closing zero, hence the - 1.
static_assert(sizeof kGoesWith - 1 == std::size(kOptionSpecs));

// Empty text is refused too, so std::stol after this check has at least one digit to read.
bool AllDigits(std::string_view s) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

// --khz of the list: N (the range N to N) or LOW-HIGH.
bool KhzRangeOf(const std::string& v, ops::KhzRange* range) {
  // The first '-' divides the two ends: "5900-6200" gives 5900 and 6200. *range is written only
  // once the whole text has been accepted, and equal ends are allowed.
  const size_t dash = v.find('-');
  double low = 0, high = 0;
  if (dash == std::string::npos) {
    if (!ops::ParseKhz(v, &low)) return false;
    *range = {low, low};
    return true;
  }
  if (!ops::ParseKhz(v.substr(0, dash), &low) || !ops::ParseKhz(v.substr(dash + 1), &high) ||
      low > high)
    return false;
  *range = {low, high};
  return true;
}

bool PositiveNumber(const std::string& v, int* out) {
  // At most nine digits keeps the value at 999999999 or less, which fits a 32-bit int and keeps
  // std::stol from throwing. Leading zeros count toward the nine, and "0" is refused as less than
  // 1. *out stays as it was on refusal.
  if (!AllDigits(v) || v.size() > 9 || std::stol(v) < 1) return false;
  *out = int(std::stol(v));
  return true;
}

// Takes one option's value; the problem with it, or "".
std::string Take(HeardCommandLine& c, int row, const std::string& v) {
  // Checks that need one value alone are made here. Those that depend on the command or on another
  // option wait for CombinationProblem, since options may come in whatever order. For the four
  // options that return at once, ParseHeardCommandLine keeps the flags itself.
  switch (Option(row)) {
    case kHeard:
    case kAddHeard:
    case kHelpOption:
    case kVersionOption:
      return "";
    case kAdif:
      c.adif = true;
      return "";
    case kCsv:
      c.csv = true;
      return "";
    case kFind:
      if (v.empty()) return "--find needs a part of a station name";
      c.find = v;
      return "";
    case kKhz:
      // Kept as text because its valid form depends on the command: the list takes a range, the
      // addition one frequency, and --add-heard may still follow.
      c.khz = v;
      return "";
    case kSince:
      c.filter.since = logbook::DateOfText(v);
      if (!c.filter.since) return "--since needs a date YYYY-MM-DD, not \"" + v + "\"";
      return "";
    case kQsl:
      c.filter.qsl = ops::QslStateOfName(v);
      if (!c.filter.qsl) return "--qsl needs none, sent or received, not \"" + v + "\"";
      return "";
    case kStation:
      if (platform::TrimBlanks(v, " ").empty()) return "--station needs the station's name";
      c.station = v;
      return "";
    case kSinpo:
      if (!logbook::IsSinpo(v)) return "--sinpo needs five digits, each 1 to 5, not \"" + v + "\"";
      c.sinpo = v;
      return "";
    case kRemarks:
      c.remarks = v;
      return "";
    case kAt: {
      if (!ops::SlotOfTime(v))
        return "--at needs a time hhmm (hour 00-23, minute 00-59), not \"" + v + "\"";
      // SlotOfTime has accepted the text by now, so it splits into two digits of hour and two of
      // minute: "0630" gives 6 * 60 + 30 = 390.
      c.atMinute = std::stoi(v.substr(0, 2)) * 60 + std::stoi(v.substr(2));
      return "";
    }
    case kMode: {
      // Raised to capitals before the check, so "usb" is taken and recorded as USB.
      const std::string mode = platform::AsciiUpper(v);
      if (!logbook::IsModeText(mode))
        return "--mode needs a mode name such as AM, USB or SAM, not \"" + v + "\"";
      c.mode = mode;
      return "";
    }
    case kTuned:
      c.tuned = true;
      return "";
    case kSked:
      c.sked = true;
      // An empty value, as from "--sked=", leaves skedFile empty, and Add then falls back on the
      // file from the environment.
      c.skedFile = v;
      return "";
    case kQth:
      if (v.empty()) return "--qth needs a place: 52.52,13.40 or JO62qm";
      c.qth = v;
      return "";
    case kRigModel:
      if (!PositiveNumber(v, &c.rig.model))
        return "--rig-model needs Hamlib's model number (rigctl -l), not \"" + v + "\"";
      return "";
    case kRigPort:
      if (v.empty()) return "--rig-port needs a device or HOST:PORT";
      c.rig.port = v;
      return "";
    case kRigSpeed:
      if (!PositiveNumber(v, &c.rig.speed))
        return "--rig-speed needs a speed in baud, such as 9600, not \"" + v + "\"";
      return "";
    case kRigMode:
      // Taken as the queries take it with --tuned: the frequency is only
      // read, so no mode is set, and the mode is the receiver's.
      if (!platform::RigModeKnown(v))
        return "--rig-mode needs one of Hamlib's mode names, such as AM or USB, not \"" + v + "\"";
      c.rig.mode = v;
      return "";
    case kDirectory:
      if (v.empty()) return "--directory needs a folder";
      // Repeats add up in the order typed, where the other options with a value keep the last one
      // given.
      c.directories.push_back(v);
      return "";
  }
  return "";
}

// The rules on what goes together, once every option is taken: the first
// one broken, or "".
std::string CombinationProblem(const HeardCommandLine& c, bool heard, bool add,
                               const std::string& otherCommand, bool rigOption,
                               const std::string& firstWord) {
  // This rule comes first because the ones below read `add` as the choice between the two
  // commands, which means nothing when both were given.
  if (heard && add) return "--heard lists and --add-heard adds: give one of them";
  // With "--heard --sinpo 45444", otherCommand is "--sinpo" and the message says that it goes with
  // --add-heard, not --heard.
  if (!otherCommand.empty())
    return otherCommand + " goes with " +
           (add ? "--heard, not --add-heard" : "--add-heard, not --heard");
  if (!firstWord.empty())
    return "--heard and --add-heard take no other word: \"" + firstWord + "\"";
  if (c.csv && c.adif) return "--csv and --adif are two forms: give one of them";
  if (!add) {
    // The range is only tried here and then dropped. List reads the same text again and relies on
    // this check having passed.
    ops::KhzRange range;
    if (c.khz && !KhzRangeOf(*c.khz, &range))
      return "--khz needs a number of kHz or LOW-HIGH, such as 9580 or 5900-6200, not \"" + *c.khz +
             "\"";
    return "";
  }
  if (c.khz && !logbook::IsKhzText(*c.khz))
    return "--khz needs one frequency in kHz, such as 9580 or 9580.5, not \"" + *c.khz + "\"";
  // From here on, exactly one source of the frequency must remain: --khz, or --tuned with a rig
  // model. Add depends on that when it reads *c.khz without --tuned. PositiveNumber refuses 0, so
  // a model of 0 means that none was given.
  if (c.tuned && c.khz) return "--tuned and --khz both name the kHz: give one of them";
  if (c.tuned && c.rig.model == 0) return "--tuned reads the receiver and needs --rig-model N";
  if (rigOption && !c.tuned) return "the rig options go only with --tuned";
  if (!c.tuned && !c.khz)
    return "--add-heard needs the frequency: --khz N, or --tuned with the rig";
  return "";
}

// What the reception's texts are in the record: code page 437, as typed in cs.
std::string Cp437(const platform::Charset& cs, const std::string& typed) {
  return cs.cp437Of(typed);
}

// The instant the reception was heard: now, or --at HHMM of today's UTC
// date, of yesterday's when that is still to come.
std::chrono::sys_seconds HeardAt(const HeardCommandLine& c, platform::Machine& m) {
  // The clock is read once, so the date and the comparison below belong to the same instant. At
  // 00:20 UTC on the 5th, --at 2350 first gives 23:50 on the 5th, which is still to come, and so
  // becomes 23:50 on the 4th. A time equal to now stays today.
  const std::chrono::sys_seconds now = screen::UtcNow(m);
  if (c.atMinute < 0) return now;
  const sys_days today = std::chrono::floor<std::chrono::days>(now);
  std::chrono::sys_seconds at = today + std::chrono::minutes(c.atMinute);
  if (at > now) at -= std::chrono::days(1);
  return at;
}

// A station, language and target that a line on the air gives, and where
// its transmitter is when the line names a site with coordinates.
struct Found {
  // Each field takes part in the order, so a std::set drops lines that agree in everything but
  // keeps one that differs only in its site. AgreedSite needs to see that difference.
  std::string station, language, target;  // code page 437
  bool placed = false;
  double lat = 0, lon = 0;
  bool operator<(const Found& o) const {
    return std::tie(station, language, target, placed, lat, lon) <
           std::tie(o.station, o.language, o.target, o.placed, o.lat, o.lon);
  }
};

// What the lines on the air at the reception's frequency say.
struct Lookup {
  // An empty set is an ordinary result, meaning that nothing matched. It is told apart from
  // `failed`, after which Add stops without a further message.
  std::set<Found> found;
  std::string where;    // "ORLX.LOG" or the schedule's file, for the messages
  bool failed = false;  // said on err: exit 2
};

// The log's entries of the slot and day of `at` whose frequencies list one
// within 1 kHz of khz, by the log query's rules.
Lookup FromLog(platform::Disk& disk, std::chrono::sys_seconds at, double khz, std::FILE* err) {
  Lookup l;
  l.where = logbook::kLogFileName;
  std::string bytes, notAFile;
  platform::PendingRewrite pending;
  const platform::DosError e =
      platform::ReadSettledFile(disk, logbook::kLogFileName, &bytes, &notAFile, &pending);
  // A log that does not exist yet is no error: the lookup finds nothing, and --station can still
  // name the station.
  if (e == platform::DosError::kFileNotFound) return l;
  if (e != platform::DosError::kNone) {
    std::fprintf(err, "orlx: cannot read %s: %s\n", logbook::kLogFileName,
                 platform::DosErrorText(e));
    l.failed = true;
    return l;
  }
  // Whatever kind of rewrite is pending, the log is not searched, since its entries may not be the
  // settled ones.
  if (pending.kind != platform::PendingRewrite::Kind::kNone) {
    std::fprintf(err, "%s\n", platform::PendingRewriteText(logbook::kLogFileName, pending).c_str());
    l.failed = true;
    return l;
  }
  logbook::LogShape shape;
  shape.add(bytes);
  if (shape.notALog()) {
    std::fprintf(err, "orlx: %s\n", logbook::NotALogLine(logbook::kLogFileName, shape).c_str());
    l.failed = true;
    return l;
  }
  logbook::Reception when;
  // SetHeardAt splits the instant into hour and minute, which are put back together as hhmm
  // because SlotOfTime takes text.
  logbook::SetHeardAt(when, at);
  char hhmm[8];
  std::snprintf(hhmm, sizeof hhmm, "%02d%02d", when.hour, when.minute);
  ops::LogFilter f;
  f.slot = ops::SlotSearchKey(*ops::SlotOfTime(hhmm));
  // c_encoding counts from 0 for Sunday while the log counts from 1, hence the + 1: a Wednesday is
  // 3 there and 4 here. The weekday is that of `at`, which may be yesterday's.
  f.day = screen::Weekday(
      int16_t(std::chrono::weekday(std::chrono::floor<std::chrono::days>(at)).c_encoding() + 1));
  // The frequency goes over in whole hertz: 9580.5 kHz becomes 9580500.
  f.khzWithin = ops::WithinOneKhz(std::llround(khz * 1000));
  const std::string records = logbook::WholeRecordBytes(bytes);
  for (size_t i = 0; i + logbook::kRecordSize <= records.size(); i += logbook::kRecordSize) {
    logbook::LogRecord r;
    // Copied out rather than cast in place, as the bytes of a string need not be aligned for a
    // LogRecord.
    std::memcpy(&r, records.data() + i, sizeof r);
    // Only the station is taken from a log record. Language and target stay empty and `placed`
    // false, so a lookup in the log never fills in a transmitter or a distance.
    if (ops::Matches(r, f))
      l.found.insert(
          {std::string(platform::TrimTrailingBlanks(logbook::FieldText(r.station), " ")), "", ""});
  }
  return l;
}

// The schedule's lines on the air at `at` within 1 kHz of khz.
Lookup FromSchedule(platform::Disk& disk, const std::string& file, std::chrono::sys_seconds at,
                    double khz, const ops::SiteTable& sites, std::FILE* err) {
  Lookup l;
  l.where = file;
  const ops::ScheduleText schedule = ops::ReadSchedule(disk, file);
  if (schedule.error != platform::DosError::kNone || schedule.tooLarge) {
    std::fprintf(err, "orlx: cannot read %s: %s\n", file.c_str(),
                 schedule.tooLarge ? "over the size a schedule may have"
                                   : platform::DosErrorText(schedule.error));
    if (!schedule.notAFile.empty())
      std::fprintf(err, "orlx: %s is %s\n", file.c_str(), schedule.notAFile.c_str());
    l.failed = true;
    return l;
  }
  ops::SkedFilter f;
  const ops::KhzRange near = ops::WithinOneKhz(std::llround(khz * 1000));
  // The three fields go together: khzRange switches the limits on, and low and high are the 1 kHz
  // either side of the frequency.
  f.chosen.khzRange = true;
  f.chosen.lowKhz = near.low;
  f.chosen.highKhz = near.high;
  f.when = ops::SkedFilter::kOnAir;
  const sys_days day = std::chrono::floor<std::chrono::days>(at);
  // The time is split into a UTC day and the minutes since its midnight, with seconds dropped:
  // 06:30:45 gives 390.
  f.at = {day, int(std::chrono::duration_cast<std::chrono::minutes>(at - day).count())};
  const ops::SkedAnswer answer = ops::QuerySchedule(schedule.text, f, "");
  if (!answer.notASchedule.empty()) {
    std::fprintf(err, "orlx: %s is not a schedule: %s\n", file.c_str(),
                 answer.notASchedule.c_str());
    l.failed = true;
    return l;
  }
  std::optional<platform::Transliterator> rules;
  for (const ops::SkedRow& row : answer.rows) {
    ops::Broadcast b;
    std::string why;
    // A row that does not parse as a broadcast is passed over without a word, so `why` goes unused
    // here.
    if (!ops::ParseScheduleLine(row.columns.line(), &b, &why)) continue;
    ops::TextChanges changes;
    Found f{ops::EntryStationText(b, rules, &changes),
            ops::Cp437OfScheduleText(row.columns[ops::kColumnLanguages], &changes),
            ops::Cp437OfScheduleText(row.columns[ops::kColumnTarget], &changes)};
    // The site is looked up by the row's country and remarks columns. It may be unknown, or known
    // without coordinates, and in both cases the line still counts for its station but not as
    // placed.
    const ops::Site* site =
        sites.siteOf(row.columns[ops::kColumnItu], row.columns[ops::kColumnRemarks]);
    if (site != nullptr && site->placed) {
      f.placed = true;
      f.lat = site->point.lat;
      f.lon = site->point.lon;
    }
    l.found.insert(std::move(f));
  }
  return l;
}

// The field a line gives when every line gives the same, else nothing.
std::string Agreed(const std::set<Found>& found, std::string Found::*field) {
  // The first line's value is the measure for the rest. An empty value counts like another, so
  // lines giving "E" and "" do not agree, and the field is left empty rather than guessed.
  if (found.empty()) return "";
  const std::string& first = (*found.begin()).*field;
  for (const Found& f : found)
    if (f.*field != first) return "";
  return first;
}

// The transmitter's place when every line of the station names the same
// site with coordinates.
std::optional<ops::GeoPoint> AgreedSite(const std::set<Found>& found, const std::string& station) {
  std::optional<ops::GeoPoint> site;
  for (const Found& f : found) {
    // Lines of other stations have no say. One line of this station without a place, or with other
    // coordinates, is enough to give no site at all. Comparing doubles exactly is enough here, as
    // lines of the same site copy the same numbers from the table.
    if (f.station != station) continue;
    if (!f.placed || (site && (site->lat != f.lat || site->lon != f.lon))) return std::nullopt;
    site = ops::GeoPoint{f.lat, f.lon};
  }
  return site;
}

// The site table of ORLX_SITES, else the one built in; false, said on err,
// when the list cannot be read.
bool ReadSites(platform::Disk& disk, const std::string& file, ops::SiteTable* table,
               std::FILE* err) {
  // No file named: *table keeps what the caller put there, which in Add is the built-in list.
  if (file.empty()) return true;
  const ops::ScheduleText list = ops::ReadSchedule(disk, file);
  if (list.error != platform::DosError::kNone || list.tooLarge) {
    std::fprintf(err, "orlx: cannot read the site list %s: %s\n", file.c_str(),
                 list.tooLarge ? "too large" : platform::DosErrorText(list.error));
    return false;
  }
  ops::SiteListCounts counts;
  *table = ops::SiteTable::OfText(list.text, &counts);
  return true;
}

// Whether ORLX.RCV is open to read, or missing: false, said on err, when
// it cannot be read or is being rewritten.
bool WasOpened(platform::DosError e, const std::string& notAFile,
               const platform::PendingRewrite& pending, std::FILE* err) {
  const char* name = logbook::kReceptionFileName;
  // A file that is not there counts as opened, because no receptions have been added yet. List
  // then tells the case apart with isOpen().
  if (e == platform::DosError::kFileNotFound) return true;
  if (e != platform::DosError::kNone) {
    std::fprintf(err, "orlx: cannot read %s: %s\n", name, platform::DosErrorText(e));
    if (!notAFile.empty()) std::fprintf(err, "orlx: %s is %s\n", name, notAFile.c_str());
    return false;
  }
  if (pending.kind == platform::PendingRewrite::Kind::kRunning) {
    std::fprintf(err, "%s is being rewritten\n", name);
    return false;
  }
  if (pending.kind == platform::PendingRewrite::Kind::kCutShort) {
    std::fprintf(err, "%s is half-rewritten; finish it by starting ORLX in %s\n", name,
                 pending.folder.c_str());
    return false;
  }
  return true;
}

std::string ProgramVersion() {
  std::string v = VersionText();  // "ORLX 0.9.0\n"
  // Takes what follows the first blank: "ORLX 0.9.0\n" becomes "0.9.0" once the line end is
  // dropped. Without a blank, npos + 1 wraps to 0 and the text stays whole.
  v = v.substr(v.find(' ') + 1);
  while (!v.empty() && v.back() == '\n') v.pop_back();
  return v;
}

// Puts text into the answer.
void Put(platform::BackgroundOutput& answer, std::string_view text) {
  // Two steps on the output's own buffer: room() gives space for the text, and keep() is told
  // where the text written there ends.
  char* to = answer.room(text.size());
  std::memcpy(to, text.data(), text.size());
  answer.keep(to + text.size());
}

// The file is read in pieces of whole records into one buffer, under the
// reader's lock; the answer goes out meanwhile from a thread of its own,
// so that a slow reader of out never keeps a rewrite waiting.
int List(const HeardCommandLine& c, platform::Machine& m, const platform::Charset& cs,
         std::FILE* out, std::FILE* err) {
  std::string notAFile;
  platform::PendingRewrite pending;
  platform::SettledFile file(m.disk);
  platform::DosError e = file.open(logbook::kReceptionFileName, &notAFile, &pending);
  // Returns before the output is set up, so a file that cannot be read puts nothing on out, not
  // even a header.
  if (!WasOpened(e, notAFile, pending, err)) return 2;
  ops::ReceptionFilter f = c.filter;
  // The search text is converted and folded once, ahead of the loop, rather than for each record.
  if (c.find) f.find = ops::FoldedText(cs.cp437Of(*c.find, true));
  if (c.khz) {
    ops::KhzRange range;
    // The result can be ignored, as CombinationProblem has refused text that does not parse.
    KhzRangeOf(*c.khz, &range);
    f.khz = range;
  }
  platform::BackgroundOutput answer(out);
  // Once the file is known to be a reception file, or none.
  const auto putHeader = [&] {
    if (c.adif) {
      // Serves only to split the current UTC time into the date and time fields that the ADIF
      // header takes.
      logbook::Reception now;
      logbook::SetHeardAt(now, screen::UtcNow(m));
      Put(answer, ops::AdifHeader(ProgramVersion(), now.date, now.hour, now.minute, now.second));
    } else if (c.csv) {
      Put(answer, ops::ReceptionCsvHeader());
    }
  };
  // CSV rows go through this Charset and ADIF records through the transliterator below, so neither
  // form depends on cs, which shapes only the plain lines.
  const platform::Charset utf8;
  platform::Transliterator ascii(platform::Transliterator::Into::kAscii);
  int shown = 0, unmapped = 0;
  // 2048 records of version 1, and room for a header of any version.
  std::string buffer(2048 * logbook::kReceptionRecordSize + logbook::kMostReceptionRecordSize,
                     '\0');
  size_t held = 0;  // bytes at the buffer's start, a record read only in part
  std::optional<logbook::ReceptionReader> reader;
  int32_t number = 0;
  std::string_view record;
  logbook::Reception r;
  bool whole = false;
  std::string why, line;
  // Without a file this loop does not run at all, and the header is put after it instead.
  while (file.isOpen()) {
    size_t got = 0;
    // New bytes go in behind the `held` ones, so that a record cut by the end of the last piece
    // becomes whole again.
    e = file.read(buffer.data() + held, buffer.size() - held, &got);
    if (e != platform::DosError::kNone) break;
    // A buffer not filled means the file has ended. When the file ends exactly at the buffer's
    // end, one more round reads 0 bytes and sets `last` then. This relies on read() giving less
    // than was asked only at the end of the file.
    const bool last = held + got < buffer.size();
    const std::string_view piece(buffer.data(), held + got);
    if (!reader) {
      // The reader is made from the first piece, where it can tell whether the file is a reception
      // file. The header waits for that answer, so a file of another kind puts nothing on out.
      reader.emplace(piece, last);
      if (!reader->notOurs().empty()) break;
      putHeader();
    } else {
      reader->more(piece, last);
    }
    while (reader->next(&number, &record, &r, &whole, &why)) {
      if (!whole)
        std::fprintf(err, "orlx: %s record %d is damaged (%s); it is kept as it is\n",
                     logbook::kReceptionFileName, int(number), why.c_str());
      // A damaged record is reported but neither listed nor counted, and its fields are not tried
      // against the filter.
      if (!whole || !ops::Passes(r, f)) continue;
      ++shown;
      if (c.adif) {
        Put(answer, ops::AdifRecord(r, ascii, &unmapped));
      } else if (c.csv) {
        Put(answer, ops::ReceptionCsvRow(r, utf8));
      } else {
        line.clear();
        ops::AppendReceptionLine(line, r);
        // Most lines are printable ASCII, the same in every set.
        if (!platform::IsPrintableAscii(line)) line = cs.text(line);
        line += '\n';
        Put(answer, line);
      }
    }
    // Must come before the move below: after the last piece nothing more will be read to complete
    // a remainder.
    if (last) break;
    const std::string_view rest = reader->unread();
    // memmove and not memcpy, because the remainder lies in the same buffer and may overlap the
    // place it moves to.
    std::memmove(buffer.data(), rest.data(), rest.size());
    held = rest.size();
  }
  // The CSV or ADIF header is written even so, which leaves a well-formed answer with no rows.
  if (!file.isOpen()) putHeader();  // no file: no receptions
  // The whole file is read: a rewrite may go on while the answer goes out.
  file.close();
  // Called ahead of the error checks, so what was listed before a read failed still goes out and
  // the output thread has ended before the function returns.
  const bool wrote = answer.finish();
  if (e != platform::DosError::kNone) {
    std::fprintf(err, "orlx: cannot read %s: %s\n", logbook::kReceptionFileName,
                 platform::DosErrorText(e));
    return 2;
  }
  if (reader && !reader->notOurs().empty()) {
    std::fprintf(err, "orlx: %s is no reception file: %s\n", logbook::kReceptionFileName,
                 reader->notOurs().c_str());
    return 2;
  }
  if (unmapped > 0)
    std::fprintf(err, "orlx: %d character%s without an ASCII form written as \"?\"\n", unmapped,
                 unmapped == 1 ? "" : "s");
  if (!wrote) {
    std::fprintf(err, "orlx: cannot write the receptions\n");
    return 2;
  }
  // As grep does: 0 when something was listed, 1 when nothing passed the filter. Damaged records
  // alone do not change the code.
  return shown > 0 ? 0 : 1;
}

int Add(const HeardCommandLine& c, platform::Machine& m, const platform::Charset& cs,
        platform::RigPort* rig, const std::string& skedFromEnvironment, std::FILE* out,
        std::FILE* err) {
  logbook::Reception r;
  // The mode is settled in steps: AM to start with, then the receiver's own under --tuned, while a
  // --mode given on the command line overrides both.
  r.mode = c.mode.value_or("AM");
  if (c.tuned) {
    const platform::RigReading reading = rig ? rig->readFrequency() : platform::RigReading();
    if (!reading.read) {
      std::fprintf(err, "orlx: cannot read the receiver's frequency: %s\n",
                   rig ? reading.error.c_str() : "no rig");
      return 2;
    }
    r.khz = screen::KhzText(reading.hz);
    if (!c.mode && !reading.mode.empty()) r.mode = reading.mode.substr(0, logbook::kModeWidth);
    r.strength = reading.strength;
    // Said on err, so that out carries nothing but the line of the reception added.
    std::fprintf(err, "Receiver on %s kHz\n", screen::KhzText(reading.hz, true).c_str());
  } else {
    // Without --tuned, CombinationProblem has made sure that --khz was given and reads as one
    // frequency.
    r.khz = *c.khz;
  }
  const std::chrono::sys_seconds at = HeardAt(c, m);
  logbook::SetHeardAt(r, at);
  r.sinpo = c.sinpo;
  // Converted before it is cut: in code page 437 a character is one byte, so the cut at the
  // record's width cannot split one, as it could in UTF-8.
  r.remarks = Cp437(cs, c.remarks).substr(0, logbook::kRemarksWidth);

  // Read back from the text to be recorded, so a typed and a tuned frequency are looked up the
  // same way.
  const double khz = ops::FrequenciesOf(r.khz).at(0).khz;
  // A file on the command line goes before the one from the environment, and neither matters
  // without --sked.
  const std::string skedFile = c.skedFile.empty() ? skedFromEnvironment : c.skedFile;
  if (c.sked && skedFile.empty()) {
    std::fprintf(err, "orlx: --sked needs the schedule's file, or ORLX_SKED naming it\n");
    return 2;
  }
  std::optional<ops::ListenerPlace> place;
  if (!c.qth.empty()) {
    std::string why;
    place.emplace();
    // A place that cannot be read ends the command here, ahead of the lookup and the write, so no
    // reception is recorded with its listener left out by mistake.
    if (!ops::ParseListenerPlace(c.qth, &*place, &why)) {
      std::fprintf(err, "orlx: the listener's place (--qth or ORLX_QTH) %s\n", why.c_str());
      return 2;
    }
  }
  ops::SiteTable sites(ops::BuiltinSites());
  // The site list is read only for a schedule, since the log names no sites. An unreadable list
  // stops the addition, and the built-in one does not step in for it.
  if (c.sked && !ReadSites(m.disk, c.sites, &sites, err)) return 2;
  const Lookup l =
      c.sked ? FromSchedule(m.disk, skedFile, at, khz, sites, err) : FromLog(m.disk, at, khz, err);
  if (l.failed) return 2;
  // Counted by name: one station with three lines in different languages is still one station,
  // while the lines themselves stay in l.found for Agreed.
  std::set<std::string> stations;
  for (const Found& f : l.found) stations.insert(f.station);
  // --station settles the name whatever the lookup found, even nothing. The lookup has still been
  // made, and its failure has already ended the command.
  if (c.station) {
    r.station = Cp437(cs, *c.station);
  } else if (stations.size() == 1) {
    r.station = *stations.begin();
  } else {
    // With no station or several, nothing is chosen on the user's behalf. The candidates are
    // listed, converted back from code page 437, and the code is 1 because nothing failed.
    std::fprintf(err, "orlx: %s on the air at %s kHz in %s; nothing added (--station names it)\n",
                 stations.empty() ? "no station" : "several stations", r.khz.c_str(),
                 l.where.c_str());
    for (const std::string& s : stations) std::fprintf(err, "  %s\n", cs.text(s).c_str());
    return 1;
  }
  if (stations.size() == 1) {
    // There may be several lines, so language and target are filled only where the lines agree,
    // and then cut to the record's widths. From the log both are empty.
    r.language = Agreed(l.found, &Found::language).substr(0, logbook::kLanguageWidth);
    r.target = Agreed(l.found, &Found::target).substr(0, logbook::kTargetWidth);
    if (const std::optional<ops::GeoPoint> site = AgreedSite(l.found, *stations.begin())) {
      r.transmitter = logbook::RecordedPlaceOf(site->lat, site->lon);
      // The distance needs both ends, the agreed site and the listener's place, and is rounded to
      // whole kilometres: 1234.5 becomes 1235.
      if (place) r.distanceKm = int(std::lround(ops::DistanceKm(place->point, *site)));
    }
  }
  if (place) {
    // The listener's place is recorded even when the transmitter's is not known.
    r.listener = logbook::RecordedPlaceOf(place->point.lat, place->point.lon);
    r.locator = place->locator;
  }
  r.station = r.station.substr(0, logbook::kStationWidth);
  // The last check before the file is touched, made on the fields as they will be written, after
  // the cuts above.
  if (const std::string problem = logbook::ReceptionProblem(r); !problem.empty()) {
    std::fprintf(err, "orlx: cannot add the reception: %s\n", problem.c_str());
    return 2;
  }
  const logbook::ReceptionWrite w =
      logbook::AppendReception(m.disk, logbook::kReceptionFileName, r);
  if (!w.ok()) {
    if (!w.problem.empty())
      std::fprintf(err, "orlx: %s\n", w.problem.c_str());
    else
      std::fprintf(err, "orlx: cannot %s %s: %s\n", w.doing, logbook::kReceptionFileName,
                   platform::DosErrorText(w.error));
    std::fprintf(err, "orlx: nothing added\n");
    return 2;
  }
  // Printed only once the append has succeeded. If the flush fails the code is 2, though the
  // reception is in the file by then.
  std::fprintf(out, "%s\n", cs.text(ops::ReceptionLine(r)).c_str());
  return std::fflush(out) == 0 ? 0 : 2;
}

}  // namespace

// Only the two full names choose these commands. A shortened one such as "--hear" does not, and
// neither does a word after "--", where options end.
bool AsksHeard(const std::vector<std::string>& words) {
  for (const std::string& w : words) {
    if (w == "--") return false;
    if (w == "--heard" || w == "--add-heard") return true;
  }
  return false;
}

// Goes through all options before deciding, and keeps the first problem met, so the message is
// about the earliest mistake typed. No failure leaves this function except as an action in the
// result.
HeardCommandLine ParseHeardCommandLine(const std::vector<std::string>& words) {
  HeardCommandLine c;
  const platform::ParsedOptions parsed = platform::ParseOptions(kOptionSpecs, words);
  bool heard = false, add = false, help = false, version = false, rigOption = false;
  std::string problem, otherCommand;
  std::vector<int> rows;
  for (const platform::OptionFound& o : parsed.options) {
    if (o.error == platform::OptionFound::kUnknown ||
        o.error == platform::OptionFound::kAmbiguous) {
      if (c.badOption.empty()) {
        c.badOption = o.word;
        c.ambiguous = o.error == platform::OptionFound::kAmbiguous;
      }
      continue;
    }
    const std::string name = std::string("--") + kOptionSpecs[o.row].name;
    // --sked is declared with a value, so the bare word arrives as an error. It is accepted here,
    // and its row is kept so that the check against --heard still applies.
    if (o.error == platform::OptionFound::kMissingValue && o.row == kSked) {
      c.sked = true;  // ORLX_SKED names the file
      rows.push_back(o.row);
      continue;
    }
    if (o.error == platform::OptionFound::kMissingValue) {
      if (problem.empty()) problem = name + " needs a value";
      continue;
    }
    if (o.error == platform::OptionFound::kUnwantedValue) {
      if (problem.empty()) problem = name + " takes no value";
      continue;
    }
    heard = heard || o.row == kHeard;
    add = add || o.row == kAddHeard;
    help = help || o.row == kHelpOption;
    version = version || o.row == kVersionOption;
    rigOption = rigOption || o.row == kRigModel || o.row == kRigPort || o.row == kRigSpeed ||
                o.row == kRigMode;
    rows.push_back(o.row);
    // Take runs even when a problem is already known, so later values are still stored, but only
    // the first message is kept.
    if (const std::string p = Take(c, o.row, o.value); !p.empty() && problem.empty()) problem = p;
  }
  // A second pass, because `add` is known only after the last word. In "--sinpo 45444 --heard" the
  // row of --sinpo has 'A' while 'L' is wanted, so otherCommand becomes "--sinpo". Neither command
  // given counts as the list.
  for (int row : rows)
    if (otherCommand.empty() && kGoesWith[row] != 'B' && kGoesWith[row] != (add ? 'A' : 'L'))
      otherCommand = std::string("--") + kOptionSpecs[row].name;
  if (problem.empty())
    problem = CombinationProblem(c, heard, add, otherCommand, rigOption,
                                 parsed.positional.empty() ? "" : parsed.positional[0]);
  // The order is the precedence: an unknown option hides a --help beside it, and --help and
  // --version are answered even when other words are wrong.
  if (!c.badOption.empty())
    c.action = HeardCommandLine::kBadOption;
  else if (help)
    c.action = HeardCommandLine::kHelp;
  else if (version)
    c.action = HeardCommandLine::kVersion;
  else if (!problem.empty()) {
    c.action = HeardCommandLine::kBadUsage;
    c.problem = problem;
  } else {
    c.action = add ? HeardCommandLine::kAdd : HeardCommandLine::kList;
  }
  return c;
}

int AnswerHeardCommandLine(const HeardCommandLine& c, std::FILE* out, std::FILE* err) {
  switch (c.action) {
    case HeardCommandLine::kList:
    case HeardCommandLine::kAdd:
      // -1 is no exit code: it tells the caller that nothing was printed and that RunHeard is to
      // be called next.
      return -1;
    case HeardCommandLine::kHelp:
      std::fputs(HelpText().c_str(), out);
      return 0;
    case HeardCommandLine::kVersion:
      std::fputs(VersionText().c_str(), out);
      return 0;
    case HeardCommandLine::kBadOption:
      std::fprintf(err, "orlx: %s option \"%s\"; orlx --help tells the usage\n",
                   c.ambiguous ? "ambiguous" : "unknown", c.badOption.c_str());
      return 2;
    case HeardCommandLine::kBadUsage:
      std::fprintf(err, "orlx: %s; orlx --help tells the usage\n", c.problem.c_str());
      return 2;
  }
  return -1;
}

int RunHeard(const HeardCommandLine& c, platform::Machine& m, const platform::Charset& cs,
             platform::RigPort* rig, const std::string& skedFromEnvironment, std::FILE* out,
             std::FILE* err) {
  // Meant for kAdd and kList, the actions for which AnswerHeardCommandLine gives -1; whatever is
  // not kAdd is listed. The rig and the schedule's name matter to the addition alone.
  if (c.action == HeardCommandLine::kAdd) return Add(c, m, cs, rig, skedFromEnvironment, out, err);
  return List(c, m, cs, out, err);
}

}  // namespace app
