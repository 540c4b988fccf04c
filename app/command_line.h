// The command line: the time-zone name, one of the two options that answer
// without starting the program (--help, --version), an import of a
// broadcast schedule with its filters, or a query of the log.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "ops/schedule_import.h"
#include "platform/rig.h"

namespace app {

// What a query of the log asks, checked but not yet turned into filters:
// the slot and today's day need the clock, the text the locale.
struct LogQueryWords {
  bool now = false;                    // --now: the current UTC slot and day
  std::optional<std::string> slot;     // --at HHMM: the slot of that time
  int16_t day = 0;                     // --day DAY: 1 Sunday .. 7 Saturday; 0 today
  std::optional<std::string> station;  // --find TEXT, as typed
  std::optional<double> khz;           // --khz N
  bool csv = false;                    // --csv
  // --tuned: the receiver's frequency is the kHz filter, within 1 kHz.
  // What the receiver was on is set by the caller, who reads the rig
  // (ReadTunedFrequency), before the query runs.
  bool tuned = false;
  std::optional<int64_t> tunedHz;
};

// What a query of a published schedule asks beyond the log query's words
// (--now, --at, --day, --find, --csv) and the import's filters.
struct SkedQueryWords {
  // --sked FILE; empty for a --sked without FILE, which ORLX_SKED then names.
  std::string file;
  int atMinute = -1;  // --at HHMM: minutes since midnight; -1 without --at
  int next = 0;       // --next MIN: 1 .. 1440; 0 without
  // Where a broadcast comes from: --qth PLACE (ORLX_QTH when not given:
  // main fills it in), as typed, read by RunSked; empty: no place, and no
  // site columns. --sites FILE (ORLX_SITES): a site list instead of the
  // one built in.
  std::string qth;
  std::string sites;
  double withinKm = -1;                  // --within KM: > 0; -1 without
  std::optional<std::string> pathLight;  // --path night|day|grey, checked
};

// --wait: for the next start the query's filters take, in the log or,
// with --sked, in the schedule.
struct WaitWords {
  bool on = false;
  int before = 0;     // --before MIN: ends MIN minutes (0 .. 120) before the start
  bool tune = false;  // --tune: the receiver tuned at the start (the rig options)
};

struct CommandLine {
  enum Action { kRun, kHelp, kVersion, kImport, kQuery, kSked, kBadOption, kBadUsage };
  Action action = kRun;
  std::string tail;        // kRun: the command tail, the words joined by blanks
  std::string badOption;   // kBadOption: the first option not known, as typed
  bool ambiguous = false;  // kBadOption: it begins more than one option's name
  std::string problem;     // kBadUsage: what is wrong with the words
  // kImport: the schedule file, its filters, and whether only to tell.
  // kSked: the filters of the schedule's query (--khz N is the range N-N).
  std::string importFile;
  ops::ImportFilter filter;
  bool dryRun = false;
  // kRun: the receiver to tune, when --rig-model named one (model > 0).
  platform::RigSettings rig;
  // kQuery, kSked: the query's filters and form.
  LogQueryWords query;
  // kSked: the schedule asked and what only its query has.
  SkedQueryWords sked;
  // kQuery, kSked: a wait instead of an answer now.
  WaitWords wait;
  // -s (--no-messages), with kImport, kQuery and kSked: the warnings about
  // lines skipped as malformed are not said; errors still are.
  bool noMessages = false;
  // -C DIR (--directory=DIR), in the order given: the folders to enter
  // before anything else, each from the one before, as make and git do.
  std::vector<std::string> directories;
};

// Reads the arguments (without the program's name). Every word that begins
// with "-" is an option, up to a word "--": -h or --help, --version,
// --import FILE with --lang CODES, --target CODES, --station TEXT,
// --khz LOW-HIGH and --dry-run; --rig-model N with --rig-port DEVICE,
// --rig-speed BAUD and --rig-mode MODE; or a query: --list, --now,
// --at HHMM with --day DAY, --find TEXT, --khz N, --csv and --tuned (--khz
// is the import's range with --import, the query's number without); a query of a
// schedule, --sked [FILE], with the log query's options, --next MIN, the
// import's filters and --khz N or LOW-HIGH; and with any of those -C DIR
// (--directory DIR), which may be repeated, and -s (--no-messages);
// --wait with the filters of the log's query or of --sked (--find, --khz,
// --day, the import's with --sked), --before MIN, and --tune beside the
// rig options. A long name may be cut to a
// unique prefix. An option's value is the next word, unless that begins
// with "--", or follows an '=' ("--lang=E"); --sked alone has none. The
// filters go only with --import or --sked (--dry-run with --import alone);
// the rig options go with a query only beside --tuned, which needs
// --rig-model and takes the place of --khz;
// neither an import nor a query takes a time zone, nor do they go together. Every other word is the
// zone's. An unknown option comes before --help and --version, and they before a usage problem (the
// first one typed). Never fails: a mistake is an action of its own.
CommandLine ParseCommandLine(const std::vector<std::string>& words);

std::string HelpText();
std::string VersionText();

// Answers --help, --version or a bad option or usage: prints on out or err
// and returns the exit code (0, or 2 for a bad option or usage). For kRun,
// kImport, kQuery and kSked it prints nothing and returns -1: main goes on
// to run them.
int AnswerCommandLine(const CommandLine& c, std::FILE* out, std::FILE* err);

}  // namespace app
