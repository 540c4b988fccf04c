#include <gtest/gtest.h>

#include "app/main_loop.h"
#include "screen/main_screen.h"
#include "support/headless.h"

using testing_support::Headless;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;
using namespace platform::scan;

namespace {

// Raw bytes of a log file, with records back to back. Day and station both follow the record's
// number, so any record can be told from its neighbours.
std::string LogOf(int count) {
  std::string file;
  for (int i = 1; i <= count; ++i) {
    logbook::LogRecord r = logbook::BlankRecord();
    r.day = int16_t(i);
    logbook::SetField(r.station, "Station " + std::to_string(i));
    file.append(reinterpret_cast<const char*>(&r), sizeof r);
  }
  return file;
}

// dir is declared before h, so the folder is removed only after the program holding its paths is
// gone.
struct StartUp : ::testing::Test {
  explicit StartUp(int pages = 2048) : h(pages) {
    h.program.log.logPath = dir.file("ORLX.LOG");
    h.program.log.exportPath = dir.file("ORLX.TXT");
    h.host.setNow({2000, 1, 1, 10, 0, 0});  // a Saturday
  }
  TempDir dir;
  Headless h;
};

}  // namespace

TEST_F(StartUp, LoadsTheLogOnTheMainScreenAndNotesTheDay) {
  WriteFile(h.program.log.logPath, LogOf(3));
  app::StartUp(h.program, " pst");
  EXPECT_EQ(h.program.log.recordCount, 3);
  EXPECT_EQ(h.program.clock.timeZoneName, "PST");
  // 10:00 in PST is 18:00 UTC, still Saturday; days count from Sunday as 1, hence 7.
  EXPECT_EQ(h.program.clock.utcDay, 7);
  EXPECT_EQ(h.text(18, 17, 67), screen::MessageText(1));
  EXPECT_EQ(h.text(23, 53, 56), "Beta");
  EXPECT_EQ(h.attr(23, 53), 20);
  EXPECT_EQ(h.text(13, 20, 37), "Location - Station");  // the main screen is up

  h.host.key(kF9, 0);
  EXPECT_EQ(app::WaitForMenuKey(h.program), kF9);
  EXPECT_EQ(h.text(18, 17, 67), screen::MessageText(2));
  EXPECT_EQ(h.text(4, 24, 63), "Records : 3       Max Records : 5000    ");
  EXPECT_EQ(h.text(6, 18, 32), "Time Zone : PST");
}

// Loading does not wait for input: its message is on the terminal before
// the log is read.
TEST_F(StartUp, TheLoadingMessageReachesTheTerminalBeforeTheLogIsRead) {
  WriteFile(h.program.log.logPath, LogOf(3));
  testing_support::PresentedMessages presented(h);
  app::StartUp(h.program, "");
  const auto* loading = presented.first(1);
  ASSERT_NE(loading, nullptr);
  EXPECT_EQ(loading->reads, 0);
  EXPECT_GT(h.disk.calls(platform::DiskOp::kRead), 0);
  EXPECT_EQ(h.program.log.recordCount, 3);
}

// The PC clock is set from the zone: the host reads it that many hours
// behind the system's UTC.
TEST_F(StartUp, TellsTheHostHowFarThePcClockRunsBehindUtc) {
  struct Case {
    const char* tail;
    int behind;
  } cases[] = {{" pst", 8}, {"", 5}, {" gmt", 5}, {" DST", 4}, {" cst", 6}};
  for (const Case& c : cases) {
    // A new machine for each case, so an offset set by the previous tail cannot pass for this
    // one's. No log file exists here.
    Headless fresh;
    fresh.program.log.logPath = dir.file("ORLX.LOG");
    app::StartUp(fresh.program, c.tail);
    EXPECT_EQ(fresh.host.clockBehindUtc(), c.behind) << '"' << c.tail << '"';
  }
}

TEST_F(StartUp, MainLoopBlanksTheFormAndExportsOnF6) {
  WriteFile(h.program.log.logPath, LogOf(3));
  app::StartUp(h.program, "");
  h.program.log.currentRecord = logbook::BlankRecord();
  h.program.log.currentRecord.day = 4;
  screen::ShowFormFields(h.program);  // something for the loop to blank
  h.host.text("x\r");
  h.host.key(kF6, 0);
  h.host.key(kF8, 0);
  app::MainLoop(h.program);
  EXPECT_EQ(h.text(9, 27, 35), "         ");
  const std::string out = ReadFile(h.program.log.exportPath);
  // Each record exports as 78 bytes, so offset 78 starts record 2, whose day 2 is Monday.
  ASSERT_EQ(out.size(), 3u * 78);
  EXPECT_EQ(out.substr(78, 24), "Monday         Station 2");
  EXPECT_EQ(ReadFile(h.program.log.logPath), LogOf(3));
  EXPECT_EQ(h.program.log.currentRecord.day, 0);  // blanked again before F8
}

// The same fixture with 7 pages instead of 2048, which lowers the maximum from 5000 records to
// 1147.
struct SmallStartUp : StartUp {
  SmallStartUp() : StartUp(7) {}
};

TEST_F(SmallStartUp, StatusLineShowsTheSmallerMaximum) {
  app::StartUp(h.program, "");
  h.host.key(kF10, 0);
  app::WaitForMenuKey(h.program);
  EXPECT_EQ(h.text(4, 24, 63), "Records : 0       Max Records : 1147    ");
  EXPECT_EQ(h.text(6, 30, 32), "EST");
}

// A file plainly not a log ends the start before the load, as a file error
// does, with the file as it was; a log with a few damaged records loads.
TEST_F(StartUp, AFileThatIsNotALogIsRefusedAndLeftAsItIs) {
  std::string text;
  for (int i = 0; i < 30; ++i) text += "# ORLX\n\nA log book for shortwave listeners.\n";
  WriteFile(h.program.log.logPath, text);
  h.disk.armFaults({});  // counts from zero
  try {
    app::StartUp(h.program, "");
    ADD_FAILURE() << "the start went on";
  } catch (const platform::ProgramExit& e) {
    EXPECT_EQ(e.code, 1);
    EXPECT_EQ(e.context + ": " + e.message,
              h.program.log.logPath +
                  " is not a log of ORLX: it is text; it is left as it is (move it away to "
                  "start a new log)");
  }
  EXPECT_EQ(h.disk.calls(platform::DiskOp::kWrite), 0);
  EXPECT_EQ(h.disk.calls(platform::DiskOp::kFlush), 0);
  EXPECT_EQ(h.program.log.recordCount, 0);
  EXPECT_EQ(ReadFile(h.program.log.logPath), text);

  std::string damaged = LogOf(5);
  damaged.replace(2 * 66, 2, "\xff\x7f");  // record 3: day code 32767
  Headless fresh;
  fresh.program.log.logPath = h.program.log.logPath;
  WriteFile(fresh.program.log.logPath, damaged);
  app::StartUp(fresh.program, "");
  EXPECT_EQ(fresh.program.log.recordCount, 5);
}
