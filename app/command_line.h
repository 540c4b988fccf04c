// The command line: the time-zone name, or one of the two options that
// answer without starting the program (--help, --version).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace app {

struct CommandLine {
  enum Action { kRun, kHelp, kVersion, kBadOption };
  Action action = kRun;
  std::string tail;       // kRun: the command tail, the words joined by blanks
  std::string badOption;  // kBadOption: the first option not known
};

// Every word that begins with "-" is an option; --help and --version are
// the only ones known.
CommandLine ParseCommandLine(const std::vector<std::string>& words);

std::string HelpText();
std::string VersionText();

// Answers --help, --version or a bad option: prints on out or err and
// returns the exit code (0, or 2 for a bad option). -1 for kRun.
int AnswerCommandLine(const CommandLine& c, std::FILE* out, std::FILE* err);

}  // namespace app
