// orlx --heard and orlx --add-heard: the receptions of ORLX.RCV listed
// (aligned lines, CSV, or ADIF for other loggers), and one reception added
// from the shell, its station taken from the log or a schedule line on the
// air at its frequency. Their command line is read apart from the others'.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "log/reception_record.h"
#include "ops/frequencies.h"
#include "ops/reception_list.h"
#include "platform/charset.h"
#include "platform/machine.h"
#include "platform/rig.h"

namespace app {

struct HeardCommandLine {
  enum Action { kList, kAdd, kHelp, kVersion, kBadOption, kBadUsage };
  Action action = kList;
  std::string badOption;                 // kBadOption: as typed
  bool ambiguous = false;                // kBadOption: a prefix of more than one name
  std::string problem;                   // kBadUsage: what is wrong
  std::vector<std::string> directories;  // -C DIR, in order

  // kList: the filters and the form.
  ops::ReceptionFilter filter;  // find is kept as typed until the run folds it
  std::optional<std::string> find;
  bool csv = false, adif = false;

  // kAdd: what the reception is, as far as typed.
  std::optional<std::string> khz;      // --khz N as typed
  std::optional<std::string> station;  // --station TEXT as typed
  std::string sinpo, remarks;          // as typed
  std::optional<std::string> mode;     // --mode MODE, in capitals
  int atMinute = -1;                   // --at HHMM: minutes since midnight
  bool tuned = false;                  // --tuned: the rig's frequency, mode, strength
  platform::RigSettings rig;
  bool sked = false;     // --sked [FILE]
  std::string skedFile;  // empty: ORLX_SKED names it
  // --qth PLACE (ORLX_QTH when not given: main fills it in), as typed; and
  // the site list of ORLX_SITES (empty: the one built in). With --sked the
  // line's transmitter site gives the reception's place and distance.
  std::string qth, sites;
};

// Whether the words ask for one of these commands: --heard or --add-heard
// among the options (before a word "--").
bool AsksHeard(const std::vector<std::string>& words);

// Reads the words (without the program's name): --heard with --find TEXT,
// --khz N|LOW-HIGH, --since YYYY-MM-DD, --qsl none|sent|received, --csv or
// --adif; or --add-heard with --khz N or --tuned and the rig options
// (--rig-model N, --rig-port P, --rig-speed BAUD), --station TEXT, --sked
// [FILE], --qth PLACE, --sinpo NNNNN, --remarks TEXT, --at HHMM, --mode MODE; -C DIR,
// -h, --help and --version with either. A long name may be cut to a unique
// prefix. Never fails: a mistake is an action of its own.
HeardCommandLine ParseHeardCommandLine(const std::vector<std::string>& words);

// Answers --help, --version and mistakes (exit 0, or 2 with the reason on
// err); -1 for kList and kAdd, which RunHeard answers.
int AnswerHeardCommandLine(const HeardCommandLine& c, std::FILE* out, std::FILE* err);

// Answers kList or kAdd in the current folder, whose ORLX.RCV (and, for
// kAdd, ORLX.LOG) it uses. The clock of m gives the UTC instant; text is
// typed and shown in cs (CSV in UTF-8, ADIF in ASCII); rig is read once for
// --tuned (null without). kList: 0 when a reception was shown, 1 when none
// passed, 2 when the file cannot be read or the output written; damaged
// records are said on err with their numbers. kAdd: 0 when the reception
// was added (and printed as kList shows it), 1 when no line or several
// lines of the log or schedule match and --station does not settle it
// (nothing written), 2 for a bad value, a rig that does not tell, or a
// file that cannot be read or written (with the system's words).
int RunHeard(const HeardCommandLine& c, platform::Machine& m, const platform::Charset& cs,
             platform::RigPort* rig, const std::string& skedFromEnvironment, std::FILE* out,
             std::FILE* err);

}  // namespace app
