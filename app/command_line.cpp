#include "app/command_line.h"

#ifndef ORLX_VERSION
#define ORLX_VERSION "unknown"
#endif

namespace app {

namespace {

constexpr char kHelp[] = R"(Usage: orlx [ZONE]
       orlx --help | --version

ORLX is a log book for shortwave listeners: broadcasts by day, start time
in UTC, station and frequencies, kept in ORLX.LOG in the current folder.

ZONE is the local time zone, which turns the clock's local time into UTC:
  EST  UTC-5, the default     MST  UTC-7
  DST  UTC-4                  PST  UTC-8
  CST  UTC-6
Any other name counts as EST; it is shown in capitals as typed.

Environment:
  ORLX_EMS_PAGES  free expanded-memory pages (16 KB each) for the run:
                  0 to 32767, 2048 by default. The run accepts pages x 163.84
                  records, at most 5000 (31 pages or more). Below 7 pages
                  ORLX ends at once with "This Programs requires EMS (LIM3.2
                  or higher) to run !!".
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

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& words) {
  CommandLine c;
  bool help = false, version = false;
  for (const std::string& w : words) {
    if (!IsOption(w)) continue;
    if (w == "--help") {
      help = true;
    } else if (w == "--version") {
      version = true;
    } else if (c.badOption.empty()) {
      c.badOption = w;
    }
  }
  if (!c.badOption.empty()) {
    c.action = CommandLine::kBadOption;
  } else if (help) {
    c.action = CommandLine::kHelp;
  } else if (version) {
    c.action = CommandLine::kVersion;
  } else {
    for (const std::string& w : words) c.tail += ' ' + w;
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
  }
  return -1;
}

}  // namespace app
