// orlx --list, --now, --at, --find, --khz and --csv on a log in a scratch
// folder, with the headless console's clock: what is printed, the exit
// code, and that the log is only read.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/query_command.h"
#include "app/sked_command.h"
#include "support/headless.h"

using testing_support::LogOf;
using testing_support::MakeEntry;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

struct Query : ::testing::Test {
  TempDir dir;
  testing_support::Headless h;
  std::string log = dir.file("ORLX.LOG");
  std::string out, err;

  void SetUp() override {
    // The PC clock of the default zone EST: Tuesday 2026-12-22 16:37 local
    // is 21:37 UTC.
    h.host.setNow({2026, 12, 22, 16, 37, 0});
    WriteFile(log, LogOf({
                       MakeEntry(10, "2130",
                                 "B - R\xA0"
                                 "dio Nacional Amaz\x93nia",
                                 "9580 11945"),
                       MakeEntry(8, "2135", "G - BBC, \"London\"", "19580"),
                       MakeEntry(1, "2130", "D - Sunday only", "9580"),
                       MakeEntry(10, "    ", "BRA - Radio ?ncora", "6000"),
                   }));
  }
  // Runs the query of the words (--sked's too); the exit code.
  int run(std::vector<std::string> words, const platform::Charset& cs = platform::Charset()) {
    const app::CommandLine c = app::ParseCommandLine(words);
    EXPECT_TRUE(c.action == app::CommandLine::kQuery || c.action == app::CommandLine::kSked)
        << c.problem;
    std::FILE* o = std::tmpfile();
    std::FILE* e = std::tmpfile();
    const int code = c.action == app::CommandLine::kSked
                         ? app::RunSked(c, h.machine, cs, "", log, o, e)
                         : app::RunQuery(c, h.machine, cs, log, o, e);
    out = testing_support::StreamContents(o);
    err = testing_support::StreamContents(e);
    return code;
  }
};

}  // namespace

TEST_F(Query, EachQueryPrintsItsEntriesAndTellsByTheExitCode) {
  struct Case {
    std::vector<std::string> words;
    std::string out;
    int code;
  } cases[] = {
      {{"--list"},
       "Daily     2130 B - R\u00E1dio Nacional Amaz\u00F4nia    9580 11945\n"
       "Weekdays  2135 G - BBC, \"London\"              19580\n"
       "Sunday    2130 D - Sunday only                9580\n"
       "Daily          BRA - Radio ?ncora             6000\n",
       0},
      {{"--now"},  // 2130 UTC on a Tuesday
       "Daily     2130 B - R\u00E1dio Nacional Amaz\u00F4nia    9580 11945\n"
       "Weekdays  2135 G - BBC, \"London\"              19580\n",
       0},
      {{"--at", "2139", "--day", "SUN"},
       "Daily     2130 B - R\u00E1dio Nacional Amaz\u00F4nia    9580 11945\n"
       "Sunday    2130 D - Sunday only                9580\n",
       0},
      {{"--at", "2130"},  // today, Tuesday
       "Daily     2130 B - R\u00E1dio Nacional Amaz\u00F4nia    9580 11945\n"
       "Weekdays  2135 G - BBC, \"London\"              19580\n",
       0},
      {{"--find", "radio nacional amazonia"},
       "Daily     2130 B - R\u00E1dio Nacional Amaz\u00F4nia    9580 11945\n",
       0},
      {{"--khz", "9580"},
       "Daily     2130 B - R\u00E1dio Nacional Amaz\u00F4nia    9580 11945\n"
       "Sunday    2130 D - Sunday only                9580\n",
       0},
      {{"--khz", "9580", "--find", "sunday", "--at", "2130", "--day", "sunday"},
       "Sunday    2130 D - Sunday only                9580\n",
       0},
      {{"--khz", "9580", "--now", "--find", "bbc"}, "", 1},
      {{"--at", "0000"}, "", 1},
      {{"--csv", "--khz", "19580"},
       "day,time,station,khz\r\nWeekdays,2135,\"G - BBC, \"\"London\"\"\",19580\r\n",
       0},
      {{"--csv", "--find", "amaz\u00F4nia"},
       "day,time,station,khz\r\nDaily,2130,B - R\u00E1dio Nacional Amaz\u00F4nia,9580 11945\r\n",
       0},
      {{"--csv", "--find", "ancora"}, "day,time,station,khz\r\n", 1},
      {{"--csv", "--find", "Radio ?"},
       "day,time,station,khz\r\nDaily,,BRA - Radio ?ncora,6000\r\n",
       0},
  };
  const std::string before = ReadFile(log);
  for (const Case& c : cases) {
    std::string words;
    for (const std::string& w : c.words) words += " " + w;
    SCOPED_TRACE(words);
    EXPECT_EQ(run(c.words), c.code);
    EXPECT_EQ(out, c.out);
    EXPECT_EQ(err, "");
  }
  EXPECT_EQ(ReadFile(log), before);
  EXPECT_EQ(std::filesystem::directory_iterator(dir.path)->path().filename(), "ORLX.LOG");
}

// The UTC slot and day of the clock, as Track Mode has them: a Saturday
// evening in EST is Sunday in UTC.
TEST_F(Query, NowIsTheUtcSlotAndDayOfTheClock) {
  h.host.setNow({2026, 12, 26, 16, 30, 0});  // Saturday 16:30 local, 21:30 UTC
  EXPECT_EQ(run({"--now", "--khz", "9580"}), 0);
  EXPECT_EQ(out, "Daily     2130 B - R\u00E1dio Nacional Amaz\u00F4nia    9580 11945\n");
  h.host.setNow({2026, 12, 26, 19, 5, 0});  // Saturday 19:05 local, Sunday 00:00 UTC
  WriteFile(log, LogOf({MakeEntry(1, "0005", "Sunday"), MakeEntry(7, "0005", "Saturday"),
                        MakeEntry(9, "0009", "Weekends"), MakeEntry(10, "0010", "Daily")}));
  EXPECT_EQ(run({"--now"}), 0);
  EXPECT_EQ(out, "Sunday    0005 Sunday\nWeekends  0009 Weekends\n");
  EXPECT_EQ(run({"--at", "0000"}), 0);
  EXPECT_EQ(out, "Sunday    0005 Sunday\nWeekends  0009 Weekends\n");
}

TEST_F(Query, LinesGoOutInTheTerminalsSet) {
  EXPECT_EQ(run({"--find", "AMAZ\xD4NIA"}, platform::Charset::EightBit("ISO-8859-1")), 0);
  EXPECT_EQ(out,
            "Daily     2130 B - R\xE1"
            "dio Nacional Amaz\xF4"
            "nia    9580 11945\n");
  // CSV is UTF-8 whatever the terminal.
  EXPECT_EQ(run({"--csv", "--find", "amazonia"}, platform::Charset::EightBit("ISO-8859-1")), 0);
  EXPECT_EQ(
      out,
      "day,time,station,khz\r\nDaily,2130,B - R\u00E1dio Nacional Amaz\u00F4nia,9580 11945\r\n");
}

// Every record of the file, also past the 5000 a run holds, and a partial
// last one counted and read as the full-screen load does.
TEST_F(Query, ReadsTheWholeFileStraight) {
  std::vector<logbook::LogRecord> many(5003, MakeEntry(2, "1200", "Filler", "7000"));
  many.back() = MakeEntry(3, "1300", "Number 5003", "7001");
  WriteFile(log, LogOf(many));
  EXPECT_EQ(run({"--khz", "7001"}), 0);
  EXPECT_EQ(out, "Tuesday   1300 Number 5003                    7001\n");

  // The entries on both sides of where one read of the file ends and the
  // next begins, and a partial one after a whole number of reads.
  many.assign(4096, MakeEntry(2, "1200", "Filler", "7000"));
  many[2047] = MakeEntry(3, "1300", "Last of a read", "7002");
  many[2048] = MakeEntry(3, "1300", "First of the next", "7002");
  const logbook::LogRecord cut = MakeEntry(3, "1300", "Cut", "7002");
  WriteFile(log, LogOf(many) + std::string(reinterpret_cast<const char*>(&cut), 40));
  EXPECT_EQ(run({"--khz", "7002"}), 0);
  EXPECT_EQ(out,
            "Tuesday   1300 Last of a read                 7002\n"
            "Tuesday   1300 First of the next              7002\n"
            "Tuesday   1300 Cut                            7002\n");

  const std::string two = LogOf({MakeEntry(2, "1200", "One"), MakeEntry(2, "1200", "Two")});
  const logbook::LogRecord third = MakeEntry(3, "1300", "Third, cut", "");
  const std::string thirdBytes(reinterpret_cast<const char*>(&third), sizeof third);
  WriteFile(log, two + thirdBytes.substr(0, 40));  // 2.6 records: 3
  EXPECT_EQ(run({"--find", "third"}), 0);
  EXPECT_EQ(out, "Tuesday   1300 Third, cut\n");   // the missing bytes are blanks
  WriteFile(log, two + thirdBytes.substr(0, 20));  // 2.3 records: 2
  EXPECT_EQ(run({"--find", "third"}), 1);
  EXPECT_EQ(out, "");
}

TEST_F(Query, MissingAndUnreadableLogs) {
  // No log is no answer, not an empty one: a script in the wrong folder
  // hears of it. Every query alike, --csv without its header.
  std::filesystem::remove(log);
  for (const std::vector<std::string>& words : {std::vector<std::string>{"--list"},
                                                {"--now"},
                                                {"--at", "2130"},
                                                {"--find", "bbc"},
                                                {"--khz", "9580"},
                                                {"--csv"}}) {
    SCOPED_TRACE(words[0]);
    EXPECT_EQ(run(words), 2);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "orlx: no ORLX.LOG in this folder\n");
  }
  EXPECT_FALSE(std::filesystem::exists(log));  // not made

  ASSERT_EQ(::mkfifo(log.c_str(), 0644), 0);  // answered at once, not waited on
  EXPECT_EQ(run({"--list"}), 2);
  EXPECT_EQ(err, "orlx: cannot read " + log + ": Path/File access error\norlx: " + log +
                     " is a FIFO, not a regular file\n");
  std::filesystem::remove(log);
  std::filesystem::create_directory(log);
  EXPECT_EQ(run({"--csv"}), 2);
  EXPECT_EQ(out, "");
  EXPECT_EQ(err, "orlx: cannot read " + log + ": Path/File access error\norlx: " + log +
                     " is a folder, not a regular file\n");
}

// A file plainly not a log gets no answer at all, however much of it reads
// like entries, and is left as it was; a few damaged records do not stop
// the answer.
TEST_F(Query, AFileThatIsNotALogGetsNoAnswer) {
  const std::string sked = dir.file("sked.csv");
  WriteFile(sked, "kHz;Time(UTC);Days;ITU;Station;Lng;Target\n9580;2130-2200;;B;Nacional;P;SAm\n");
  // 3000 entries, then as many bytes again of no log: past the first read.
  std::string file =
      LogOf(std::vector<logbook::LogRecord>(3000, MakeEntry(10, "2130", "B - Nacional", "9580")));
  for (size_t i = 0; i < 3001 * 66; ++i) file += char(0x80 + i % 97);
  WriteFile(log, file);
  const std::string said =
      "orlx: " + log +
      " is not a log of ORLX: 3001 of its 6001 records have a day code outside 0 to 10; it is "
      "left as it is (move it away to start a new log)\n";
  for (const std::vector<std::string>& words : {std::vector<std::string>{"--list"},
                                                {"--now"},
                                                {"--find", "nacional"},
                                                {"--khz", "9580"},
                                                {"--csv"},
                                                {"--sked", sked, "--list"}}) {
    SCOPED_TRACE(words[0]);
    EXPECT_EQ(run(words), 2);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, said);
  }
  EXPECT_EQ(ReadFile(log), file);

  file.resize(3000 * 66);
  file.replace(66, 2, std::string("\x00\x01", 2));  // entry 2: day code 256
  WriteFile(log, file);
  EXPECT_EQ(run({"--khz", "9580"}), 0);
  EXPECT_EQ(err, "");
  EXPECT_EQ(run({"--sked", sked, "--list"}), 0);
  EXPECT_EQ(err, "");
}
