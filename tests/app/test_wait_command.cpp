// orlx --wait on a clock the test moves: the start waited for (the log's
// day codes and the schedule's days, --before, --day), the lines printed
// as the queries print them, a clock set past the start or back, the bell,
// and the receiver tuned at the start.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/query_command.h"
#include "app/sked_command.h"
#include "app/tuned_frequency.h"
#include "app/wait_command.h"
#include "support/headless.h"

using testing_support::LogOf;
using testing_support::MakeEntry;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

// UTC seconds of a date and time.
int64_t Utc(int y, unsigned mo, unsigned d, int h, int mi, int s = 0) {
  using namespace std::chrono;
  // Whole days since 1970 give the midnight, and the time of day is added in seconds: 2027-01-06
  // 14:00 is day 20824, so 20824 * 86400 + 14 * 3600 = 1799244000.
  const sys_days date = year(y) / month(mo) / day(d);
  return duration_cast<seconds>(date.time_since_epoch()).count() + h * 3600 + mi * 60 + s;
}

// Sleeps to the instant asked, or to the next of `wakes` when one is left
// (the clock set meanwhile, or the machine asleep).
class MovedClock : public app::WaitClock {
 public:
  int64_t t = 0;
  // Used front to back, one for each sleep; once it is empty, a sleep ends exactly at the instant
  // asked.
  std::deque<int64_t> wakes;
  // The instants requested, not where the clock ended up. Empty means that the wait never slept.
  std::vector<int64_t> asked;
  int64_t now() override { return t; }
  void sleepUntil(int64_t utc) override {
    asked.push_back(utc);
    // No real time passes here, so a wait that kept asking would spin for good. The 51st sleep
    // throws instead, and the test fails.
    if (asked.size() > 50) throw std::runtime_error("the wait does not end");
    // This also moves the clock backwards when the instant asked is already past, so a needless
    // sleep shows up in the time the tests check.
    t = utc;
    if (!wakes.empty()) {
      t = wakes.front();
      wakes.pop_front();
    }
  }
};

// The 9580 line stands before the 6180 one on purpose, so the printed order can be told from the
// file's. The last line runs from 1 March to 31 October, which leaves it out of the January dates
// used here.
constexpr char kSchedule[] =
    "kHz:75;Time(UTC):93;Days:59;ITU:49;Station:201;Lng:49;Target:62;Remarks:135;P:35;Start:60;"
    "Stop:60;\n"
    "9580;1400-1500;;AUS;Radio Australia;E;Pac;;1;;\n"
    "6180;1400-1430;;G;BBC;E;Eu;;1;;\n"
    "7205;0030-0100;Sa;F;Weekend Night;F;Eu;;1;;\n"
    "11780;1405-1500;;D;DW;E;Eu;;1;;\n"
    "15000;1400-1500;;X;Out of season;E;Eu;;1;0103;3110\n";

// Day code 10 is Daily, 8 Weekdays, 9 Weekends and 1 Sunday. China and BBC share 1400 so that one
// start has two lines, and China's first frequency, 13710, is the one --tune is expected to pick.
const logbook::LogRecord kChina = MakeEntry(10, "1400", "CHN - China Radio Int.", "13710 15590");
const logbook::LogRecord kBbc = MakeEntry(8, "1400", "G - BBC", "9580");
const logbook::LogRecord kDw = MakeEntry(10, "1405", "D - DW", "6075");
const logbook::LogRecord kNight = MakeEntry(9, "0030", "F - Weekend Night", "7205");
const logbook::LogRecord kSunday = MakeEntry(1, "0900", "B - Sunday", "11780");

// The clock, the rig and tunedAt carry over from one run to the next within a test. A test that
// runs twice therefore sets the clock again, and rig.asked() keeps the earlier tunings.
struct Wait : ::testing::Test {
  TempDir dir;
  platform::Disk disk;
  MovedClock clock;
  std::string log = dir.file("ORLX.LOG"), sked = dir.file("sked.csv");
  std::string out, err;
  platform::ScriptedRig rig;
  std::vector<int64_t> tunedAt;  // the clock at each tuning
  bool bell = false;

  void SetUp() override {
    WriteFile(log, LogOf({kChina, kBbc, kDw, kNight, kSunday}));
    WriteFile(sked, kSchedule);
    clock.t = Utc(2027, 1, 6, 13, 59, 57);  // a Wednesday
  }
  int run(std::vector<std::string> words) {
    const app::CommandLine c = app::ParseCommandLine(words);
    EXPECT_TRUE(c.wait.on) << c.problem;
    // Built anew for each run, so a change to bell between two runs counts. The tuning callback
    // notes the clock before it asks the rig, so a tuning that fails is noted too.
    app::WaitContext ctx{disk, clock, platform::Charset(), "", log, bell, [this](int64_t hz) {
                           tunedAt.push_back(clock.t);
                           return app::TuneAndWait(rig, hz, [] {});
                         }};
    std::FILE* o = std::tmpfile();
    std::FILE* e = std::tmpfile();
    const int code = app::RunWait(c, ctx, o, e);
    out = testing_support::StreamContents(o);
    err = testing_support::StreamContents(e);
    return code;
  }
  // What a query of the words prints on a log of these entries alone.
  std::string listed(const std::vector<logbook::LogRecord>& entries) {
    // A second file, so that the log under test stays as it is. Taking the expected text from
    // --list ties the wait's lines to the query's layout without spelling it out.
    const std::string only = dir.file("ONLY.LOG");
    WriteFile(only, LogOf(entries));
    testing_support::Headless h;
    std::FILE* o = std::tmpfile();
    std::FILE* e = std::tmpfile();
    app::RunQuery(app::ParseCommandLine({"--list"}), h.machine, platform::Charset(), only, o, e);
    std::fclose(e);
    return testing_support::StreamContents(o);
  }
  // What --next MIN prints at 09:00 EST of the headless clock (14:00 UTC).
  std::string nextPrinted(std::vector<std::string> words) {
    testing_support::Headless h;
    // This clock is separate from the fixture's and stays at the 1400 start, wherever the wait
    // under test began. With --next 1 the 1405 line is too far ahead to be printed.
    h.host.setNow({2027, 1, 6, 9, 0, 0});
    std::FILE* o = std::tmpfile();
    std::FILE* e = std::tmpfile();
    app::RunSked(app::ParseCommandLine(words), h.machine, platform::Charset(), "", log, o, e);
    std::fclose(e);
    return testing_support::StreamContents(o);
  }
};

TEST_F(Wait, LogEndsAtTheStartWithEveryLineOfThatMinute) {
  EXPECT_EQ(run({"--wait"}), 0) << err;
  // One sleep straight to the start, not a series of short ones. DW at 1405 is Daily too, but
  // belongs to a later minute and is not printed.
  EXPECT_EQ(clock.asked, std::vector<int64_t>{Utc(2027, 1, 6, 14, 0)});
  EXPECT_EQ(out, listed({kChina, kBbc}));
  EXPECT_EQ(err, "");
}

TEST_F(Wait, LogStartsByDayCodeFiltersAndBefore) {
  struct Case {
    const char* what;
    std::vector<std::string> words;
    // `end` is when the lines are due, which is the start less --before. From 13:56 with 5
    // minutes' notice, 1400 was due at 13:55 and is past, so 1405 is next, due at 14:00.
    int64_t from, end;
    std::vector<logbook::LogRecord> lines;
  } cases[] = {
      {"--before 5: five minutes ahead",
       {"--wait", "--before", "5"},
       Utc(2027, 1, 6, 13, 50),
       Utc(2027, 1, 6, 13, 55),
       {kChina, kBbc}},
      {"--before 5 with 1400's notice past: 1405's",
       {"--wait", "--before", "5"},
       Utc(2027, 1, 6, 13, 56),
       Utc(2027, 1, 6, 14, 0),
       {kDw}},
      {"--find: Weekdays from Friday after 1400 is Monday",
       {"--wait", "--find", "bbc"},
       Utc(2027, 1, 8, 14, 1),
       Utc(2027, 1, 11, 14, 0),
       {kBbc}},
      {"--khz: Weekends past Friday's midnight",
       {"--wait", "--khz", "7205"},
       Utc(2027, 1, 8, 23, 50),
       Utc(2027, 1, 9, 0, 30),
       {kNight}},
      {"--day: Daily on Tuesday only",
       {"--wait", "--khz", "6075", "--day", "tue"},
       Utc(2027, 1, 6, 13, 0),
       Utc(2027, 1, 12, 14, 5),
       {kDw}},
      {"a start in the current minute is now",
       {"--wait", "--find", "china"},
       Utc(2027, 1, 6, 14, 0, 40),
       Utc(2027, 1, 6, 14, 0),
       {kChina}},
  };
  for (const Case& c : cases) {
    // A fresh clock also empties `asked`, which would otherwise add up over the cases.
    clock = MovedClock();
    clock.t = c.from;
    EXPECT_EQ(run(c.words), 0) << c.what << ": " << err;
    // In the last case the start, 14:00:00, is 40 seconds past. The wait must not sleep at all,
    // since a sleep would set this clock back to 14:00:00.
    EXPECT_EQ(clock.t, std::max(c.end, c.from)) << c.what;
    EXPECT_EQ(out, listed(c.lines)) << c.what;
  }
}

TEST_F(Wait, NothingWithinSevenDaysIsSaidAtOnce) {
  // A Sunday entry can't start on a Monday, so no day of the week ahead fits. The answer is exit
  // 1, without a sleep.
  EXPECT_EQ(run({"--wait", "--find", "sunday", "--day", "mon"}), 1);
  EXPECT_EQ(err, "orlx: nothing of the log starts within the next 7 days\n");
  EXPECT_TRUE(clock.asked.empty());
  EXPECT_EQ(run({"--sked", sked, "--wait", "--khz", "15000"}), 1);
  EXPECT_EQ(err, "orlx: nothing of the schedule starts within the next 7 days\n");
  EXPECT_TRUE(clock.asked.empty());
  EXPECT_EQ(out, "");
}

TEST_F(Wait, MoreThanAMinuteLateIsMissedNotAnnounced) {
  // The first argument is the time due, the second the clock. Up to 60 seconds is on time; beyond
  // that, whole minutes are counted, rounded down: 61 / 60 = 1.
  EXPECT_EQ(app::MinutesLate(1000, 1000), std::nullopt);
  EXPECT_EQ(app::MinutesLate(1000, 1060), std::nullopt);
  EXPECT_EQ(app::MinutesLate(1000, 1061), 1);
  EXPECT_EQ(app::MinutesLate(1000, 1000 + 12 * 60), 12);

  clock.wakes = {Utc(2027, 1, 6, 14, 12)};  // set forward, or asleep
  EXPECT_EQ(run({"--wait"}), 1);
  EXPECT_EQ(out, "");
  EXPECT_EQ(err, "orlx: missed the start at 1400 by 12 minutes\n");

  clock = MovedClock();
  clock.t = Utc(2027, 1, 6, 13, 50);
  // The notice was due at 13:55, so this is 210 seconds late, told as 3 minutes. It counts as
  // missed although the start itself is still ahead.
  clock.wakes = {Utc(2027, 1, 6, 13, 58, 30)};
  EXPECT_EQ(run({"--wait", "--before", "5"}), 1);
  EXPECT_EQ(err, "orlx: missed the time 5 minutes before the start at 1400 by 3 minutes\n");

  // A minute late is still on time.
  clock = MovedClock();
  clock.t = Utc(2027, 1, 6, 13, 59, 57);
  // Exactly 60 seconds late, the last instant that still counts as on time.
  clock.wakes = {Utc(2027, 1, 6, 14, 1)};
  EXPECT_EQ(run({"--wait"}), 0);
  EXPECT_EQ(out, listed({kChina, kBbc}));
}

TEST_F(Wait, AClockSetBackSleepsOnToTheStart) {
  // Both wakes fall before the start, so the same 14:00 is asked for again each time; the third
  // sleep finds no wake left and gets there.
  clock.wakes = {Utc(2027, 1, 6, 13, 50), Utc(2027, 1, 6, 13, 59)};
  EXPECT_EQ(run({"--wait"}), 0);
  EXPECT_EQ(clock.asked, std::vector<int64_t>(3, Utc(2027, 1, 6, 14, 0)));
  EXPECT_EQ(clock.t, Utc(2027, 1, 6, 14, 0));
  EXPECT_EQ(out, listed({kChina, kBbc}));
}

TEST_F(Wait, TheBellOnlyWhenAsked) {
  EXPECT_EQ(run({"--wait", "--find", "china"}), 0);
  EXPECT_EQ(out, listed({kChina}));
  bell = true;
  // The first run left the clock at 14:00; back before the start, the second one sleeps as the
  // first did.
  clock.t = Utc(2027, 1, 6, 13, 59, 57);
  EXPECT_EQ(run({"--wait", "--find", "china"}), 0);
  EXPECT_EQ(out, listed({kChina}) + "\a");
}

TEST_F(Wait, ScheduleAsNextPrintsIt) {
  EXPECT_EQ(run({"--sked", sked, "--wait", "--lang", "E"}), 0) << err;
  EXPECT_EQ(clock.t, Utc(2027, 1, 6, 14, 0));
  const std::string both = nextPrinted({"--sked", sked, "--next", "1", "--lang", "E"});
  // These checks on the expected text keep the comparison below from passing on two empty outputs,
  // and pin 6180 ahead of 9580, unlike the file.
  EXPECT_NE(both.find("6180"), std::string::npos);
  EXPECT_LT(both.find("6180"), both.find("9580"));
  EXPECT_EQ(both.find("15000"), std::string::npos);  // out of season
  EXPECT_EQ(out, both);

  clock.t = Utc(2027, 1, 6, 13, 50);
  // The notice at 13:55 prints the same text as a query made at the start itself.
  EXPECT_EQ(run({"--sked", sked, "--wait", "--target", "Eu", "--before", "5"}), 0);
  EXPECT_EQ(clock.t, Utc(2027, 1, 6, 13, 55));
  EXPECT_EQ(out, nextPrinted({"--sked", sked, "--next", "1", "--target", "Eu"}));

  // Saturdays past Friday's midnight.
  clock.t = Utc(2027, 1, 8, 23, 50);
  EXPECT_EQ(run({"--sked", sked, "--wait", "--station", "weekend"}), 0);
  EXPECT_EQ(clock.t, Utc(2027, 1, 9, 0, 30));
  EXPECT_NE(out.find("7205"), std::string::npos);
}

TEST_F(Wait, TuneAtTheStartNotAtTheNotice) {
  clock.t = Utc(2027, 1, 6, 13, 54);
  EXPECT_EQ(run({"--wait", "--before", "5", "--tune", "--rig-model", "1"}), 0) << err;
  EXPECT_EQ(out, listed({kChina, kBbc}));
  // Two sleeps: one to the notice, which prints the lines, and one to the start, which tunes.
  EXPECT_EQ(clock.asked, (std::vector<int64_t>{Utc(2027, 1, 6, 13, 55), Utc(2027, 1, 6, 14, 0)}));
  EXPECT_EQ(tunedAt, std::vector<int64_t>{Utc(2027, 1, 6, 14, 0)});
  // The rig is asked in Hz: 13710 kHz is 13710000.
  EXPECT_EQ(rig.asked(), std::vector<int64_t>{13710000});
  EXPECT_EQ(err, "Tuned 13710 kHz\n");

  clock = MovedClock();
  clock.t = Utc(2027, 1, 6, 13, 59);
  EXPECT_EQ(run({"--sked", sked, "--wait", "--target", "Eu", "--tune", "--rig-model", "1"}), 0);
  EXPECT_EQ(rig.asked().back(), 6180000);

  rig.answer(platform::ScriptedRig::Answer::kFail, "rig not answering");
  clock.t = Utc(2027, 1, 6, 13, 59);
  // A failed tuning has its own exit code, 3, and does not hold back the lines on stdout.
  EXPECT_EQ(run({"--wait", "--tune", "--rig-model", "1"}), 3);
  EXPECT_EQ(err, "orlx: not tuned to 13710 kHz: rig not answering\n");
  EXPECT_EQ(out, listed({kChina, kBbc}));

  // The start missed after the notice: not tuned.
  tunedAt.clear();
  clock = MovedClock();
  clock.t = Utc(2027, 1, 6, 13, 54);
  // The first wake is the notice, on time; the second is 180 seconds past the start, hence 3
  // minutes and no tuning.
  clock.wakes = {Utc(2027, 1, 6, 13, 55), Utc(2027, 1, 6, 14, 3)};
  EXPECT_EQ(run({"--wait", "--before", "5", "--tune", "--rig-model", "1"}), 1);
  EXPECT_EQ(err, "orlx: missed the start at 1400 by 3 minutes\n");
  EXPECT_TRUE(tunedAt.empty());
}

TEST_F(Wait, MistakesAreExitTwo) {
  std::remove(log.c_str());
  EXPECT_EQ(run({"--wait"}), 2);
  EXPECT_EQ(err, "orlx: no ORLX.LOG in this folder\n");
  WriteFile(sked, "not;a;schedule\n");
  // The log is still gone from the step above, yet the message is about the schedule.
  EXPECT_EQ(run({"--sked", sked, "--wait"}), 2);
  EXPECT_NE(err.find("is not a schedule"), std::string::npos);
  // Covers both runs: each mistake is told before any sleep, not after hours of waiting.
  EXPECT_TRUE(clock.asked.empty());
}

}  // namespace
