#include <getopt.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/option_parser.h"

using platform::OptionFound;
using platform::OptionSpec;
using platform::ParseOptions;

namespace {

// Two names that share a prefix ("dry-run", "day"), values long and short.
const OptionSpec kTable[] = {
    {"help", false, 'h'}, {"import", true}, {"dry-run"}, {"day", true, 'd'}, {"quiet", false, 'q'},
};

// The options found as one line: "row:value" or "!error:word" each.
std::string Found(const platform::ParsedOptions& p) {
  std::string s;
  for (const OptionFound& o : p.options) {
    if (!s.empty()) s += ' ';
    if (o.error == OptionFound::kNone) {
      s += kTable[o.row].name + (kTable[o.row].takesValue ? "=" + o.value : "");
      continue;
    }
    const char* kinds[] = {"", "unknown", "ambiguous", "missing", "unwanted"};
    s += std::string("!") + kinds[o.error] + ":" + o.word;
    if (o.row >= 0) s += std::string("@") + kTable[o.row].name;
  }
  return s;
}

std::string Joined(const std::vector<std::string>& words) {
  std::string s;
  for (const std::string& w : words) s += (s.empty() ? "" : "|") + w;
  return s;
}

}  // namespace

TEST(OptionParser, UsualFormsAndMistakes) {
  struct Case {
    std::vector<std::string> words;
    std::string options, positional;
  } cases[] = {
      {{"-h"}, "help", ""},
      {{"-hq", "--quiet"}, "help quiet quiet", ""},
      {{"--import=a=b.csv", "--import", "c.csv"}, "import=a=b.csv import=c.csv", ""},
      {{"-dSa", "-d", "Su", "--day=", "--day", ""}, "day=Sa day=Su !missing:--day@day day=", ""},
      // Options after other words, and the words kept in their order.
      {{"pst", "-", "--help", "x", ""}, "help", "pst|-|x|"},
      {{"a", "--", "--help", "-h", "--"}, "", "a|--help|-h|--"},
      // Unique prefixes are the long names; a shared one is no option.
      {{"--imp", "f", "--he", "--dr", "--d", "Mo", "--da=Tu"},
       "import=f help dry-run !ambiguous:--d day=Tu",
       "Mo"},
      {{"--helpme", "--foo=bar", "-x", "-hz"},
       "!unknown:--helpme !unknown:--foo !unknown:-x help !unknown:-hz",
       ""},
      {{"--help=yes", "--dry=1"}, "!unwanted:--help@help !unwanted:--dry@dry-run", ""},
      // A separate value is no option: the next option is read as one.
      {{"--import", "--day", "Fr"}, "!missing:--import@import day=Fr", ""},
      {{"--import", "--", "f"}, "!missing:--import@import", "f"},
      {{"-d", "--quiet"}, "!missing:-d@day quiet", ""},
      {{"--import", "-", "--day", "-x"}, "import=- day=-x", ""},
      {{"--import"}, "!missing:--import@import", ""},
      {{"x", "-d"}, "!missing:-d@day", "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Joined(c.words));
    const platform::ParsedOptions p = ParseOptions(kTable, c.words);
    EXPECT_EQ(Found(p), c.options);
    EXPECT_EQ(Joined(p.positional), c.positional);
  }
  const platform::ParsedOptions p = ParseOptions(kTable, {"-h", "--nope", "--import"});
  ASSERT_NE(p.firstError(), nullptr);
  EXPECT_EQ(p.firstError()->word, "--nope");
  EXPECT_EQ(ParseOptions(kTable, {"-h", "x"}).firstError(), nullptr);
}

// The scanner's globals are the caller's again and its own next scan works,
// and POSIXLY_CORRECT, which would stop a scan at the first other word,
// changes nothing.
TEST(OptionParser, LeavesTheScannerAsItWas) {
  optind = 3;
  opterr = 1;
  optopt = 'z';
  optarg = nullptr;
  ParseOptions(kTable, {"--day", "-hx"});
  EXPECT_EQ(optind, 3);
  EXPECT_EQ(opterr, 1);
  EXPECT_EQ(optopt, 'z');
  EXPECT_EQ(optarg, nullptr);

  std::string name = "orlx", word = "-q";
  char* argv[] = {name.data(), word.data(), nullptr};
  optind = 1;
  opterr = 0;
  EXPECT_EQ(getopt(2, argv, "q"), 'q');
  EXPECT_EQ(getopt(2, argv, "q"), -1);
  optind = 1;

  ::setenv("POSIXLY_CORRECT", "1", 1);
  const platform::ParsedOptions p = ParseOptions(kTable, {"pst", "-q", "--day", "Mo"});
  ::unsetenv("POSIXLY_CORRECT");
  EXPECT_EQ(Found(p), "quiet day=Mo");
  EXPECT_EQ(Joined(p.positional), "pst");
}
