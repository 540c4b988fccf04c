/*
 * Checks that sorting the log reorders the file and the in-memory store alike. A test queues the
 * menu choice with Choose, calls SortLog, which reads it and writes the sorted records back, and
 * then compares the file or the store with the order expected. Records beyond the store's capacity
 * take no part in the sort and must keep their bytes and their place.
 */
#include <gtest/gtest.h>

#include "log/log_io.h"
#include "log/record_store.h"
#include "ops/sort_log.h"
#include "support/headless.h"

using namespace platform::scan;
using logbook::FieldText;
using testing_support::LogOf;
using testing_support::MakeEntry;
using testing_support::RecordAt;
using testing_support::RecordBytes;
using testing_support::SampleEntry;
using testing_support::SampleLog;
using testing_support::Started;

namespace {

// Sorted by station these come out as 3, 2, 1 only when letters are compared in lower case: the
// bracket lies below the small letters but above the capitals, so raw bytes would put Radio A
// first. By time, the blank field sorts ahead of 0000.
const std::vector<logbook::LogRecord> kLog = {
    MakeEntry(3, "1200", "radio b"), MakeEntry(1, "    ", "Radio A"), MakeEntry(2, "0000", "[x]")};

void Choose(Started& s, int downs, uint8_t scan = kEnter, uint8_t ch = 13) {
  for (int i = 0; i < downs; ++i) s.h.host.key(kDown, 0);
  s.h.host.key(scan, ch);
}

}  // namespace

TEST(SortLog, EachCriterionWritesTheStoreOrderBack) {
  struct Case {
    int downs;
    std::vector<int> order;  // old record numbers, in the new order
  } cases[] = {{0, {2, 3, 1}}, {1, {2, 3, 1}}, {2, {3, 2, 1}}};
  for (const Case& c : cases) {
    Started s;
    s.load(LogOf(kLog));
    Choose(s, c.downs);
    ops::SortLog(s.h.program);
    std::vector<logbook::LogRecord> expect;
    for (int n : c.order) expect.push_back(kLog[size_t(n - 1)]);
    EXPECT_EQ(s.logBytes(), LogOf(expect)) << "criterion " << c.downs + 1;
    for (int32_t n = 1; n <= 3; ++n) {
      logbook::LogRecord r;
      logbook::FetchRecord(s.lb(), n, r);
      EXPECT_EQ(RecordBytes(r), RecordBytes(expect[size_t(n - 1)]));
    }
    EXPECT_NE(s.h.text(18, 17, 67).find("Writing Sorted Data to Disk"), std::string::npos)
        << s.h.text(18, 17, 67);
  }
}

// Neither the sort nor the write-back waits for input: each message is on
// the terminal before its work, the writing one before the first write.
TEST(SortLog, EachMessageReachesTheTerminalBeforeItsWork) {
  Started s;
  s.load(LogOf(kLog));
  // The recorder has to exist before SortLog runs, or it would miss the messages.
  testing_support::PresentedMessages presented(s.h);
  Choose(s, 1);  // TIME
  ops::SortLog(s.h.program);
  const auto* sorting = presented.first(4);
  const auto* writing = presented.first(11);
  ASSERT_NE(sorting, nullptr);
  ASSERT_NE(writing, nullptr);
  EXPECT_LT(sorting, writing);
  EXPECT_EQ(writing->writes, 0);
  EXPECT_EQ(writing->flushes, 0);
  // A flush must have happened by the end, otherwise the zero counts above would prove nothing.
  EXPECT_GT(s.h.disk.calls(platform::DiskOp::kFlush), 0);
}

TEST(SortLog, F1AcceptsLikeEnterAndEscChangesNothing) {
  Started s;
  s.load(LogOf(kLog));
  s.h.host.key(kEsc, 27);
  // The result is 0 for ESC and otherwise the line number counted from 1, so two Downs give 3.
  EXPECT_EQ(ops::ChooseSortKey(s.h.program), 0);
  Choose(s, 2, kF1, 0);
  EXPECT_EQ(ops::ChooseSortKey(s.h.program), 3);

  s.h.host.key(kEsc, 27);
  ops::SortLog(s.h.program);
  EXPECT_EQ(s.logBytes(), LogOf(kLog));
  EXPECT_NE(s.h.text(18, 17, 67).find("Select Sort Criteria"), std::string::npos)
      << s.h.text(18, 17, 67);
}

TEST(SortLog, AnEditAfterTheSortLandsOnTheRightEntry) {
  Started s;
  s.load(LogOf(kLog));
  Choose(s, 0);  // DAYS: Radio A first
  ops::SortLog(s.h.program);
  // The edit is addressed by the new record number: after the sort record 1 is the old record 2,
  // and record 3 the old record 1.
  logbook::FetchRecord(s.lb(), 1, s.lb().currentRecord);
  logbook::SetField(s.lb().currentRecord.frequencies, "9999");
  logbook::WriteRecord(s.lb(), 1, s.lb().currentRecord);
  const std::string file = s.logBytes();
  EXPECT_EQ(FieldText(RecordAt(file, 1).station), FieldText(kLog[1].station));
  EXPECT_EQ(FieldText(RecordAt(file, 1).frequencies).substr(0, 4), "9999");
  EXPECT_EQ(RecordBytes(RecordAt(file, 3)), RecordBytes(kLog[0]));
}

TEST(SortLog, RecordsPastTheStoreSurviveUnchanged) {
  Started s(1150, 7);  // the store holds 1147
  Choose(s, 2);        // LOCATION-PROGRAM
  ops::SortLog(s.h.program);
  const std::string file = s.logBytes();
  ASSERT_EQ(file.size(), 1150u * 66);
  // The tail compared is records 1148 to 1150, 198 bytes.
  EXPECT_EQ(file.substr(1147 * 66), SampleLog(1150).substr(1147 * 66));
  // "Station 1" < "Station 10" < "Station 100" ...: the stored ones sorted.
  EXPECT_EQ(FieldText(RecordAt(file, 1).station).substr(0, 10), "Station 1 ");
  EXPECT_EQ(FieldText(RecordAt(file, 2).station).substr(0, 11), "Station 10 ");
}
