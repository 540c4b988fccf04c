#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "log/log_io.h"
#include "log/record_store.h"
#include "support/headless.h"

using namespace logbook;
using testing_support::Headless;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

LogRecord Entry(int i) {
  LogRecord r = BlankRecord();
  r.day = int16_t(i % 10 + 1);
  SetField(r.time, std::to_string(1000 + i % 1000));
  SetField(r.station, "Station " + std::to_string(i));
  SetField(r.frequencies, std::to_string(5000 + i) + " kHz");
  return r;
}

std::string Bytes(const LogRecord& r) {
  return std::string(reinterpret_cast<const char*>(&r), sizeof r);
}

std::string LogOf(int count) {
  std::string s;
  for (int i = 1; i <= count; ++i) s += Bytes(Entry(i));
  return s;
}

struct LogIo : ::testing::Test {
  explicit LogIo(int pages = 2048) : h(pages) {}
  void SetUp() override {
    h.initToolkit();
    FillDayNames(lb.dayNames);
    CreateStore(lb);
    lb.logPath = dir.file("ORLX.LOG");
  }
  std::string stored(int32_t n) {
    LogRecord r = BlankRecord();
    EXPECT_EQ(FetchRecord(lb, n, r), 0) << n;
    return Bytes(r);
  }
  TempDir dir;
  Headless h;
  LogBook& lb = h.program.log;
};

struct SmallStore : LogIo {
  SmallStore() : LogIo(7) {}  // MaxRecords 1147
};

}  // namespace

TEST_F(LogIo, LoadsEveryRecordIntoItsElement) {
  WriteFile(lb.logPath, LogOf(3));
  LoadLog(lb);
  EXPECT_EQ(lb.recordCount, 3);
  for (int n = 1; n <= 3; ++n) EXPECT_EQ(stored(n), Bytes(Entry(n))) << n;
  EXPECT_EQ(stored(4), std::string(66, '\0'));
  EXPECT_EQ(Bytes(lb.currentRecord), Bytes(Entry(3)));
  LoadLog(lb);  // again, as a deletion does
  EXPECT_EQ(lb.recordCount, 3);
  EXPECT_EQ(stored(2), Bytes(Entry(2)));
  EXPECT_EQ(ReadFile(lb.logPath), LogOf(3));
}

TEST_F(LogIo, MissingLogLoadsEmptyAndIsLeftBehind) {
  LoadLog(lb);
  EXPECT_EQ(lb.recordCount, 0);
  EXPECT_TRUE(std::filesystem::exists(lb.logPath));
  EXPECT_EQ(ReadFile(lb.logPath), "");
}

TEST_F(LogIo, WriteRecordAppendsOrReplacesOnlyItsBytes) {
  WriteFile(lb.logPath, LogOf(3));
  LoadLog(lb);
  h.program.clock.timeZoneName = "EST";
  lb.currentRecord = Entry(40);
  lb.recordCount = 4;
  WriteRecord(lb, 4);
  EXPECT_EQ(ReadFile(lb.logPath), LogOf(3) + Bytes(Entry(40)));
  EXPECT_EQ(stored(4), Bytes(Entry(40)));
  EXPECT_EQ(h.text(4, 34, 39), "4     ");  // the status line was redrawn

  lb.currentRecord = Entry(20);
  WriteRecord(lb, 2);
  std::string expect = LogOf(3) + Bytes(Entry(40));
  expect.replace(66, 66, Bytes(Entry(20)));
  EXPECT_EQ(ReadFile(lb.logPath), expect);
  EXPECT_EQ(stored(2), Bytes(Entry(20)));

  WriteRecord(lb, 0);  // no such record: nothing written
  EXPECT_EQ(ReadFile(lb.logPath), expect);
}

TEST_F(LogIo, DamagedLogLoadsWithoutHarm) {
  // 3 records and 40 bytes of a fourth: counted as 4, the missing bytes blank.
  std::string file = LogOf(4).substr(0, 3 * 66 + 40);
  WriteFile(lb.logPath, file);
  LoadLog(lb);
  EXPECT_EQ(lb.recordCount, 4);
  std::string fourth = Bytes(Entry(4)).substr(0, 40) + std::string(26, ' ');
  EXPECT_EQ(stored(4), fourth);
  // Appending after it fills the gap with the same blanks, so file and store agree.
  lb.currentRecord = Entry(5);
  lb.recordCount = 5;
  WriteRecord(lb, 5);
  EXPECT_EQ(ReadFile(lb.logPath), LogOf(3) + fourth + Bytes(Entry(5)));

  // 20 bytes of a fourth round down to 3 records; a new fourth overwrites them.
  WriteFile(lb.logPath, LogOf(4).substr(0, 3 * 66 + 20));
  LoadLog(lb);
  EXPECT_EQ(lb.recordCount, 3);

  // A day code outside 0..10 is loaded as it is.
  LogRecord odd = Entry(1);
  odd.day = 999;
  WriteFile(lb.logPath, Bytes(odd));
  LoadLog(lb);
  EXPECT_EQ(stored(1), Bytes(odd));
}

TEST_F(SmallStore, RecordsPastMaxRecordsStayInTheFile) {
  ASSERT_EQ(lb.maxRecords, 1147);
  const std::string file = LogOf(1150);
  WriteFile(lb.logPath, file);
  LoadLog(lb);
  EXPECT_EQ(lb.recordCount, 1150);
  EXPECT_EQ(stored(1147), Bytes(Entry(1147)));
  EXPECT_EQ(ReadFile(lb.logPath), file);
  // Editing one of them writes the file; the store has no element for it.
  lb.currentRecord = Entry(7);
  WriteRecord(lb, 1149);
  std::string expect = file;
  expect.replace(1148 * 66, 66, Bytes(Entry(7)));
  EXPECT_EQ(ReadFile(lb.logPath), expect);
}
