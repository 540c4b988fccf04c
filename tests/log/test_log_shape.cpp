// Which files are plainly not a log: the rule as a table of files, each fed
// whole and in pieces split anywhere.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "log/log_shape.h"
#include "support/headless.h"

using logbook::LogShape;
using testing_support::RecordBytes;
using testing_support::SampleEntry;
using testing_support::SampleLog;

namespace {

// A README's worth of text, UTF-8 letters among it.
std::string Text() {
  // Each turn adds 77 bytes in UTF-8, 3080 in all: 46 whole records of 66 and 44 bytes over, which
  // makes the 47 judged in the table below.
  std::string s;
  for (int i = 0; i < 40; ++i)
    s += "## Files\n\nORLX.LOG, the log: one 66-byte record per entry, Zürich\tand all.\r\n";
  return s;
}

std::string RandomBytes(size_t n) {
  // The fixed seed gives the same bytes on every run, as the exact counts below need: 11 of the
  // 65536 day codes are possible ones, so another seed could change a count.
  std::mt19937 rng(33);
  std::string s;
  for (size_t i = 0; i < n; ++i) s += char(rng());
  return s;
}

// Sample entries, those numbered in `damaged` with the day code given.
std::string LogWithDays(int count, std::initializer_list<std::pair<int, int16_t>> damaged) {
  std::string s = SampleLog(count);
  for (auto [n, day] : damaged) {
    logbook::LogRecord r = SampleEntry(n);
    r.day = day;
    // Entries count from 1, so entry 50 starts at byte 49 * 66 = 3234. As many bytes go in as come
    // out, and no other record moves.
    s.replace(size_t(n - 1) * 66, 66, RecordBytes(r));
  }
  return s;
}

LogShape ShapeOf(const std::string& bytes) {
  LogShape shape;
  shape.add(bytes);
  return shape;
}

}  // namespace

// The line runs at one half: 2 impossible records of 4 still pass for a log, 3 of 5 do not. A
// record is judged as soon as the two bytes of its day code are there, so "hi\n" is judged and "x"
// is not.
TEST(LogShape, PlainlyNotALogIsMostRecordsWithoutADayCode) {
  std::string mixed = LogWithDays(100, {{3, 11}, {50, -1}});
  mixed.replace(98 * 66, 66, RandomBytes(66));  // record 99: any bytes at all
  std::string shifted = SampleLog(20);
  // The 1321 bytes make 20 records, each read one byte off its place, and a single byte over, too
  // little to judge.
  shifted.insert(0, 1, ' ');
  const struct Case {
    const char* what;
    std::string bytes;
    bool notALog;
    int64_t judged, impossible;
    // Being text does not decide the verdict: "x" is text and yet not refused.
    bool text;
  } cases[] = {
      {"a README", Text(), true, 47, 47, true},
      {"random bytes", RandomBytes(66 * 50), true, 50, 50, false},
      {"a log", SampleLog(100), false, 100, 0, false},
      {"a log with a few damaged records", mixed, false, 100, 3, false},
      {"an empty file", "", false, 0, 0, false},
      {"one byte: nothing to judge", "x", false, 0, 0, true},
      {"one record", SampleLog(1), false, 1, 0, false},
      {"one damaged record", LogWithDays(1, {{1, 999}}), true, 1, 1, false},
      {"half of the records damaged", LogWithDays(4, {{1, 256}, {4, 11}}), false, 4, 2, false},
      {"more than half", LogWithDays(5, {{1, 256}, {2, 11}, {5, -32768}}), true, 5, 3, false},
      {"a short last record", SampleLog(10).substr(0, 9 * 66 + 30), false, 10, 0, false},
      {"stray bytes of text after a log", SampleLog(3) + "\n\n", false, 4, 1, false},
      {"a few bytes of text", "hi\n", true, 1, 1, true},
      {"zero bytes: blank days", std::string(66 * 5, '\0'), false, 5, 0, false},
      {"a log with a byte put in front", shifted, true, 20, 20, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const LogShape whole = ShapeOf(c.bytes);
    EXPECT_EQ(whole.notALog(), c.notALog);
    EXPECT_EQ(whole.judged(), c.judged);
    EXPECT_EQ(whole.impossible(), c.impossible);
    EXPECT_EQ(whole.text(), c.text);
    // The same in two pieces split anywhere near the start, and byte by byte.
    for (size_t at = 0; at <= std::min<size_t>(c.bytes.size(), 140); ++at) {
      LogShape split;
      // Cuts up to byte 140 reach past two whole records, so some fall between the two bytes of a
      // day code. At 0 the first piece is empty and must count for nothing.
      split.add(std::string_view(c.bytes).substr(0, at));
      split.add(std::string_view(c.bytes).substr(at));
      ASSERT_EQ(split.judged(), c.judged) << "split at " << at;
      ASSERT_EQ(split.impossible(), c.impossible) << "split at " << at;
      ASSERT_EQ(split.text(), c.text) << "split at " << at;
    }
    LogShape bytewise;
    // Here no day code comes in one piece, so the shape has to carry a half-read one from call to
    // call.
    for (char ch : c.bytes) bytewise.add(std::string_view(&ch, 1));
    EXPECT_EQ(bytewise.judged(), c.judged);
    EXPECT_EQ(bytewise.impossible(), c.impossible);
  }
}

TEST(LogShape, TheMessageSaysWhyAndThatTheFileIsLeftAlone) {
  // All 47 records judged have impossible day codes too, but being text is the reason given first.
  EXPECT_EQ(logbook::NotALogLine("ORLX.LOG", ShapeOf(Text())),
            "ORLX.LOG is not a log of ORLX: it is text; it is left as it is (move it away to "
            "start a new log)");
  EXPECT_EQ(logbook::NotALogReason(ShapeOf(LogWithDays(5, {{1, 256}, {2, 11}, {5, 12}}))),
            "3 of its 5 records have a day code outside 0 to 10; it is left as it is (move it "
            "away to start a new log)");
  EXPECT_EQ(logbook::NotALogReason(ShapeOf(LogWithDays(1, {{1, 999}}))),
            "its one record has a day code outside 0 to 10; it is left as it is (move it away "
            "to start a new log)");
}
