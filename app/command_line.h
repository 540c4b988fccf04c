// The command line: the time-zone name, one of the two options that answer
// without starting the program (--help, --version), or an import of a
// broadcast schedule with its filters.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "ops/schedule_import.h"

namespace app {

struct CommandLine {
  enum Action { kRun, kHelp, kVersion, kImport, kBadOption, kBadUsage };
  Action action = kRun;
  std::string tail;       // kRun: the command tail, the words joined by blanks
  std::string badOption;  // kBadOption: the first option not known
  std::string problem;    // kBadUsage: what is wrong with the words
  // kImport: the schedule file, its filters, and whether only to tell.
  std::string importFile;
  ops::ImportFilter filter;
  bool dryRun = false;
};

// Every word that begins with "-" is an option: --help, --version, and
// --import FILE with --lang CODES, --target CODES, --station TEXT,
// --khz LOW-HIGH and --dry-run. An option's value is the word after it.
// The filters go only with --import, which takes no time zone.
CommandLine ParseCommandLine(const std::vector<std::string>& words);

std::string HelpText();
std::string VersionText();

// Answers --help, --version or a bad option or usage: prints on out or err
// and returns the exit code (0, or 2 for a bad option). -1 for kRun and
// kImport.
int AnswerCommandLine(const CommandLine& c, std::FILE* out, std::FILE* err);

}  // namespace app
