#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "log/log_io.h"
#include "log/record_store.h"
#include "platform/disk.h"
#include "support/headless.h"

using namespace logbook;
using testing_support::Headless;
using testing_support::ReadFile;
using testing_support::RecordBytes;
using testing_support::SampleEntry;
using testing_support::SampleLog;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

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
    return RecordBytes(r);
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
  WriteFile(lb.logPath, SampleLog(3));
  lb.currentRecord = SampleEntry(99);  // the form's record
  LoadLog(lb);
  EXPECT_EQ(lb.recordCount, 3);
  for (int n = 1; n <= 3; ++n) EXPECT_EQ(stored(n), RecordBytes(SampleEntry(n))) << n;
  EXPECT_EQ(stored(4), std::string(66, '\0'));
  EXPECT_EQ(RecordBytes(lb.currentRecord), RecordBytes(SampleEntry(99)));  // left alone
  LoadLog(lb);  // again, as a deletion does
  EXPECT_EQ(lb.recordCount, 3);
  EXPECT_EQ(stored(2), RecordBytes(SampleEntry(2)));
  EXPECT_EQ(ReadFile(lb.logPath), SampleLog(3));
}

TEST_F(LogIo, ALogThatIsOnlyReadIsNeverFlushed) {
  WriteFile(lb.logPath, SampleLog(3));
  lb.disk.armFaults({});  // counts from zero
  LoadLog(lb);
  EXPECT_EQ(lb.disk.calls(platform::DiskOp::kFlush), 0);
  lb.currentRecord = SampleEntry(9);
  WriteRecord(lb, 4, lb.currentRecord);
  EXPECT_EQ(lb.disk.calls(platform::DiskOp::kFlush), 1);
}

TEST_F(LogIo, LogsOfManyPagesLoadWhole) {
  // A page holds 248 records and the load reads four pages at a time:
  // counts at both edges, each log's last record cut short.
  for (int count : {248, 249, 992, 993, 5000}) {
    SCOPED_TRACE(count);
    std::string file = SampleLog(count);
    file.resize(file.size() - 30);
    WriteFile(lb.logPath, file);
    lb.currentRecord = SampleEntry(99);  // the form's record
    LoadLog(lb);
    EXPECT_EQ(lb.recordCount, count);
    int wrong = 0;
    for (int n = 1; n < count; ++n) wrong += stored(n) != RecordBytes(SampleEntry(n));
    EXPECT_EQ(wrong, 0);
    const std::string last = RecordBytes(SampleEntry(count)).substr(0, 36) + std::string(30, ' ');
    EXPECT_EQ(stored(count), last);
    EXPECT_EQ(RecordBytes(lb.currentRecord), RecordBytes(SampleEntry(99)));  // left alone
    EXPECT_EQ(ReadFile(lb.logPath), file);
  }
}

TEST_F(LogIo, MissingLogLoadsEmptyAndIsLeftBehind) {
  LoadLog(lb);
  EXPECT_EQ(lb.recordCount, 0);
  EXPECT_TRUE(std::filesystem::exists(lb.logPath));
  EXPECT_EQ(ReadFile(lb.logPath), "");
}

TEST_F(LogIo, WriteRecordAppendsOrReplacesOnlyItsBytes) {
  WriteFile(lb.logPath, SampleLog(3));
  LoadLog(lb);
  lb.currentRecord = SampleEntry(40);
  lb.recordCount = 4;
  WriteRecord(lb, 4, lb.currentRecord);
  EXPECT_EQ(ReadFile(lb.logPath), SampleLog(3) + RecordBytes(SampleEntry(40)));
  EXPECT_EQ(stored(4), RecordBytes(SampleEntry(40)));

  lb.currentRecord = SampleEntry(20);
  WriteRecord(lb, 2, lb.currentRecord);
  std::string expect = SampleLog(3) + RecordBytes(SampleEntry(40));
  expect.replace(66, 66, RecordBytes(SampleEntry(20)));
  EXPECT_EQ(ReadFile(lb.logPath), expect);
  EXPECT_EQ(stored(2), RecordBytes(SampleEntry(20)));

  WriteRecord(lb, 0, lb.currentRecord);  // no such record: nothing written
  EXPECT_EQ(ReadFile(lb.logPath), expect);
}

TEST_F(LogIo, DamagedLogLoadsWithoutHarm) {
  // 3 records and 40 bytes of a fourth: counted as 4, the missing bytes blank.
  std::string file = SampleLog(4).substr(0, 3 * 66 + 40);
  WriteFile(lb.logPath, file);
  LoadLog(lb);
  EXPECT_EQ(lb.recordCount, 4);
  std::string fourth = RecordBytes(SampleEntry(4)).substr(0, 40) + std::string(26, ' ');
  EXPECT_EQ(stored(4), fourth);
  // Appending after it fills the gap with the same blanks, so file and store agree.
  lb.currentRecord = SampleEntry(5);
  lb.recordCount = 5;
  WriteRecord(lb, 5, lb.currentRecord);
  EXPECT_EQ(ReadFile(lb.logPath), SampleLog(3) + fourth + RecordBytes(SampleEntry(5)));

  // 20 bytes of a fourth round down to 3 records; a new fourth overwrites them.
  WriteFile(lb.logPath, SampleLog(4).substr(0, 3 * 66 + 20));
  LoadLog(lb);
  EXPECT_EQ(lb.recordCount, 3);

  // A day code outside 0..10 is loaded as it is.
  LogRecord odd = SampleEntry(1);
  odd.day = 999;
  WriteFile(lb.logPath, RecordBytes(odd));
  LoadLog(lb);
  EXPECT_EQ(stored(1), RecordBytes(odd));
}

TEST_F(SmallStore, RecordsPastMaxRecordsStayInTheFile) {
  ASSERT_EQ(lb.maxRecords, 1147);
  const std::string file = SampleLog(1150);
  WriteFile(lb.logPath, file);
  lb.currentRecord = SampleEntry(9999);  // the form's record
  LoadLog(lb);
  EXPECT_EQ(lb.recordCount, 1150);
  for (int n : {1, 992, 993, 1147}) EXPECT_EQ(stored(n), RecordBytes(SampleEntry(n))) << n;
  EXPECT_EQ(RecordBytes(lb.currentRecord), RecordBytes(SampleEntry(9999)));  // left alone
  EXPECT_EQ(ReadFile(lb.logPath), file);
  // Editing one of them writes the file; the store has no element for it.
  lb.currentRecord = SampleEntry(7);
  WriteRecord(lb, 1149, lb.currentRecord);
  std::string expect = file;
  expect.replace(1148 * 66, 66, RecordBytes(SampleEntry(7)));
  EXPECT_EQ(ReadFile(lb.logPath), expect);
}
