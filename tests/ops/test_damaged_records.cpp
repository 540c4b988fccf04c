// Damaged records (day codes no log has, any bytes at all) of a log that
// still loads come out of every rewrite of the log byte for byte: the sort
// by each criterion (also in place), a deletion of other entries, an edit
// of another entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "log/log_io.h"
#include "ops/sort_log.h"
#include "ops/tag_screen.h"
#include "support/headless.h"

using namespace platform::scan;
using testing_support::ReadFile;
using testing_support::RecordBytes;
using testing_support::SampleEntry;
using testing_support::Started;

namespace {

// Sample entries 1 to 4 with three damaged records among them.
std::string LogWithDamage() {
  logbook::LogRecord big = SampleEntry(5), negative = SampleEntry(6);
  big.day = 999;
  big.station[3] = '\0';
  big.frequencies[29] = '\xff';
  negative.day = -1;
  std::string any;
  for (int i = 0; i < 66; ++i) any += char(0x9d + i * 7);
  return RecordBytes(SampleEntry(1)) + RecordBytes(big) + RecordBytes(SampleEntry(2)) + any +
         RecordBytes(SampleEntry(3)) + RecordBytes(negative) + RecordBytes(SampleEntry(4));
}

std::vector<std::string> Records(const std::string& file) {
  std::vector<std::string> out;
  for (size_t at = 0; at < file.size(); at += 66) out.push_back(file.substr(at, 66));
  return out;
}

std::vector<std::string> Sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

}  // namespace

TEST(DamagedRecords, EveryRewriteKeepsThemByteForByte) {
  const std::string log = LogWithDamage();
  // A second hard link makes the sort rewrite the log in place, through a
  // journal.
  for (bool linked : {false, true}) {
    for (int criterion = 0; criterion < 3; ++criterion) {
      SCOPED_TRACE(std::string(linked ? "in place, " : "") + "criterion " +
                   std::to_string(criterion));
      Started s;
      s.load(log);
      if (linked) std::filesystem::create_hard_link(s.lb().logPath, s.dir.file("other.log"));
      for (int i = 0; i < criterion; ++i) s.h.host.key(kDown, 0);
      s.h.host.key(kEnter, 13);
      ops::SortLog(s.h.program);
      EXPECT_EQ(Sorted(Records(s.logBytes())), Sorted(Records(log)));
      if (linked) {
        EXPECT_EQ(ReadFile(s.dir.file("other.log")), s.logBytes());  // the link kept
      }
    }
  }

  // LOCATION-PROGRAM "Station 2": record 3 goes, the rest stay in order.
  Started s;
  s.load(log);
  s.h.host.key(kDown, 0);
  s.h.host.key(kDown, 0);
  s.h.host.key(kEnter, 13);
  s.h.host.text("Station 2\r");
  s.h.host.key(kSpace, ' ');
  s.h.host.key(kEnter, 13);
  ops::DeleteTagged(s.h.program);
  const std::string kept = log.substr(0, 2 * 66) + log.substr(3 * 66);
  ASSERT_EQ(s.logBytes(), kept);

  // An edit of entry 1 writes its bytes only.
  s.lb().currentRecord = SampleEntry(9);
  logbook::WriteRecord(s.lb(), 1, s.lb().currentRecord);
  EXPECT_EQ(s.logBytes(), RecordBytes(SampleEntry(9)) + kept.substr(66));
}
