#include "app/command_line.h"

#include <cstdint>
#include <string_view>

#ifndef ORLX_VERSION
#define ORLX_VERSION "unknown"
#endif

namespace app {

namespace {

constexpr char kHelp[] = R"(Usage: orlx [ZONE]
       orlx --import FILE [--lang CODES] [--target CODES] [--station TEXT]
                          [--khz LOW-HIGH] [--dry-run]
       orlx -h | --help | --version

ORLX is a log book for shortwave listeners: broadcasts by day, start time
in UTC, station and frequencies, kept in ORLX.LOG in the current folder.

ZONE is the local time zone; ORLX works on the system's true UTC whatever
zone the machine is set to, and ZONE sets the status line and how far its
local clock runs behind UTC:
  EST  UTC-5, the default     MST  UTC-7
  DST  UTC-4                  PST  UTC-8
  CST  UTC-6
Any other name counts as EST; it is shown in capitals as typed.

--import FILE adds the broadcasts of a public schedule to ORLX.LOG, tells
what it did and ends. FILE is ';'-separated Latin-1 text, one broadcast a
line: kHz;hhmm-hhmm;days;ITU;station;languages;target area;remarks;...
Each broadcast is entered for its days (Daily, Weekdays, Weekends, single
days) with the station as "ITU - Station"; broadcasts of one station, time
and day share an entry with their kHz in ascending order. Days that name
no fixed weekday (irr, alt, 1.Sa, a date) and malformed lines are skipped
and counted; entries the log has already are not added again, nor any
past Max Records. Its options (the filters combine):
  --lang CODES     only broadcasts in one of these languages (E,F)
  --target CODES   only those for one of these target areas (Eu,NAm)
  --station TEXT   only stations whose name holds TEXT, in any case
  --khz LOW-HIGH   only LOW to HIGH kHz, both included (5900-6200)
  --dry-run        tells what would be added and writes nothing
For example, the English broadcasts of a schedule, then Track Mode (F5):
  orlx --import sked-a25.csv --lang E && orlx

Environment:
  ORLX_EMS_PAGES  free expanded-memory pages (16 KB each) for the run:
                  0 to 32767, 2048 by default. The run accepts pages x 163.84
                  records, at most 5000 (31 pages or more). Below 7 pages
                  ORLX shows the title, then "This Programs requires EMS
                  (LIM3.2 or higher) to run !!" for 5 seconds or until a key.
  NO_COLOR        set and not empty: the screen is shown without colours.
  LANG, LC_ALL    the terminal's character set: UTF-8 or an 8-bit one.

Files, in the current folder:
  ORLX.LOG  the log: 66-byte records, created empty when missing
  ORLX.TXT  written by F6: one 76-character line per entry, ended by CR LF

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
  Track Mode  Esc back
A key cuts the title short at start-up and at quit.
)";

bool IsOption(const std::string& w) {
  return w.size() > 1 && w[0] == '-';
}

// The options that take the next word as their value.
constexpr const char* kValueOptions[] = {"--import", "--lang", "--target", "--station", "--khz"};

bool TakesValue(const std::string& w) {
  for (const char* o : kValueOptions)
    if (w == o) return true;
  return false;
}

// Comma-separated codes, blanks around them dropped.
std::vector<std::string> Codes(const std::string& list) {
  std::vector<std::string> codes;
  size_t at = 0;
  while (at <= list.size()) {
    size_t end = list.find(',', at);
    if (end == std::string::npos) end = list.size();
    std::string code = list.substr(at, end - at);
    code.erase(0, code.find_first_not_of(' '));
    code.erase(code.find_last_not_of(' ') + 1);
    if (!code.empty()) codes.push_back(code);
    at = end + 1;
  }
  return codes;
}

// The station text as typed, in Latin-1 like the schedule: UTF-8 when it
// is valid UTF-8 within Latin-1, else byte for byte (an 8-bit terminal).
std::string TypedToLatin1(const std::string& typed) {
  std::string out;
  for (size_t i = 0; i < typed.size(); ++i) {
    const unsigned char c = typed[i];
    if (c < 0x80) {
      out += char(c);
    } else if ((c == 0xC2 || c == 0xC3) && i + 1 < typed.size() &&
               (uint8_t(typed[i + 1]) & 0xC0) == 0x80) {
      out += char(((c & 0x03) << 6) | (uint8_t(typed[++i]) & 0x3F));
    } else {
      return typed;
    }
  }
  return out;
}

// Sets one filter from its option's value; false with the problem.
bool SetFilter(CommandLine& c, const std::string& option, const std::string& value,
               std::string* problem) {
  ops::ImportFilter& f = c.filter;
  if (option == "--lang" || option == "--target") {
    std::vector<std::string> codes = Codes(value);
    if (codes.empty()) {
      *problem = option + " needs codes such as " + (option == "--lang" ? "E,F" : "Eu,NAm");
      return false;
    }
    std::vector<std::string>& into = option == "--lang" ? f.languages : f.targets;
    into.insert(into.end(), codes.begin(), codes.end());
  } else if (option == "--station") {
    if (value.empty()) {
      *problem = "--station needs a part of a station name";
      return false;
    }
    f.station = TypedToLatin1(value);
  } else if (option == "--khz") {
    const size_t dash = value.find('-');
    double low = 0, high = 0;
    if (dash == std::string::npos || !ops::ParseKhz(value.substr(0, dash), &low) ||
        !ops::ParseKhz(value.substr(dash + 1), &high) || low > high) {
      *problem = "--khz needs LOW-HIGH in kHz, such as 5900-6200, not \"" + value + "\"";
      return false;
    }
    f.khzRange = true;
    f.lowKhz = low;
    f.highKhz = high;
  }
  return true;
}

// The words in one form: "-h" is "--help", "--opt=value" is "--opt value",
// and after "--" every word is positional (marked by a leading NUL, which
// no typed word holds, and dropped again by the parser).
std::string Positional(std::string_view w) {
  std::string s(1, '\0');
  s.append(w);
  return s;
}

std::vector<std::string> UsualForms(const std::vector<std::string>& in) {
  std::vector<std::string> out;
  bool options = true;
  for (const std::string& w : in) {
    if (!options) {
      out.push_back(Positional(w));
    } else if (w == "--") {
      options = false;
    } else if (w == "-h") {
      out.push_back("--help");
    } else if (w.rfind("--", 0) == 0 && w.find('=') != std::string::npos) {
      const size_t eq = w.find('=');
      out.push_back(w.substr(0, eq));
      out.push_back(Positional(std::string_view(w).substr(eq + 1)));
    } else {
      out.push_back(w);
    }
  }
  return out;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& typed) {
  const std::vector<std::string> words = UsualForms(typed);
  auto plain = [](const std::string& w) { return !w.empty() && w[0] == '\0' ? w.substr(1) : w; };
  CommandLine c;
  bool help = false, version = false, import = false;
  std::string problem, filterOption, zone;
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& w = words[i];
    if (!IsOption(w)) {
      if (zone.empty()) zone = plain(w);
    } else if (w == "--help") {
      help = true;
    } else if (w == "--version") {
      version = true;
    } else if (w == "--dry-run") {
      c.dryRun = true;
      if (filterOption.empty()) filterOption = w;
    } else if (TakesValue(w)) {
      // A value is the next word, unless that is another long option.
      if (i + 1 == words.size() || words[i + 1].rfind("--", 0) == 0 ||
          words[i + 1] == std::string(1, '\0')) {
        if (problem.empty())
          problem = w + (w == "--import" ? " needs the schedule's file name" : " needs a value");
        continue;
      }
      const std::string value = plain(words[++i]);
      if (w == "--import") {
        import = true;
        c.importFile = value;
        continue;
      }
      if (filterOption.empty()) filterOption = w;
      std::string p;
      if (!SetFilter(c, w, value, &p) && problem.empty()) problem = p;
    } else if (c.badOption.empty()) {
      c.badOption = w;
    }
  }
  if (problem.empty() && !import && !filterOption.empty())
    problem = filterOption + " goes only with --import FILE";
  if (problem.empty() && import && !zone.empty())
    problem = "--import takes no time zone, nor any other word: \"" + zone + "\"";

  if (!c.badOption.empty()) {
    c.action = CommandLine::kBadOption;
  } else if (help) {
    c.action = CommandLine::kHelp;
  } else if (version) {
    c.action = CommandLine::kVersion;
  } else if (!problem.empty()) {
    c.action = CommandLine::kBadUsage;
    c.problem = problem;
  } else if (import) {
    c.action = CommandLine::kImport;
  } else {
    for (const std::string& w : words) c.tail += ' ' + plain(w);
  }
  return c;
}

std::string HelpText() {
  return kHelp;
}

std::string VersionText() {
  return "ORLX " ORLX_VERSION "\n";
}

int AnswerCommandLine(const CommandLine& c, std::FILE* out, std::FILE* err) {
  switch (c.action) {
    case CommandLine::kRun:
    case CommandLine::kImport:
      return -1;
    case CommandLine::kHelp:
      std::fputs(HelpText().c_str(), out);
      return 0;
    case CommandLine::kVersion:
      std::fputs(VersionText().c_str(), out);
      return 0;
    case CommandLine::kBadOption:
      std::fprintf(err, "orlx: unknown option \"%s\"; orlx --help tells the usage\n",
                   c.badOption.c_str());
      return 2;
    case CommandLine::kBadUsage:
      std::fprintf(err, "orlx: %s; orlx --help tells the usage\n", c.problem.c_str());
      return 2;
  }
  return -1;
}

}  // namespace app
