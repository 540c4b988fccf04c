/*
 * Turns the words typed after the program's name into one CommandLine: an action to take plus the
 * settings it needs. One table, kOptions, holds how an option is typed, how its value is checked
 * and stored, and which flags the later rules use; the stages share a single Seen.
 * ParseCommandLine first looks ahead for --import and --sked, then runs the setters in the order
 * typed, then tests the combinations, and last picks the action. The first problem found is the
 * one reported. AnswerCommandLine then prints help, version or an error, or tells its caller to go
 * on.
 */
#include "app/command_line.h"

#include <cstdint>

#include "ops/frequencies.h"
#include "ops/log_query.h"
#include "platform/charset.h"
#include "platform/option_parser.h"
#include "platform/text_parts.h"

#ifndef ORLX_VERSION
// Used when the build defines no version. A value given by the build must be a quoted string
// literal too, since VersionText joins it to its neighbours by writing them side by side.
#define ORLX_VERSION "unknown"
#endif

namespace app {

namespace {

// Printed exactly as it stands: in a raw string the backslashes at the ends of the shell examples
// stay, and the text ends at the first closing parenthesis followed directly by a double quote, so
// that pair must not appear inside. The limits named here (0 to 120 for --before, 1 to 1440 for
// --next, ports, day names) are typed by hand and have to be changed together with the setters
// below.
constexpr char kHelp[] = R"(Usage: orlx [ZONE] [--rig-model N [--rig-port DEVICE|HOST:PORT]
                   [--rig-speed BAUD] [--rig-mode MODE]]
       orlx --import FILE [--lang CODES] [--target CODES] [--station TEXT]
                          [--khz LOW-HIGH] [--dry-run] [-s]
       orlx [--list] [--now | --at HHMM [--day DAY]] [--find TEXT] [--khz N]
            [--csv] [--tuned --rig-model N ...] [-s]
       orlx --sked [FILE] [--list | --now | --at HHMM [--day DAY] | --next MIN]
            [--lang CODES] [--target CODES] [--station TEXT] [--find TEXT]
            [--khz N|LOW-HIGH] [--csv] [--tuned --rig-model N ...] [-s]
            [--qth PLACE [--within KM] [--path night|day|grey] [--sites FILE]]
       orlx [--sked [FILE] [--lang ...] [--target ...] [--station ...]]
            --wait [--before MIN] [--find TEXT] [--khz N] [--day DAY]
            [--tune --rig-model N ...] [-s]
       orlx --add-heard (--khz N | --tuned --rig-model N ...) [--station TEXT]
            [--sked [FILE]] [--sinpo NNNNN] [--remarks TEXT] [--at HHMM]
            [--mode MODE] [--qth PLACE]
       orlx --heard [--find TEXT] [--khz N|LOW-HIGH] [--since YYYY-MM-DD]
            [--qsl none|sent|received] [--csv | --adif]
       orlx -h | --help | --version
Each form but the last may begin with -C DIR (--directory=DIR): ORLX then
works in DIR, as make and git do; ORLX.LOG, ORLX.TXT and a relative
--import FILE count from there. A DIR that cannot be entered is exit 2.
-s (--no-messages), as grep's, keeps the warnings about schedule lines
skipped as malformed (--import, --sked) off standard error, for a command
run again and again (watch); the import's report still counts them, errors
are still said and the exit status is the same. The log's queries take it
too; they have no such warnings.

ORLX is a log book for shortwave listeners: broadcasts by day, start time
in UTC, station and frequencies, kept in ORLX.LOG in the current folder.

ZONE is the local time zone; ORLX works on the system's true UTC whatever
zone the machine is set to, and ZONE sets the status line and how far its
local clock runs behind UTC:
  EST  UTC-5, the default     MST  UTC-7
  DST  UTC-4                  PST  UTC-8
  CST  UTC-6
Any other name counts as EST; it is shown as typed, a-z in capitals, taken
from the terminal's character set as typed keys are.

--import FILE adds the broadcasts of a public schedule to ORLX.LOG, tells
what it did and ends. FILE ('-': standard input) is ';'-separated text,
one broadcast a line: kHz;hhmm-hhmm;days;ITU;station;languages;target
area;remarks;... read as UTF-8 when the whole file is valid UTF-8, else
as Latin-1 (--dry-run says which).
Each broadcast is entered for its days (Daily, Weekdays, Weekends, single
days) with the station as "ITU - Station"; broadcasts of one station, time
and day share an entry with their kHz in ascending order, those past its
30 characters in further entries of that station, time and day. Days that
name no fixed weekday (irr, alt, 1.Sa, a date) and malformed lines are
skipped and counted; entries the log has already are not added again, nor
any past Max Records. Its options (the filters combine):
  --lang CODES     only broadcasts in one of these languages (E,F)
  --target CODES   only those for one of these target areas (Eu,NAm)
  --station TEXT   only stations whose name holds TEXT, in any case
  --khz LOW-HIGH   only LOW to HIGH kHz, both included (5900-6200)
  --dry-run        tells what would be added and writes nothing
For example, the English broadcasts of a schedule, then Track Mode (F5):
  orlx --import sked-a25.csv --lang E && orlx

With a receiver (through Hamlib), T or t tunes it from the screens:
  --rig-model N    Hamlib's model number (rigctl -l lists them; 2 is a
                   rigctld on the network)
  --rig-port P     the rig's device (/dev/ttyUSB0) or HOST:PORT of rigctld
  --rig-speed BAUD the serial speed, when not the rig's default
  --rig-mode MODE  Hamlib's mode name set with each frequency (AM, the
                   default; USB, LSB, SAM...)
  F3, F2, F7  T tunes the highlighted entry's first frequency, each
              further T its next one, round again; Track Mode's T goes
              through the lines of the slot and their frequencies in turn.
  The row at the bottom says "Tuned 6180 kHz" or why not, until the next
  key. A rig that does not answer holds no key; T tries it again.
For example, with rigctld serving the receiver on port 4532:
  rigctld -m MODEL -r /dev/ttyUSB0 &  orlx --rig-model 2 --rig-port localhost:4532

The queries answer from ORLX.LOG without the full-screen run, as grep
does: each entry found is one line as F3 lists it, in the terminal's
character set, in the log's order. They only read the log (no lock, no
write), so they answer while ORLX runs in the folder. The filters combine:
an entry is shown when all of them hold.
  --list           every entry (so does --csv alone)
  --now            those starting in the current ten-minute UTC slot, as
                   Track Mode lists them, on the UTC day
  --at HHMM        those of the UTC slot of HHMM (1435 is the slot 1430)
  --day DAY        with --at: on this UTC day, Sunday to Saturday or Sun to
                   Sat in any case; today's UTC day when not given
  --find TEXT      whose station holds TEXT anywhere, ignoring case and
                   accents (an e finds E and e with any accent); a
                   letter the code page lacks counts as its nearest
                   form, as typed and imported ones do (an o with a
                   stroke as o)
  --khz N          whose frequencies list the number N (9580 finds
                   "9580 11945", not "19580"); with --import, --khz is
                   the import's LOW-HIGH filter instead
  --csv            CSV for a spreadsheet instead: a header day,time,station,
                   khz and one row per entry, UTF-8, CR LF line ends
  --tuned          whose frequencies list a number within 1 kHz of what the
                   receiver is on, read once through the rig options
                   (--rig-model N ...); standard error's first line says
                   it ("Receiver on 9580.0 kHz"); a rig that does not tell
                   is exit 2 with the reason. Not with --khz.
Exit status: 0 when an entry was shown, 1 when none was found, 2 for a
mistake on the command line, no ORLX.LOG in the folder ("orlx: no ORLX.LOG
in this folder") or a log that cannot be read. For example:
  orlx --now                   what starts in this ten-minute slot
  orlx --khz 9580              what is on 9580 kHz
  orlx --csv > log.csv         the whole log for a spreadsheet
  orlx --now --tuned --rig-model 2 --rig-port localhost:4532
                               what starts now on the receiver's frequency

--sked FILE asks a schedule (the file --import reads) instead of ORLX.LOG:
one line per line of the schedule, not merged, in the terminal's character
set: kHz, start-end UTC, days as the schedule writes them (blank: every
day), ITU, station, languages, target area; ordered by kHz, then start.
ORLX_SKED names the file when --sked is given without one. The filters
combine, and with no time asked every line is shown:
  --now            on the air now, in the true UTC: start <= now < end on a
                   day it runs; 2330-0030 runs into the next morning,
                   0000-2400 all day; out of its season's Start and Stop
                   dates it is not on the air; irregular days (irr, 1.Sa,
                   a date) name no weekday and are left out
  --at HHMM        the same at HHMM of today's UTC date, or with --day DAY
                   of the next such day (today included)
  --next MIN       those starting within the next MIN minutes (1 to 1440),
                   from now or --at HHMM, ordered by start time
  --lang, --target, --station   as --import has them
  --find TEXT      "ITU - Station" holds TEXT, as the log query's --find
  --khz N          on N kHz exactly; --khz LOW-HIGH from LOW to HIGH
  --tuned          within 1 kHz of the receiver's frequency, as for the log
  --csv            every column of the lines and the mark, UTF-8, CR LF
  --qth PLACE      the listener's place (else ORLX_QTH): 52.52,13.40 in
                   degrees (south, west negative) or a locator (JO62qm);
                   after the target each line then gives its transmitter
                   site (Remarks code and name, from the site list), the
                   distance in km, the bearing from north and the path's
                   light at the instant asked (--list: now): day (sun up
                   all along), night (below -6 degrees all along), grey;
                   --csv adds site,site_name,site_lat,site_lon,km,bearing,
                   path; --tuned lists the nearest first and says how many
  --within KM      with a place: transmitters at most KM km away
  --path LIGHT     with a place: paths in night, day or grey
  --sites FILE     the site list in the publisher's form (else ORLX_SITES,
                   else the one built in)
A "*" before a line: ORLX.LOG (none: no marks) holds the entry --import
makes of it (day, start, "ITU - Station"). Exit status as the queries';
a FILE that cannot be read or is not a schedule is exit 2; malformed
lines are skipped and counted on standard error. For example:
  orlx --sked sked-a25.csv --now --lang E      what can be heard now
  orlx --sked sked-a25.csv --next 30 --target Eu   what is coming up
  orlx --sked sked-a25.csv --now --tuned \
       --rig-model 2 --rig-port localhost:4532     what am I hearing

--wait sleeps until the next start, within 7 days, of an entry of ORLX.LOG
that --find, --khz and --day DAY (that UTC day only) take, or with --sked
of a line of the schedule that its filters take (days and seasons as
--next has them), in the true UTC; then prints the lines that start in
that minute as the query or --next prints them, rings the bell when
standard output is a terminal, and ends (exit 0). The log or the schedule
is read once, when the wait begins, with no lock held. Nothing starting
within 7 days is exit 1 at once; a clock set past the start, or a machine
asleep past it, by more than a minute is exit 1 with "orlx: missed the
start at 1400 by 12 minutes"; SIGINT and SIGTERM end it at once with exit
130 and 143 and no output.
  --before MIN     ends the wait MIN minutes (0 to 120) before the start;
                   a start whose notice is already past is not waited for
  --tune           at the start (not at --before) tunes the receiver of the
                   rig options to the first line's first frequency (the
                   schedule's kHz) in --rig-mode, and says "Tuned 9580 kHz"
                   or why not on standard error; a failed tuning is exit 3
For example, a notice 5 minutes before each English broadcast to Europe:
  while line=$(orlx --sked sked-a25.csv --wait --before 5 --lang E \
                    --target Eu -s); do notify-send "$line"; sleep 60; done

--add-heard logs one reception in ORLX.RCV, heard now, on the disk before
it returns, and prints it as --heard lists it. The frequency is --khz N, or
with --tuned the receiver's frequency, mode and signal strength (it is
only read: --rig-mode sets nothing); the station, language and target
come from the log's entry of the UTC slot on the air within 1 kHz, or
with --sked [FILE] the schedule's line on the air.
No such line, or lines of several stations: nothing is added (exit 1)
unless --station TEXT names the station, which it always does.
  --sinpo NNNNN    five digits, each 1 to 5
  --remarks TEXT   free remarks, up to 80 characters
  --at HHMM        heard at HHMM UTC today (yesterday if still to come)
  --mode MODE      AM, USB, LSB, SAM...; else the rig's, else AM
  --qth PLACE      the listener's place (else ORLX_QTH), kept with the
                   reception; with --sked the line's transmitter site and
                   its distance are kept too (ADIF's LAT, LON, DISTANCE)
--heard lists the receptions, oldest first (exit status as the queries'):
  --find TEXT      whose station holds TEXT, as the log query's --find
  --khz N|LOW-HIGH on N kHz, or from LOW to HIGH
  --since DATE     heard on YYYY-MM-DD or later
  --qsl STATE      none: no card sent yet; sent: sent, not received; received
  --csv            every field as CSV, UTF-8, CR LF line ends
  --adif           an ADIF 3.1 ADI file for other loggers, in ASCII
For example:
  orlx --add-heard --khz 9580 --sinpo 45434 --remarks "ID at 2100"
  orlx --heard --adif > receptions.adi

Environment:
  ORLX_SKED       the schedule of --sked given without FILE.
  ORLX_QTH        the listener's place of --sked and --add-heard without --qth.
  ORLX_SITES      the site list of --sked without --sites, and of --add-heard.
  ORLX_EMS_PAGES  free expanded-memory pages (16 KB each) for the run:
                  0 to 32767, 2048 by default. The run accepts pages x 163.84
                  records, at most 5000 (31 pages or more). Below 7 pages
                  ORLX shows the title, then "This Programs requires EMS
                  (LIM3.2 or higher) to run !!" for 5 seconds or until a key.
  NO_COLOR        set and not empty: the screen is shown without colours.
  LANG, LC_ALL    the terminal's character set: UTF-8 or an 8-bit one.

Files, in the current folder (or DIR of -C):
  ORLX.LOG  the log: 66-byte records, created empty when missing
  ORLX.TXT  written by F6: one 76-character line per entry, ended by CR LF
  ORLX.RCV  the receptions: a header, then 191-byte records ended by CR LF
            (236 bytes in version 02, with the places)

Keys:
  Main menu   F1 new entries   F2 search, tag, edit   F3 list and edit
              F4 sort   F5 Track Mode   F6 write ORLX.TXT
              F7 search, tag, delete   F8 quit
  Entry form  Enter next field   F1 validate   Esc abort
              A new form starts with the values just entered.
  Text field  Left Right Home End, Ctrl+Left Ctrl+Right by word, Tab,
              Backspace, Del, Ctrl+End clears to the end, Ins insert or
              overwrite (typing overwrites at first)
  Lists       Up Down PgUp PgDn Home End, Enter choose, Esc back,
              the mouse to point and click; Space tags (F2, F7);
              Left Right the previous or next 500 entries (F3)
  Track Mode  Esc back; T tunes the receiver (with --rig-model)
  Receptions  H in F3, F2, F7 and Track Mode logs a reception of the
              highlighted entry (Track Mode: the tuned, else the first
              line) in a form: Enter, Tab or Down next field, Up back,
              F1 saves, Esc aborts; R there lists the receptions, newest
              first: Enter edits one, Del deletes it after a Y, Esc back
A key cuts the title short at start-up and at quit.
)";

// Comma-separated codes, blanks around them dropped.
std::vector<std::string> Codes(const std::string& list) {
  // Gives owned strings, as the parts are only views of the text being split.
  std::vector<std::string> codes;
  for (std::string_view part : platform::Split(list, ',')) {
    const std::string_view code = platform::TrimBlanks(part, " ");
    // Empty parts are dropped, so "E,,F" gives E and F, and "," gives an empty list, which
    // SetCodes reports as a missing code.
    if (!code.empty()) codes.emplace_back(code);
  }
  return codes;
}

// The station text as typed, in UTF-8 like the schedule's text, read by
// the schedule's rule: UTF-8 when it is valid UTF-8, else Latin-1 byte for
// byte (an 8-bit terminal).
std::string TypedAsUtf8(const std::string& typed) {
  return platform::TextAsUtf8(typed, nullptr);
}

// What the options have set so far, while the words are read.
struct Seen {
  // The result itself, handed back at the end. The other fields serve only to judge the line and
  // to word its problems, and are gone once it is parsed.
  CommandLine c;
  // These three are set by the setters, so they are complete only after CollectOptions has run. A
  // setter that must know about --import uses importGiven instead.
  bool help = false, version = false, import = false;
  // Holds the name with its dashes, ready for a message; empty means that no rig option was typed.
  std::string rigOption;     // the first --rig-* option given
  bool importGiven = false;  // --import is somewhere on the line
  // Doubles as the flag that the line is a query at all, see AsksQuery. The --khz setter fills it
  // by itself, as only one of its readings is a query.
  std::string queryOption;   // the first query option typed
  bool dayGiven = false;
  bool sked = false;       // --sked, with or without FILE
  // Known before the first setter runs, unlike sked, so that "--khz 9580 --sked FILE" and "--sked
  // FILE --khz 9580" mean the same.
  bool skedGiven = false;  // --sked is somewhere on the line
  bool nextGiven = false;
  std::string placeOption;  // the first of --qth, --sites, --within, --path
  // The readings of --khz store into different places, so this is the one mark that tells the
  // --tuned rule that any of them was used.
  bool khzGiven = false;    // --khz, whatever it is taken for
  bool beforeGiven = false;
  // The first option typed that asks an answer now (--list, --now, --at,
  // --next, --csv, --tuned): none goes with --wait.
  std::string answerNow;
  // The first filter given, as the problem it is without its command.
  std::string filterOption;
  // A non-empty value means that a plain word was typed, which an import and the queries refuse.
  // The full-screen run takes its words from c.tail instead.
  std::string zone;  // the first word that is no option and not empty
};

// A whole number from 1 to 2^31 - 1, digits only.
bool PositiveNumber(const std::string& v, int* out) {
  // At most 10 digits keeps std::stoll within range: the largest text let through is 9999999999.
  // Leading zeros count towards the 10, so "0000009600" is 9600 but one more zero is refused. A
  // sign, a blank or a decimal point fails the digit test.
  if (v.empty() || v.size() > 10 || v.find_first_not_of("0123456789") != std::string::npos)
    return false;
  const long long n = std::stoll(v);
  // 2147483647 passes, 2147483648 does not, so the cast to int below loses nothing. Zero is
  // refused too, and `out` is left untouched on each failure, which lets callers use 0 as "not
  // given".
  if (n < 1 || n > 0x7FFFFFFF) return false;
  *out = int(n);
  return true;
}

// Takes an option's value into `s`; returns what is wrong with it, or "".
using Setter = std::string (*)(Seen& s, const std::string& value);

std::string SetCodes(std::vector<std::string>& into, const std::string& option, const char* example,
                     const std::string& value) {
  // Adds to what is there instead of replacing it, so "--lang E --lang F" selects the same codes
  // as "--lang E,F". When no code is left, `into` is not changed.
  std::vector<std::string> codes = Codes(value);
  if (codes.empty()) return option + " needs codes such as " + example;
  into.insert(into.end(), codes.begin(), codes.end());
  return "";
}

// One option: how it is typed, and what it sets.
struct OptionRow {
  // The rows below are filled by position, with trailing fields left at their defaults. A new
  // field therefore belongs at the end; put in between, it would shift the true and false values
  // of the rows that spell them out.
  platform::OptionSpec spec;
  Setter set;
  bool importOnly = false;      // a filter of --import: an error without it
  const char* needs = nullptr;  // what its missing value is said to be; null: "a value"
  bool rig = false;             // a rig option: not with --import, the others need --rig-model
  bool query = false;           // asks the log: goes neither with --import nor a zone
  bool skedFilter = false;      // with importOnly: a filter of --sked too
  bool answersNow = false;      // asks what is in the log or schedule now: not with --wait
};

// A row's position is its identity: ParseCommandLine copies the specs in this order and
// OptionFound::row indexes back into this table. The setters capture nothing, so they convert to
// plain function pointers and can share state only through Seen. They run once per option typed; a
// repeated option mostly overwrites its earlier value, while the code lists and --directory
// collect.
const OptionRow kOptions[] = {
    {{"help", false, 'h'},
     [](Seen& s, const std::string&) {
       // Only noted here. The rest of the line is still read, and ChooseAction lets an unknown
       // option win over help.
       s.help = true;
       return std::string();
     }},
    {{"version"},
     [](Seen& s, const std::string&) {
       s.version = true;
       return std::string();
     }},
    {{"import", true},
     [](Seen& s, const std::string& v) {
       s.import = true;
       s.c.importFile = v;
       return std::string();
     },
     false,
     "the schedule's file name"},
    {{"lang", true},
     [](Seen& s, const std::string& v) {
       return SetCodes(s.c.filter.languages, "--lang", "E,F", v);
     },
     true,
     nullptr,
     false,
     false,
     true},
    {{"target", true},
     [](Seen& s, const std::string& v) {
       return SetCodes(s.c.filter.targets, "--target", "Eu,NAm", v);
     },
     true,
     nullptr,
     false,
     false,
     true},
    {{"station", true},
     [](Seen& s, const std::string& v) {
       if (v.empty()) return std::string("--station needs a part of a station name");
       // Converted here because the filter is compared with schedule text, which is UTF-8; --find
       // below keeps its text as typed.
       s.c.filter.station = TypedAsUtf8(v);
       return std::string();
     },
     true,
     nullptr,
     false,
     false,
     true},
    // With --import the range of the import's filter; with --sked that
    // range or one number as the range N-N; else the query's one number.
    {{"khz", true},
     [](Seen& s, const std::string& v) {
       // Set before the value is read, in whichever way it is then taken. The two range readings
       // leave query.khz alone, so that field could not tell the --tuned rule that kHz were named.
       s.khzGiven = true;
       // With --sked a value without a dash is one frequency, stored as a range with equal ends:
       // 9580 becomes 9580 to 9580. A value with a dash goes on to the LOW-HIGH code at the end of
       // this setter.
       if (s.skedGiven && v.find('-') == std::string::npos) {
         double n = 0;
         if (!ops::ParseKhz(v, &n))
           return "--khz needs a number of kHz or LOW-HIGH, such as 9580 or 5900-6200, not \"" + v +
                  "\"";
         s.c.filter.khzRange = true;
         s.c.filter.lowKhz = s.c.filter.highKhz = n;
         return std::string();
       }
       // Neither --import nor --sked is on the line, so this asks the log. The number found must
       // be the only one and must spell the whole value, so that no part of what was typed is
       // dropped unnoticed.
       if (!s.importGiven && !s.skedGiven) {
         const std::vector<ops::Frequency> n = ops::FrequenciesOf(v);
         if (n.size() != 1 || n[0].text != v)
           return "--khz needs one number of kHz, such as 9580 (LOW-HIGH goes with --import), "
                  "not \"" +
                  v + "\"";
         // Done by hand, since the row's query flag is false: with --import this same option is a
         // filter, and a flag in the table would make the line break the rule that a query goes
         // not with --import.
         if (s.queryOption.empty()) s.queryOption = "--khz";
         s.c.query.khz = n[0].khz;
         return std::string();
       }
       // Splits at the first dash: "5900-6200" gives 5900 and 6200. The order of the tests
       // matters, as the halves are cut only once a dash is known to be there. Equal ends such as
       // 6000-6000 are accepted, a LOW above HIGH is not.
       const size_t dash = v.find('-');
       double low = 0, high = 0;
       if (dash == std::string::npos || !ops::ParseKhz(v.substr(0, dash), &low) ||
           !ops::ParseKhz(v.substr(dash + 1), &high) || low > high)
         return "--khz needs LOW-HIGH in kHz, such as 5900-6200, not \"" + v + "\"";
       // The flag says that the two bounds are in force; they are set together with it and only
       // after both halves have been read.
       s.c.filter.khzRange = true;
       s.c.filter.lowKhz = low;
       s.c.filter.highKhz = high;
       return std::string();
     }},
    {{"dry-run"},
     [](Seen& s, const std::string&) {
       // This row has importOnly but not skedFilter, so --dry-run is refused with --sked while
       // --lang, --target and --station are taken there.
       s.c.dryRun = true;
       return std::string();
     },
     true},
    {{"rig-model", true},
     [](Seen& s, const std::string& v) {
       // Written straight into the settings. As PositiveNumber refuses 0, a model of 0 reliably
       // means that no --rig-model was given, and the combination rules test for just that.
       if (!PositiveNumber(v, &s.c.rig.model))
         return "--rig-model needs Hamlib's model number (rigctl -l), not \"" + v + "\"";
       return std::string();
     },
     false,
     "Hamlib's model number",
     true},
    {{"rig-port", true},
     [](Seen& s, const std::string& v) {
       if (v.empty()) return std::string("--rig-port needs a device or HOST:PORT");
       if (!platform::RigPortNumberValid(v))
         return "--rig-port needs a port from 1 to 65535 after the host, not \"" + v + "\"";
       s.c.rig.port = v;
       return std::string();
     },
     false,
     "a device or HOST:PORT",
     true},
    {{"rig-speed", true},
     [](Seen& s, const std::string& v) {
       if (!PositiveNumber(v, &s.c.rig.speed))
         return "--rig-speed needs a speed in baud, such as 9600, not \"" + v + "\"";
       return std::string();
     },
     false,
     "a speed in baud",
     true},
    {{"rig-mode", true},
     [](Seen& s, const std::string& v) {
       if (!platform::RigModeKnown(v))
         return "--rig-mode needs one of Hamlib's mode names, such as AM or USB, not \"" + v + "\"";
       s.c.rig.mode = v;
       return std::string();
     },
     false,
     "a mode name such as AM",
     true},
    {{"directory", true, 'C'},
     [](Seen& s, const std::string& v) {
       // An empty DIR would leave a script in the folder it was started in.
       if (v.empty()) return std::string("--directory needs a folder");
       // Each -C is appended in the order typed, so a second one does not replace the first.
       s.c.directories.push_back(v);
       return std::string();
     },
     false,
     "a folder"},
    // Goes with an import and every query; checked below.
    {{"no-messages", false, 's'},
     [](Seen& s, const std::string&) {
       s.c.noMessages = true;
       return std::string();
     }},
    // The queries: rig = false, query = true.
    {{"list"},
     [](Seen&, const std::string&) { return std::string(); },
     false,
     nullptr,
     false,
     true,
     false,
     true},
    {{"now"},
     [](Seen& s, const std::string&) {
       s.c.query.now = true;
       return std::string();
     },
     false,
     nullptr,
     false,
     true,
     false,
     true},
    {{"at", true},
     [](Seen& s, const std::string& v) {
       // Two forms of the time are kept. The log's query needs the ten-minute slot, the schedule
       // the exact minute: 1435 is the slot 1430 here, and 14 * 60 + 35 = 875 minutes below.
       s.c.query.slot = ops::SlotOfTime(v);
       if (!s.c.query.slot)
         return "--at needs a time hhmm (hour 00-23, minute 00-59), not \"" + v + "\"";
       // Relies on the check above: substr and std::stoi would throw on text that is too short or
       // has no digits, so this must stay behind the return for a bad time.
       s.c.sked.atMinute = std::stoi(v.substr(0, 2)) * 60 + std::stoi(v.substr(2));
       return std::string();
     },
     false,
     "a time hhmm",
     false,
     true,
     false,
     true},
    {{"day", true},
     [](Seen& s, const std::string& v) {
       // Kept beside the day itself so that the rule on --day can ask whether it was typed,
       // without reading a meaning into the day's number.
       s.dayGiven = true;
       s.c.query.day = ops::WeekdayOfName(v);
       // 0 is the answer for a name that is no weekday, so it can never stand for a real day.
       if (s.c.query.day == 0)
         return "--day needs a day name, Sunday to Saturday or Sun to Sat, not \"" + v + "\"";
       return std::string();
     },
     false,
     "a day name",
     false,
     true},
    {{"find", true},
     [](Seen& s, const std::string& v) {
       if (v.empty()) return std::string("--find needs a part of a station name");
       s.c.query.station = v;
       return std::string();
     },
     false,
     "a part of a station name",
     false,
     true},
    {{"csv"},
     [](Seen& s, const std::string&) {
       s.c.query.csv = true;
       return std::string();
     },
     false,
     nullptr,
     false,
     true,
     false,
     true},
    // The receiver's frequency as the kHz filter; the rig options say how
    // to reach it.
    {{"tuned"},
     [](Seen& s, const std::string&) {
       // Stores only the wish. The frequency is not read while the line is parsed, and the rules
       // later insist on a --rig-model.
       s.c.query.tuned = true;
       return std::string();
     },
     false,
     nullptr,
     false,
     true,
     false,
     true},
    // The schedule's query; its FILE may be left to ORLX_SKED (a missing
    // value is taken as that, below).
    {{"sked", true},
     [](Seen& s, const std::string& v) {
       // Runs only when a FILE was typed. For a --sked without one, CollectOptions sets the same
       // flag itself and leaves the file name alone.
       s.sked = true;
       s.c.sked.file = v;
       return std::string();
     },
     false,
     nullptr,
     false,
     true},
    {{"wait"},
     [](Seen& s, const std::string&) {
       s.c.wait.on = true;
       return std::string();
     },
     false,
     nullptr,
     false,
     true},
    {{"before", true},
     [](Seen& s, const std::string& v) {
       // Needed because 0 is a legal number of minutes, so the stored value cannot show whether
       // --before was typed.
       s.beforeGiven = true;
       // PositiveNumber does not fit here, as it refuses 0. Three digits at most, and digits only,
       // keep std::stoi from throwing; it is reached last for that reason. 120 passes, 121 does
       // not.
       if (v.empty() || v.size() > 3 || v.find_first_not_of("0123456789") != std::string::npos ||
           std::stoi(v) > 120)
         return "--before needs minutes from 0 to 120, not \"" + v + "\"";
       s.c.wait.before = std::stoi(v);
       return std::string();
     },
     false,
     "minutes from 0 to 120"},
    {{"tune"},
     [](Seen& s, const std::string&) {
       // Not marked as a query or a rig option in its row: it only has meaning together with
       // --wait and --rig-model, and two rules below demand both.
       s.c.wait.tune = true;
       return std::string();
     }},
    {{"next", true},
     [](Seen& s, const std::string& v) {
       s.nextGiven = true;
       // The limit is tested only after the number has been read, and 24 * 60 is one day, 1440
       // minutes. A value such as 2000 is already stored when it is refused, but the problem
       // returned keeps the line from being acted on.
       if (!PositiveNumber(v, &s.c.sked.next) || s.c.sked.next > 24 * 60)
         return "--next needs minutes from 1 to 1440, not \"" + v + "\"";
       return std::string();
     },
     false,
     "minutes from 1 to 1440",
     false,
     true,
     false,
     true},
    // Where the broadcasts come from, with --sked: the listener's place,
    // the site list, and the filters by distance and by the path's light.
    {{"qth", true},
     [](Seen& s, const std::string& v) {
       // The four place options note themselves here instead of through a flag in the table. Only
       // the first is kept, as it is just the name that a message will mention.
       if (s.placeOption.empty()) s.placeOption = "--qth";
       s.c.sked.qth = v;
       return v.empty() ? std::string("--qth needs a place: 52.52,13.40 or JO62qm") : std::string();
     },
     false,
     "a place: 52.52,13.40 or JO62qm"},
    {{"sites", true},
     [](Seen& s, const std::string& v) {
       if (s.placeOption.empty()) s.placeOption = "--sites";
       s.c.sked.sites = v;
       return std::string();
     },
     false,
     "the site list's file"},
    {{"within", true},
     [](Seen& s, const std::string& v) {
       if (s.placeOption.empty()) s.placeOption = "--within";
       // Read into a local first, so that withinKm changes only for a valid distance.
       int km = 0;
       if (!PositiveNumber(v, &km))
         return "--within needs a distance in whole km, not \"" + v + "\"";
       s.c.sked.withinKm = km;
       return std::string();
     },
     false,
     "a distance in km"},
    {{"path", true},
     [](Seen& s, const std::string& v) {
       if (s.placeOption.empty()) s.placeOption = "--path";
       // Compared letter for letter, so "Night" is refused although day names are taken in any
       // case.
       if (v != "night" && v != "day" && v != "grey")
         return "--path needs night, day or grey, not \"" + v + "\"";
       s.c.sked.pathLight = v;
       return std::string();
     },
     false,
     "night, day or grey"},
};

// The row is tested first because it indexes the table, and an option that was not recognised has
// none. An --import without its FILE does not count, so a --khz beside it is read as if --import
// were absent. Comparing through string_view compares the letters, not the pointers.
bool IsImport(const platform::OptionFound& o) {
  return o.row >= 0 && o.error == platform::OptionFound::kNone &&
         std::string_view(kOptions[o.row].spec.name) == "import";
}

// --sked, given a FILE or not.
bool IsSked(const platform::OptionFound& o) {
  // A missing value is accepted here, since --sked may stand without a FILE; another error, such
  // as an ambiguous name, is not.
  return o.row >= 0 &&
         (o.error == platform::OptionFound::kNone ||
          o.error == platform::OptionFound::kMissingValue) &&
         std::string_view(kOptions[o.row].spec.name) == "sked";
}

// Marks whether --import and --sked are somewhere on the line, as what an
// option means may depend on them wherever they stand.
void NoteLeadingOptions(Seen& s, const platform::ParsedOptions& parsed) {
  // Must run before CollectOptions: the --khz setter and the test on filters read these two marks,
  // and --import or --sked may be typed after the option that depends on them.
  for (const platform::OptionFound& o : parsed.options) {
    if (IsImport(o)) s.importGiven = true;
    if (IsSked(o)) s.skedGiven = true;
  }
}

// Takes each option into s in the order typed: the first unknown or
// ambiguous one into s.c.badOption, the first filter given into
// s.filterOption. Returns the first problem of a single option (a value
// missing, unwanted or wrong), "" when there is none.
std::string CollectOptions(Seen& s, const platform::ParsedOptions& parsed) {
  CommandLine& c = s.c;
  std::string problem;
  // Keeps the first problem and drops later ones, so the user is told of the leftmost mistake
  // while the loop still goes through the rest of the line.
  auto note = [&problem](const std::string& p) {
    if (problem.empty()) problem = p;
  };
  for (const platform::OptionFound& o : parsed.options) {
    // Stays empty for an option without a row; the cases that can meet one use the word as typed
    // instead.
    const std::string name =
        o.row >= 0 ? std::string("--") + kOptions[o.row].spec.name : std::string();
    switch (o.error) {
      case platform::OptionFound::kUnknown:
      case platform::OptionFound::kAmbiguous:
        // Kept apart from `problem`, because ChooseAction ranks a bad option above --help and
        // every other problem below it. There is no row to go on with, hence the continue.
        if (c.badOption.empty()) {
          c.badOption = o.word;
          c.ambiguous = o.error == platform::OptionFound::kAmbiguous;
        }
        continue;
      case platform::OptionFound::kMissingValue: {
        // Must come before the general complaint about a missing value. The continue skips the
        // bookkeeping below the switch, so the query option has to be noted here as well; without
        // that, `--sked` alone would not count as a query for the rules.
        if (IsSked(o)) {  // no FILE: ORLX_SKED names it
          s.sked = true;
          if (s.queryOption.empty()) s.queryOption = "--sked";
          continue;
        }
        // Rows that leave the field null get the general wording: "--lang needs a value", but
        // "--day needs a day name".
        const char* needs = kOptions[o.row].needs;
        note(name + " needs " + (needs ? needs : "a value"));
        continue;
      }
      case platform::OptionFound::kUnwantedValue:
        note(name + " takes no value");
        continue;
      case platform::OptionFound::kNone:
        break;
    }
    const OptionRow& row = kOptions[o.row];
    // Stores a whole sentence, not a name, which the first combination rule reports when there is
    // no --import. With --sked on the line, --lang is not noted at all, but --dry-run still is.
    if (row.importOnly && s.filterOption.empty() && !(row.skedFilter && s.skedGiven))
      s.filterOption = name + (row.skedFilter ? " goes only with --import FILE or --sked FILE"
                                              : " goes only with --import FILE");
    // The names are noted before the setter runs and whether or not it accepts the value. Only the
    // first of each kind is kept, for use in messages.
    if (row.rig && s.rigOption.empty()) s.rigOption = name;
    if (row.query && s.queryOption.empty()) s.queryOption = name;
    if (row.answersNow && s.answerNow.empty()) s.answerNow = name;
    // The setter is called even when a problem is already known, as the call is the argument; note
    // then decides whether its text is kept.
    note(row.set(s, o.value));
  }
  return problem;
}

// `problem` when `broken`, else "".
std::string Broken(bool broken, const std::string& problem) {
  // Both arguments are worked out before the call, so a rule builds its message even when it is
  // not broken. The names used in a message may thus be empty, which does no harm as the text is
  // then dropped.
  return broken ? problem : std::string();
}

// Covers --sked and --wait as well as the log's queries. It is also all that makes --list work:
// its setter stores nothing, and the noted name alone turns the line into a query.
bool AsksQuery(const Seen& s) {
  return !s.queryOption.empty();
}

// The rules on options given together, in the order checked: each gives
// its problem when the line breaks it, else "".
using CombinationRule = std::string (*)(const Seen& s);
// The first broken rule supplies the message, so a special rule has to stand before a general one.
// Each rule sees a finished Seen and changes nothing in it.
const CombinationRule kCombinationRules[] = {
    [](const Seen& s) { return Broken(!s.import, s.filterOption); },
    [](const Seen& s) {
      return Broken(!s.rigOption.empty() && s.import, s.rigOption + " does not go with --import");
    },
    [](const Seen& s) {
      // "--now --rig-model 2" is refused, since nothing would use the receiver; adding --tuned, or
      // --wait with --tune, makes the rig options welcome.
      return Broken(!s.rigOption.empty() && AsksQuery(s) && !s.c.query.tuned && !s.c.wait.tune,
                    s.rigOption + " does not go with a query such as " + s.queryOption +
                        " (only --tuned reads the receiver, --tune with --wait tunes it)");
    },
    [](const Seen& s) {
      // Stands before the general rule on rig options without a model, so "--tuned --rig-port
      // DEVICE" is told what --tuned needs rather than what --rig-port goes with.
      return Broken(s.c.query.tuned && s.c.rig.model == 0,
                    "--tuned reads the receiver's frequency and needs --rig-model N");
    },
    [](const Seen& s) {
      return Broken(s.beforeGiven && !s.c.wait.on, "--before goes only with --wait");
    },
    [](const Seen& s) {
      return Broken(s.c.wait.tune && !s.c.wait.on, "--tune goes only with --wait");
    },
    [](const Seen& s) {
      return Broken(s.c.wait.tune && s.c.rig.model == 0,
                    "--tune tunes the receiver and needs --rig-model N");
    },
    [](const Seen& s) {
      // Depends on the answersNow flag of the rows. --find, --khz, --day and --sked do not carry
      // it, as they narrow down what is waited for.
      return Broken(s.c.wait.on && !s.answerNow.empty(),
                    "--wait waits for the next start and goes not with " + s.answerNow);
    },
    [](const Seen& s) {
      // Catches --rig-port, --rig-speed or --rig-mode for the full-screen run, where no query rule
      // applies.
      return Broken(!s.rigOption.empty() && s.c.rig.model == 0,
                    s.rigOption + " goes only with --rig-model N");
    },
    [](const Seen& s) {
      return Broken(s.import && !s.zone.empty(),
                    "--import takes no time zone, nor any other word: \"" + s.zone + "\"");
    },
    [](const Seen& s) {
      // Has to precede the next rule on queries: --sked counts as a query too and would otherwise
      // be said to ask the log.
      return Broken(s.sked && s.import, "--sked asks a schedule and goes not with --import");
    },
    [](const Seen& s) {
      return Broken(AsksQuery(s) && s.import,
                    s.queryOption + " asks the log and goes not with --import");
    },
    [](const Seen& s) {
      // Refuses "EST --now": the queries work in UTC, and a stray word would otherwise be ignored
      // in silence.
      return Broken(AsksQuery(s) && !s.zone.empty(),
                    "a query takes no time zone, nor any other word: \"" + s.zone + "\"");
    },
    [](const Seen& s) {
      return Broken(s.c.noMessages && !s.import && !AsksQuery(s),
                    "--no-messages goes only with --import FILE, --sked FILE or a query");
    },
    [](const Seen& s) {
      // With --at the day goes with the time asked; with --wait it limits which starts are waited
      // for. Beside --now or --list alone it would have no effect, so it is refused.
      return Broken(s.dayGiven && !s.c.query.slot && !s.c.wait.on,
                    "--day goes only with --at HHMM or --wait");
    },
    [](const Seen& s) {
      return Broken(s.c.query.tuned && s.khzGiven,
                    "--tuned and --khz both name the kHz: give one of them");
    },
    [](const Seen& s) {
      // Presence is tested with has_value, as the slot is optional and a time of 0000 is as valid
      // as any other.
      return Broken(s.c.query.now && s.c.query.slot.has_value(),
                    "--now and --at both name the slot: give one of them");
    },
    [](const Seen& s) {
      return Broken(s.nextGiven && !s.sked, "--next goes only with --sked FILE");
    },
    [](const Seen& s) {
      return Broken(!s.placeOption.empty() && !s.sked,
                    s.placeOption + " goes only with --sked FILE");
    },
    [](const Seen& s) {
      // Reached only with --sked on the line, as the rule before has turned the others away.
      return Broken(!s.placeOption.empty() && s.c.wait.on,
                    "--wait waits for the next start and goes not with " + s.placeOption);
    },
    [](const Seen& s) {
      // --next counts from the present unless --at gives another time, so --at may go with it but
      // --now may not.
      return Broken(s.nextGiven && s.c.query.now,
                    "--now and --next ask two things: give one of them");
    },
};

// The first combination rule the line breaks, "" when it keeps them all.
std::string CombinationProblem(const Seen& s) {
  // Stops at the first rule that returns a text; an empty text means that the rule is kept.
  for (const CombinationRule rule : kCombinationRules)
    if (std::string problem = rule(s); !problem.empty()) return problem;
  return std::string();
}

// What the line asks: an unknown option before --help and --version, they
// before a usage problem, then the import, the schedule's query, the log's
// query, and else the full-screen run with the other words as its tail.
void ChooseAction(Seen& s, const std::string& problem, const platform::ParsedOptions& parsed) {
  CommandLine& c = s.c;
  // The order of this chain is the order of precedence. "--help --bogus" ends as a bad option,
  // while "--help --khz x" still shows the help. --sked must be asked before AsksQuery, which is
  // true for it too.
  if (!c.badOption.empty()) {
    c.action = CommandLine::kBadOption;
  } else if (s.help) {
    c.action = CommandLine::kHelp;
  } else if (s.version) {
    c.action = CommandLine::kVersion;
  } else if (!problem.empty()) {
    c.action = CommandLine::kBadUsage;
    c.problem = problem;
  } else if (s.import) {
    c.action = CommandLine::kImport;
  } else if (s.sked) {
    c.action = CommandLine::kSked;
  } else if (AsksQuery(s)) {
    c.action = CommandLine::kQuery;
  } else {
    // The action is left as a new CommandLine has it. Every word is put in with a blank before it,
    // so "EST" gives " EST" and two words "a" and "b" give " a b". Words on any other kind of line
    // do not reach the tail.
    for (const std::string& w : parsed.positional) c.tail += ' ' + w;
  }
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& words) {
  // Must keep the table's order and leave no row out, or the row numbers that come back would
  // point to other options.
  std::vector<platform::OptionSpec> specs;
  for (const OptionRow& row : kOptions) specs.push_back(row.spec);
  const platform::ParsedOptions parsed = platform::ParseOptions(specs, words);

  Seen s;
  // These steps build on each other: the look-ahead first, then the setters that use it, then the
  // rules that need all setters done.
  NoteLeadingOptions(s, parsed);
  std::string problem = CollectOptions(s, parsed);
  // Takes the first word that is not empty. An empty word is passed over because an empty zone
  // stands for "no word typed" in the rules.
  for (const std::string& w : parsed.positional)
    if (s.zone.empty()) s.zone = w;
  // The combinations are judged only when each option is right by itself. A refused value leaves
  // its setting unfilled, and a rule could then blame the wrong option: after "--at 2561" there is
  // no slot, so a --day beside it would seem to lack its --at.
  if (problem.empty()) problem = CombinationProblem(s);
  ChooseAction(s, problem, parsed);
  return s.c;
}

std::string HelpText() {
  return kHelp;
}

std::string VersionText() {
  // The three literals are joined into one when compiled, so nothing is put together at run time.
  return "ORLX " ORLX_VERSION "\n";
}

// Returns the exit status when the line is fully answered here, or -1 when the caller still has
// the action to carry out. Nothing is printed in the latter case. Both streams are the caller's
// and stay open.
int AnswerCommandLine(const CommandLine& c, std::FILE* out, std::FILE* err) {
  switch (c.action) {
    case CommandLine::kRun:
    case CommandLine::kImport:
    case CommandLine::kQuery:
    case CommandLine::kSked:
      return -1;
    case CommandLine::kHelp:
      // Help that was asked for is a result, so it goes to `out` with status 0 and can be piped;
      // the complaints below go to `err` with status 2.
      std::fputs(HelpText().c_str(), out);
      return 0;
    case CommandLine::kVersion:
      std::fputs(VersionText().c_str(), out);
      return 0;
    case CommandLine::kBadOption:
      // Names the option as it was typed, not as the table spells it, because an unknown or
      // ambiguous one matches no single row.
      std::fprintf(err, "orlx: %s option \"%s\"; orlx --help tells the usage\n",
                   c.ambiguous ? "ambiguous" : "unknown", c.badOption.c_str());
      return 2;
    case CommandLine::kBadUsage:
      std::fprintf(err, "orlx: %s; orlx --help tells the usage\n", c.problem.c_str());
      return 2;
  }
  // Reached only by an action that none of the cases names; it is left to the caller like a run.
  return -1;
}

}  // namespace app
