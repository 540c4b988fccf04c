#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "log/log_io.h"
#include "log/log_rewrite.h"
#include "log/record_store.h"
#include "support/disk_full.h"
#include "support/headless.h"

using namespace logbook;
using testing_support::DiskFullAfter;
using testing_support::ReadFile;
using testing_support::RecordBytes;
using testing_support::SampleEntry;
using testing_support::SampleLog;
using testing_support::Started;
using testing_support::WriteFile;
namespace fs = std::filesystem;

namespace {

constexpr int kSmallStorePages = 7;  // MaxRecords 1147

// The log bytes of sample entries in the given order.
std::string LogOf(const std::vector<int>& entries) {
  std::string s;
  for (int i : entries) s += RecordBytes(SampleEntry(i));
  return s;
}

std::vector<int> Range(int from, int to) {
  std::vector<int> v;
  for (int i = from; i <= to; ++i) v.push_back(i);
  return v;
}

void Swap(LogBook& lb, int32_t a, int32_t b) {
  LogRecord ra, rb;
  FetchRecord(lb, a, ra);
  FetchRecord(lb, b, rb);
  StoreRecord(lb, a, rb);
  StoreRecord(lb, b, ra);
}

}  // namespace

TEST(RewriteLog, WritesTheStoreInItsOrder) {
  Started s(5);
  LogBook& lb = s.lb();
  Swap(lb, 1, 5);                      // 5 2 3 4 1, as a sort may leave the store
  Swap(lb, 2, 4);                      // 5 4 3 2 1
  lb.currentRecord = SampleEntry(99);  // the form's record
  EXPECT_EQ(RewriteLog(lb, {}), 5);
  EXPECT_EQ(s.logBytes(), LogOf({5, 4, 3, 2, 1}));
  EXPECT_EQ(RecordBytes(lb.currentRecord), RecordBytes(SampleEntry(99)));  // left alone
  EXPECT_EQ(lb.recordCount, 5);
  EXPECT_FALSE(fs::exists(lb.logPath + ".new"));
}

TEST(RewriteLog, LeavesOutTheGivenRecordNumbers) {
  struct Case {
    int count;
    std::vector<int32_t> leaveOut;
    std::vector<int> kept;
  } cases[] = {
      {10, {3, 5, 8}, {1, 2, 4, 6, 7, 9, 10}},
      {10, {8, 3, 5, 3, 0, -1, 11}, {1, 2, 4, 6, 7, 9, 10}},  // repeats and strangers ignored
      {10, {10}, Range(1, 9)},
      {10, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {}},
      {1, {}, {1}},
      {0, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " records, " << c.leaveOut.size() << " left out");
    Started s(c.count);
    LogBook& lb = s.lb();
    lb.currentRecord = SampleEntry(99);  // the form's record
    EXPECT_EQ(RewriteLog(lb, c.leaveOut), int32_t(c.kept.size()));
    EXPECT_EQ(s.logBytes(), LogOf(c.kept));
    EXPECT_EQ(lb.recordCount, c.count);  // the caller's to change
    EXPECT_EQ(RecordBytes(lb.currentRecord), RecordBytes(SampleEntry(99)));  // left alone
  }
  // An empty log whose file has gone is written as an empty file.
  Started s(0);
  fs::remove(s.lb().logPath);
  EXPECT_EQ(RewriteLog(s.lb(), {}), 0);
  EXPECT_TRUE(fs::exists(s.lb().logPath));
  EXPECT_EQ(s.logBytes(), "");
}

// More than one chunk on both sides of maxRecords.
TEST(RewriteLog, RecordsPastMaxRecordsKeepTheirPlaceUnchanged) {
  Started s(2300, kSmallStorePages);
  LogBook& lb = s.lb();
  ASSERT_EQ(lb.maxRecords, 1147);
  Swap(lb, 1, 1147);
  lb.currentRecord = SampleEntry(9999);  // the form's record
  EXPECT_EQ(RewriteLog(lb, {}), 2300);
  std::vector<int> order = Range(1, 2300);
  std::swap(order[0], order[1146]);
  EXPECT_EQ(s.logBytes(), LogOf(order));
  EXPECT_EQ(RecordBytes(lb.currentRecord), RecordBytes(SampleEntry(9999)));  // left alone

  // Left out on either side: the later ones move down, none lost or doubled.
  const std::vector<int32_t> leaveOut = {2, 1147, 1148, 2000};
  EXPECT_EQ(RewriteLog(lb, leaveOut), 2296);
  for (auto it = leaveOut.rbegin(); it != leaveOut.rend(); ++it)
    order.erase(order.begin() + (*it - 1));
  EXPECT_EQ(s.logBytes(), LogOf(order));
  EXPECT_EQ(lb.recordCount, 2300);

  // A damaged last record past the store comes out whole, its missing bytes blank.
  WriteFile(lb.logPath, SampleLog(2300).substr(0, 2299 * 66 + 40));
  LoadLog(lb);
  ASSERT_EQ(lb.recordCount, 2300);
  EXPECT_EQ(RewriteLog(lb, {}), 2300);
  EXPECT_EQ(s.logBytes(),
            SampleLog(2299) + RecordBytes(SampleEntry(2300)).substr(0, 40) + std::string(26, ' '));
}

// Root may write whatever the permission bits say; these hold for it too.
TEST(RewriteLog, FailureEndsTheProgramWithTheOldLogWhole) {
  enum Fault { kReadOnlyLog, kDiskFull };
  struct Case {
    Fault fault;
    const char* words;
  } cases[] = {{kReadOnlyLog, "Permission denied"}, {kDiskFull, "Disk full"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    Started s(300);
    LogBook& lb = s.lb();
    Swap(lb, 1, 300);
    const std::string old = s.logBytes();
    try {
      if (c.fault == kReadOnlyLog) fs::permissions(lb.logPath, fs::perms(0444));
      DiskFullAfter limit(c.fault == kDiskFull ? 100 * 66 : size_t(1) << 40);
      RewriteLog(lb, {});
      ADD_FAILURE() << "the program should have ended";
    } catch (const platform::ProgramExit& e) {
      EXPECT_EQ(e.message, c.words);
    }
    EXPECT_EQ(s.logBytes(), old);
    EXPECT_FALSE(fs::exists(lb.logPath + ".new"));
  }
}

// The rewrite keeps what the user set up around the log: a link to it stays
// a link to the rewritten log, a second hard link sees the new log, and a
// folder that takes no new file gets the log rewritten where it is.
TEST(RewriteLog, KeepsTheLinksAndTheFolderOfTheLog) {
  enum Setup { kSymlink, kHardLink, kClosedDirectory };
  for (Setup setup : {kSymlink, kHardLink, kClosedDirectory}) {
    SCOPED_TRACE(setup);
    Started s(300);
    LogBook& lb = s.lb();
    const std::string real = s.dir.file("real.log");
    if (setup == kSymlink) {
      fs::rename(lb.logPath, real);
      fs::create_symlink("real.log", lb.logPath);
    }
    if (setup == kHardLink) fs::create_hard_link(lb.logPath, real);
    if (setup == kClosedDirectory) fs::permissions(s.dir.path, fs::perms(0555));
    Swap(lb, 1, 300);
    EXPECT_EQ(RewriteLog(lb, {}), 300);
    fs::permissions(s.dir.path, fs::perms(0755));
    std::vector<int> order = Range(1, 300);
    std::swap(order.front(), order.back());
    EXPECT_EQ(s.logBytes(), LogOf(order));
    if (setup == kSymlink) {
      EXPECT_TRUE(fs::is_symlink(lb.logPath));
    }
    if (setup != kClosedDirectory) {
      EXPECT_EQ(ReadFile(real), LogOf(order));
    }
    for (const auto& f : fs::directory_iterator(s.dir.path))
      EXPECT_NE(f.path().extension(), ".new");
    EXPECT_TRUE(fs::is_empty(s.stateHome.path) || fs::is_empty(s.stateHome.path + "/orlx"));
  }
}
