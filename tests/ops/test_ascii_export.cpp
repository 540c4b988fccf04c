/*
 * Runs ExportLog against real files in a temporary directory and checks the text it writes, the
 * files it must leave alone and how it ends on failure. A test loads records through the log file
 * into the store, may then change the store, the count or the file permissions, and compares the
 * exported bytes. Output is fixed width: a line is 76 columns and CR LF, so line k starts at byte
 * (k - 1) * 78. A failed export surfaces as platform::ProgramExit, which the tests expect.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "log/log_io.h"
#include "log/record_store.h"
#include "ops/ascii_export.h"
#include "screen/main_screen.h"
#include "support/headless.h"

using namespace logbook;
using testing_support::Headless;
using testing_support::ReadFile;
using testing_support::RecordBytes;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

LogRecord Entry(int16_t day, const char* time, const std::string& station, const char* freq) {
  LogRecord r = BlankRecord();
  r.day = day;
  SetField(r.time, time);
  SetField(r.station, station);
  SetField(r.frequencies, freq);
  return r;
}

// Gives a test a temporary directory, a program with the given number of free pages and an empty
// store. Members are initialized in the order declared, so lb, which refers into h, has to come
// after it, and the directory outlives the program.
struct Export : ::testing::Test {
  explicit Export(int pages = 2048) : h(pages) {}
  void SetUp() override {
    h.initToolkit();
    FillDayNames(lb.dayNames);
    CreateStore(lb);
    lb.logPath = dir.file("ORLX.LOG");
    lb.exportPath = dir.file("ORLX.TXT");
  }
  void TearDown() override {  // a test may have closed the directory
    // Files cannot be removed from a directory without write permission, so cleaning up needs it
    // open again.
    std::filesystem::permissions(dir.path, std::filesystem::perms(0755));
  }
  // Replaces the log file with these records and reads it back, so file, store and recordCount
  // agree until a test changes one of them.
  void load(const std::vector<LogRecord>& records) {
    std::string file;
    for (const LogRecord& r : records) file += RecordBytes(r);
    WriteFile(lb.logPath, file);
    LoadLog(lb);
  }
  TempDir dir;
  Headless h;
  LogBook& lb = h.program.log;
};

}  // namespace

TEST_F(Export, LinesAreEntryLinesWithCrLfAndNoConversion) {
  const std::string full = "123456789012345678901234567890";
  LogRecord odd = Entry(999, "x", "damaged", "");
  load({Entry(10, "0100", "Vatican - Radio", "9645 11625"), Entry(4, "2330", full, "6000"),
        Entry(0, "", "", ""), Entry(1, "\x82\xB0\t\x01", "Caf\x82 \xCD", "\x7F"), odd});
  const std::string log = ReadFile(lb.logPath);
  const LogRecord form = Entry(3, "1200", "In the form", "");
  lb.currentRecord = form;
  ops::ExportLog(h.program);
  const std::string out = ReadFile(lb.exportPath);
  // 10 columns of day, 4 of time, a blank, 30 of station, a blank and 30 of frequencies make 76,
  // and CR LF makes 78.
  ASSERT_EQ(out.size(), 5u * 78);
  auto line = [&](int k) { return out.substr(size_t(k - 1) * 78, 78); };
  EXPECT_EQ(line(1),
            "Daily     0100 Vatican - Radio                9645 11625                    \r\n");
  EXPECT_EQ(line(1).substr(15, 7), "Vatican");  // station from column 16
  EXPECT_EQ(line(1).substr(46, 4), "9645");     // frequencies from column 47
  EXPECT_EQ(line(2).substr(0, 16), "Wednesday 2330 1");
  EXPECT_EQ(line(2).substr(15, 31), full + " ");
  EXPECT_EQ(line(3), std::string(76, ' ') + "\r\n");
  EXPECT_EQ(line(4).substr(10, 4), "\x82\xB0\t\x01");
  EXPECT_EQ(line(4).substr(15, 6), "Caf\x82 \xCD");
  EXPECT_EQ(line(5).substr(0, 15), std::string(10, ' ') + "x    ");  // a day without a name
  EXPECT_EQ(ReadFile(lb.logPath), log);
  EXPECT_EQ(RecordBytes(lb.currentRecord), RecordBytes(form));  // read into its own record
}

TEST_F(Export, ShowsMessageFiveAndFollowsTheStoreOrder) {
  load({Entry(2, "0100", "A", ""), Entry(3, "0200", "B", "")});
  // The file still begins with station A, so a first line with the new text shows that the export
  // takes this record from the store.
  StoreRecord(lb, 1, Entry(5, "0300", "Sorted first", ""));  // as a sort leaves the store
  ops::ExportLog(h.program);
  EXPECT_EQ(h.text(18, 17, 67), screen::MessageText(5));
  EXPECT_EQ(ReadFile(lb.exportPath).substr(0, 27), "Thursday  0300 Sorted first");
}

TEST_F(Export, EachExportReplacesTheFileWhole) {
  WriteFile(lb.exportPath, std::string(1000, 'o'));
  load({});
  ops::ExportLog(h.program);
  EXPECT_EQ(ReadFile(lb.exportPath), "");

  load({Entry(1, "1", "a", ""), Entry(2, "2", "b", ""), Entry(3, "3", "c", "")});
  ops::ExportLog(h.program);
  const std::string first = ReadFile(lb.exportPath);
  ops::ExportLog(h.program);
  EXPECT_EQ(ReadFile(lb.exportPath), first);
  // The store and the log file still hold three records; the count alone decides how many lines
  // are written.
  lb.recordCount = 1;  // as after a deletion
  ops::ExportLog(h.program);
  EXPECT_EQ(ReadFile(lb.exportPath), first.substr(0, 78));
  EXPECT_FALSE(std::filesystem::exists(lb.exportPath + ".new"));
}

TEST_F(Export, FailureEndsTheProgramAndKeepsTheOldFile) {
  lb.exportPath = dir.file("no such directory/ORLX.TXT");
  load({Entry(1, "1", "a", "")});
  EXPECT_THROW(ops::ExportLog(h.program), platform::ProgramExit);

  lb.exportPath = dir.file("ORLX.TXT");
  WriteFile(lb.exportPath, "old");
  std::filesystem::create_directory(lb.exportPath + ".new");  // the temporary cannot be made
  try {
    ops::ExportLog(h.program);
    FAIL() << "the program should have ended";
  } catch (const platform::ProgramExit& e) {
    EXPECT_FALSE(e.message.empty());
  }
  EXPECT_EQ(ReadFile(lb.exportPath), "old");
}

// Root may write whatever the permission bits say; these hold for it too.
TEST_F(Export, ReadOnlyTextIsRefusedAndAClosedDirectoryRewritesItInPlace) {
  namespace fs = std::filesystem;
  load({Entry(1, "1", "a", ""), Entry(2, "2", "b", "")});
  // FAIL returns from the lambda, not from the test, so the steps after a missing exit still run.
  auto expectEnd = [&](const char* words) {
    try {
      ops::ExportLog(h.program);
      FAIL() << "the program should have ended";
    } catch (const platform::ProgramExit& e) {
      EXPECT_EQ(e.message, words);
    }
  };
  WriteFile(lb.exportPath, "old");
  fs::permissions(lb.exportPath, fs::perms(0444));
  expectEnd("Permission denied");
  EXPECT_EQ(ReadFile(lb.exportPath), "old");
  EXPECT_EQ(fs::status(lb.exportPath).permissions(), fs::perms(0444));

  // A directory that takes no new file: the writable text is rewritten where it is.
  fs::permissions(lb.exportPath, fs::perms(0640));
  WriteFile(lb.exportPath, std::string(1000, 'o'));
  fs::permissions(dir.path, fs::perms(0555));
  ops::ExportLog(h.program);
  const std::string out = ReadFile(lb.exportPath);
  // Two lines are 156 bytes against the 1000 there before, so rewriting in place also has to
  // shorten the file.
  EXPECT_EQ(out.size(), 2u * 78);
  EXPECT_EQ(out.substr(0, 16), "Sunday    1    a");
  EXPECT_EQ(fs::status(lb.exportPath).permissions(), fs::perms(0640));
  EXPECT_FALSE(fs::exists(lb.exportPath + ".new"));

  // There, a read-only or a missing text cannot be written at all.
  fs::permissions(lb.exportPath, fs::perms(0444));
  expectEnd("Permission denied");
  EXPECT_EQ(ReadFile(lb.exportPath), out);
  // Removing the text needs a writable directory, so it is opened for that and closed again.
  fs::permissions(dir.path, fs::perms(0755));
  fs::remove(lb.exportPath);
  fs::permissions(dir.path, fs::perms(0555));
  expectEnd("Permission denied");
  EXPECT_FALSE(fs::exists(lb.exportPath));
}

struct ExportPastTheStore : Export {
  ExportPastTheStore() : Export(7) {}  // MaxRecords 1147
};

TEST_F(ExportPastTheStore, RecordsPastMaxRecordsComeFromTheFile) {
  std::vector<LogRecord> records;
  for (int i = 1; i <= 1150; ++i) records.push_back(Entry(1, "0000", std::to_string(i), ""));
  load(records);
  ASSERT_EQ(lb.recordCount, 1150);
  const std::string log = ReadFile(lb.logPath);
  ops::ExportLog(h.program);
  const std::string out = ReadFile(lb.exportPath);
  ASSERT_EQ(out.size(), 1150u * 78);
  // 1147 is the last record the store holds and 1148 the first that must come from the log file;
  // the station field at offset 15 carries the record's own number.
  for (int k : {1, 1147, 1148, 1150})
    EXPECT_EQ(out.substr(size_t(k - 1) * 78 + 15, 4), (std::to_string(k) + "    ").substr(0, 4))
        << k;
  EXPECT_EQ(ReadFile(lb.logPath), log);
}
