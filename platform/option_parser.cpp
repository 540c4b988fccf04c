#include "platform/option_parser.h"

#include <getopt.h>

#include <cstring>

namespace platform {

namespace {

// The value getopt_long returns for a row: its letter, or a code past every
// character for a row without one.
int RowCode(const OptionSpec& spec, size_t row) {
  return spec.letter ? static_cast<unsigned char>(spec.letter) : 256 + int(row);
}

int RowOfCode(std::span<const OptionSpec> table, int code) {
  for (size_t i = 0; i < table.size(); ++i)
    if (RowCode(table[i], i) == code) return int(i);
  return -1;
}

// The word as typed, a long option without its "=value".
std::string OptionWord(const std::string& typed) {
  if (typed.rfind("--", 0) != 0) return typed;
  return typed.substr(0, typed.find('='));
}

// Whether "--prefix" begins more than one long name and is none of them.
bool Ambiguous(std::span<const OptionSpec> table, const std::string& word) {
  if (word.rfind("--", 0) != 0) return false;
  const std::string prefix = word.substr(2);
  int begun = 0;
  for (const OptionSpec& spec : table) {
    if (prefix == spec.name) return false;
    if (std::strncmp(spec.name, prefix.c_str(), prefix.size()) == 0) ++begun;
  }
  return begun > 1;
}

// The scanner's globals as the caller had them.
struct SavedGlobals {
  int index = optind, errors = opterr, option = optopt;
  char* argument = optarg;
  ~SavedGlobals() {
    // A scan of nothing, from a fresh start, so that the scanner holds no
    // pointer into words that are gone.
    char name[] = "";
    char* none[] = {name, nullptr};
    optind = 0;
    opterr = 0;
    getopt_long(1, none, "", nullptr, nullptr);
    optind = index;
    opterr = errors;
    optopt = option;
    optarg = argument;
  }
};

}  // namespace

const OptionFound* ParsedOptions::firstError() const {
  for (const OptionFound& o : options)
    if (o.error != OptionFound::kNone) return &o;
  return nullptr;
}

ParsedOptions ParseOptions(std::span<const OptionSpec> table,
                           const std::vector<std::string>& words) {
  // "-": every other word is returned in place, whatever POSIXLY_CORRECT
  // says, so options may follow it; ":": a missing value is told apart
  // from an unknown option.
  std::string shortOptions = "-:";
  std::vector<option> longOptions;
  for (size_t i = 0; i < table.size(); ++i) {
    const OptionSpec& spec = table[i];
    if (spec.letter) {
      shortOptions += spec.letter;
      if (spec.takesValue) shortOptions += ':';
    }
    longOptions.push_back(
        {spec.name, spec.takesValue ? required_argument : no_argument, nullptr, RowCode(spec, i)});
  }
  longOptions.push_back({nullptr, 0, nullptr, 0});

  // getopt_long wants writable words and the program's name first.
  std::vector<std::string> copies;
  copies.reserve(words.size() + 1);
  copies.emplace_back("orlx");
  copies.insert(copies.end(), words.begin(), words.end());
  std::vector<char*> argv;
  for (std::string& w : copies) argv.push_back(w.data());
  argv.push_back(nullptr);
  const int argc = int(copies.size());

  ParsedOptions parsed;
  SavedGlobals saved;
  optind = 0;  // a fresh scan, with the mode of this option string
  opterr = 0;
  for (;;) {
    // The word this call looks at: clusters of letters and separate
    // values move optind on only when they are used up.
    const int at = optind == 0 ? 1 : optind;
    const int code =
        getopt_long(argc, argv.data(), shortOptions.c_str(), longOptions.data(), nullptr);
    if (code == -1) break;
    if (code == 1) {
      parsed.positional.emplace_back(optarg);
      continue;
    }
    OptionFound found;
    found.word = OptionWord(copies[at]);
    if (code == ':') {
      found.error = OptionFound::kMissingValue;
      found.row = RowOfCode(table, optopt);
    } else if (code == '?') {
      found.row = RowOfCode(table, optopt);
      if (found.row >= 0)
        found.error = OptionFound::kUnwantedValue;
      else
        found.error =
            Ambiguous(table, found.word) ? OptionFound::kAmbiguous : OptionFound::kUnknown;
    } else {
      found.row = RowOfCode(table, code);
      if (table[found.row].takesValue) {
        const bool separate = optarg == argv[optind - 1];
        if (separate && std::strncmp(optarg, "--", 2) == 0) {
          // That word is the next option (or the end of them), not a value.
          found.error = OptionFound::kMissingValue;
          --optind;
        } else if (!separate && *optarg == '\0') {
          found.error = OptionFound::kMissingValue;
        } else {
          found.value = optarg;
        }
      }
    }
    parsed.options.push_back(std::move(found));
  }
  for (int i = optind; i < argc; ++i) parsed.positional.push_back(copies[i]);
  return parsed;
}

}  // namespace platform
