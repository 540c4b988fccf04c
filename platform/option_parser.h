// Command-line options in the usual forms, found by the C library's long
// option scanner: "--name value", "--name=value", a unique prefix of a long
// name ("--imp" for "--import"), a short letter ("-h", "-hx" as "-h -x",
// "-xVALUE" or "-x VALUE"), and "--" ending the options. Options and other
// words may be mixed in any order; nothing is printed and nothing ends the
// program: every mistake comes back as data.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace platform {

// One row of an option table.
struct OptionSpec {
  const char* name;         // the long name without its dashes: "import"
  bool takesValue = false;  // whether it is given a value
  char letter = 0;          // its short form ('h' for "-h"), 0 for none
};

// One option as typed, or one mistake, in the order of the words.
struct OptionFound {
  enum Error {
    kNone,
    kUnknown,        // no such option
    kAmbiguous,      // a prefix of more than one long name
    kMissingValue,   // the last word, "--name=" with nothing after the '=',
                     // or followed by a word that begins with "--"
    kUnwantedValue,  // "--name=value" for an option without a value
  };
  Error error = kNone;
  int row = -1;       // the table row; -1 for kUnknown and kAmbiguous
  std::string word;   // the option as typed, without any "=value"
  std::string value;  // kNone: the value of an option that takes one
};

struct ParsedOptions {
  std::vector<OptionFound> options;     // the options and the mistakes, in order
  std::vector<std::string> positional;  // every other word, in order; all after "--"

  // The first mistake, or null when there is none.
  const OptionFound* firstError() const;
};

// Finds the options of `table` in `words` (the arguments, without the
// program's name). A value given as a separate word may not begin with "--":
// "--import --lang E" is a missing value followed by --lang, and a value
// that does begin so is written "--import=--odd". The scan goes on after a
// mistake, so every option and word after it is reported too. The letters
// of the table must differ; its names may not hold '='.
// Uses getopt_long and its globals (optind, opterr, optopt, optarg), which
// are put back as they were on return: not reentrant and not for threads
// that scan options at the same time. Never fails; never prints.
ParsedOptions ParseOptions(std::span<const OptionSpec> table,
                           const std::vector<std::string>& words);

}  // namespace platform
