/*
 * Checks the record search on a small log of six entries, then on 5000 records for a scan that
 * crosses memory pages. A search is asked for in two ways: request fills the shared lb.ui block
 * and find runs on it, while matches passes the key, field and start record as arguments and
 * repeats until a negative status. The tests of ranges and statuses take the first way, as it lets
 * them set the handle and both ends of the range. A result of 0 or more is an element number.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "log/array_key.h"
#include "log/array_search.h"
#include "log/record_store.h"
#include "support/headless.h"

using namespace logbook;
using testing_support::Headless;

namespace {

LogRecord Entry(int16_t day, const std::string& time, const std::string& station) {
  return testing_support::MakeEntry(day, time, station);
}

// A zero-filled search key with one field set, as a search builds it.
LogRecord ZeroKey() {
  LogRecord k;
  std::memset(&k, 0, sizeof k);
  return k;
}

struct SearchFixture : ::testing::Test {
  void SetUp() override {
    h.initToolkit();
    CreateStore(lb);
    const std::vector<LogRecord> log = {
        Entry(2, "1400", "BBC World Service"),  // 1
        Entry(8, "1430", "bbc Radio 4"),        // 2
        Entry(2, "14", " BBC Arabic"),          // 3
        Entry(10, "0140", "Radio BBC"),         // 4
        Entry(2, "2100", "Bbc"),                // 5
        Entry(3, "1400", " bbq FM"),            // 6
    };
    for (size_t i = 0; i < log.size(); ++i) StoreRecord(lb, int32_t(i + 1), log[i]);
    lb.recordCount = int32_t(log.size());
  }
  // Everything find needs except the key comes from lb.ui, so this has to run before it. Position
  // counts from 1: 7 means byte offset 6, where the station starts. Both first and last belong to
  // the range.
  void request(int16_t position, int16_t length, int16_t kind, int32_t first, int32_t last) {
    lb.ui.arrayHandle = lb.storeHandle;
    lb.ui.auxB = position;
    lb.ui.length = length;
    lb.ui.auxC = kind;
    lb.ui.caseSensitive = 0;
    lb.ui.auxLongA = first;
    lb.ui.auxLongB = last;
  }
  // The search on the request set in lb.ui.
  int32_t find(const LogRecord& key) { return FindNextMatch(lb.arrays, &key, lb.ui); }
  // Every match from record 1 on, each search resuming after the last match,
  // through the store's named request as F2 and Track Mode ask.
  std::vector<int32_t> matches(const LogRecord& key, int16_t position, int16_t length,
                               int16_t kind) {
    std::vector<int32_t> found;
    // Any negative result ends the loop, so a failed search looks the same here as one with no
    // further match. Going on from r + 1 keeps a record from being found twice.
    for (int32_t from = 1;;) {
      const int32_t r = FindNextMatch(lb, key, {position, length, kind}, from);
      if (r < 0) break;
      found.push_back(r);
      from = r + 1;
    }
    return found;
  }
  // Has to stay declared before lb: members are built in declaration order, and lb refers to an
  // object inside h.
  Headless h;
  LogBook& lb = h.program.log;
};

using Found = std::vector<int32_t>;

}  // namespace

TEST_F(SearchFixture, MatchesOverTheKeyLength) {
  // The key is compared at one fixed position, not looked for within the field: "bbc" finds
  // records 1, 2 and 5 but not 4, "Radio BBC". Bytes past the length don't count: " bbc" over 3
  // bytes compares " bb", which also fits " bbq FM", and the x's after the 25th character are
  // ignored.
  struct Case {
    const char* name;
    int16_t position, length, kind;
    int16_t day;
    const char* text;  // put at the key's position
    Found expected;
  } cases[] = {
      {"day 2 only", 1, 2, kKeyInteger, 2, "", {1, 3, 5}},
      {"time 14 over 2 bytes", 3, 2, kKeyText, 0, "14", {1, 2, 3, 6}},
      {"time 1430 over 4 bytes", 3, 4, kKeyText, 0, "1430", {2}},
      {"time 14 and two blanks over 4 bytes", 3, 4, kKeyText, 0, "14  ", {3}},
      {"bbc in any case", 7, 3, kKeyText, 0, "bbc", {1, 2, 5}},
      {"leading blank kept, shorter length", 7, 3, kKeyText, 0, " bbc", {3, 6}},
      {"25 characters", 7, 25, kKeyText, 0, "BBC WORLD SERVICE        xxxxx", {1}},
  };
  for (const Case& c : cases) {
    LogRecord key = ZeroKey();
    key.day = c.day;
    // An empty text copies nothing, so the day set above remains the key.
    std::memcpy(reinterpret_cast<char*>(&key) + c.position - 1, c.text, std::strlen(c.text));
    EXPECT_EQ(matches(key, c.position, c.length, c.kind), c.expected) << c.name;
  }
}

TEST_F(SearchFixture, EmptyValueMatchesNothing) {
  // Length 0 runs to the end of the record: the zero bytes of the key never
  // equal the blanks of a stored entry.
  for (int16_t position : {int16_t(3), int16_t(7)}) {
    // The range must end at the last logged record: the empty elements after it are all zero and
    // would equal this key.
    request(position, 0, kKeyText, 1, lb.recordCount);
    EXPECT_EQ(find(ZeroKey()), -2) << position;
  }
}

TEST_F(SearchFixture, RangeAndItsAdjustments) {
  LogRecord day2 = ZeroKey();
  day2.day = 2;
  // -2 means a range was searched without a match, -4 that no element was left to search. A last
  // of 100000 is cut to the store's end, so the search from 6 still runs; a first of 6000 is
  // already past that end.
  struct Case {
    const char* name;
    int32_t first, last;
    int32_t expected;
  } cases[] = {
      {"last record, the only one left", 5, 5, 5},
      {"one record, no match", 4, 4, -2},
      {"starts after a match", 2, 6, 3},
      {"last beyond the store", 6, 100000, -2},
      {"last before first", 5, 4, -4},
      {"first beyond the store", 6000, 7000, -4},
  };
  for (const Case& c : cases) {
    request(1, 2, kKeyInteger, c.first, c.last);
    EXPECT_EQ(find(day2), c.expected) << c.name;
  }

  // The whole store: element 0 and the elements past the log are zero.
  request(1, 0, kKeyText, -7, 100000);
  EXPECT_EQ(find(ZeroKey()), 0);
  request(1, 0, kKeyText, 1, 100000);
  EXPECT_EQ(find(ZeroKey()), 7);
  LogRecord last = Entry(4, "0900", "Last");
  // With an entry in the highest element, the search shows that cutting the range still leaves
  // that element in it.
  StoreRecord(lb, lb.maxRecords, last);
  request(7, 4, kKeyText, 7, 100000);
  EXPECT_EQ(find(last), lb.maxRecords);
}

TEST_F(SearchFixture, StatusCodes) {
  struct Case {
    const char* name;
    int16_t handle, position, length, kind;
    int32_t expected;
  } cases[] = {
      {"handle 0", 0, 1, 2, kKeyInteger, -1},
      {"handle of a free slot", 0x02FE, 1, 2, kKeyInteger, -1},
      {"integer of 3 bytes", -1, 1, 3, kKeyInteger, -1},
      {"text beyond the record", -1, 67, 1, kKeyText, -1},
      {"text running past the record", -1, 60, 10, kKeyText, -1},
  };
  for (const Case& c : cases) {
    request(c.position, c.length, c.kind, 1, lb.recordCount);
    // In the table -1 stands for the store's own handle. The override must follow request, which
    // sets the handle anew.
    if (c.handle != -1) lb.ui.arrayHandle = c.handle;
    EXPECT_EQ(find(ZeroKey()), c.expected) << c.name;
  }
  // The slot is still found after this, but its pages can't be mapped, which gives -3 instead of
  // -1. It comes last because the store can't be searched afterwards.
  h.machine.ems.deallocatePages(lb.arrays.slotOf(lb.storeHandle)->memoryHandle);
  request(1, 2, kKeyInteger, 1, lb.recordCount);
  EXPECT_EQ(find(ZeroKey()), -3);
}

// Matches across the store's pages, each search picking up the mapping anew.
TEST_F(SearchFixture, ScanAcrossPages) {
  Found expected;
  for (int32_t n = 1; n <= 5000; ++n) {
    // With 248 elements to a page, counted from element 0, 247 ends the first page and 248 starts
    // the second, so two neighbouring hits lie across a page edge. 5000 checks the last record.
    const bool hit = n % 247 == 0 || n == 248 || n == 5000;
    StoreRecord(lb, n, Entry(hit ? 4 : 5, "", "x"));
    if (hit) expected.push_back(n);
  }
  lb.recordCount = 5000;
  LogRecord key = ZeroKey();
  key.day = 4;
  EXPECT_EQ(matches(key, 1, 2, kKeyInteger), expected);
}
