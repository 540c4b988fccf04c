#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "log/array_key.h"
#include "log/array_sort.h"
#include "log/record_store.h"
#include "support/headless.h"

using namespace logbook;
using testing_support::Headless;
using testing_support::RecordBytes;

namespace {

LogRecord Entry(int16_t day, const std::string& time, const std::string& station) {
  return testing_support::MakeEntry(day, time, station);
}

std::string Station(const LogRecord& r) {
  std::string s = FieldText(r.station);
  return s.substr(0, s.find_last_not_of(' ') + 1);
}

// The quicksort with its bounded stack and the comb sort, on ordinary
// memory, written from the steps: the exact order of equal keys is the
// behaviour to check. Returns whether the comb sort ran.
template <typename T, typename Cmp>
bool ModelSort(std::vector<T>& v, int64_t first, int64_t last, Cmp order) {
  auto cmp = [&](int64_t a, int64_t b) { return a == b ? 0 : order(v[size_t(a)], v[size_t(b)]); };
  auto swap = [&](int64_t a, int64_t b) { std::swap(v[size_t(a)], v[size_t(b)]); };
  const int64_t n = last - first;
  const size_t capacity = size_t(std::max<int64_t>(n, 2080) / 4);
  bool comb = n >= 262144;
  std::vector<int64_t> stack{last + 1};
  int64_t left = first;
  while (!comb && !stack.empty()) {
    const int64_t right = stack.back();
    if (right - left <= 2) {
      if (right - left == 2 && cmp(left, left + 1) > 0) swap(left, left + 1);
      left = stack.back() + 1;
      stack.pop_back();
      continue;
    }
    int64_t i = left - 1, j = right;
    const int64_t p = (left - 1 + right) / 2;
    for (;;) {
      do ++i;
      while (i != j && cmp(i, p) <= 0);
      if (i == j) break;
      do --j;
      while (j != i && cmp(j, p) >= 0);
      if (i == j) break;
      swap(i, j);
    }
    if (p < i) --i;
    swap(p, i);
    if (stack.size() == capacity)
      comb = true;
    else
      stack.push_back(i);
  }
  if (!comb) return false;
  int64_t gap = last - first + 1;
  bool exchanged;
  do {
    gap = std::max<int64_t>(gap * 16 / 21, 1);
    if (gap == 9 || gap == 10) gap = 11;
    exchanged = false;
    for (int64_t i = first; i + gap <= last; ++i)
      if (cmp(i, i + gap) > 0) swap(i, i + gap), exchanged = true;
  } while (exchanged || gap > 1);
  return true;
}

int ByDay(const LogRecord& a, const LogRecord& b) {
  return a.day - b.day;
}

// Text order as the sort's keys see it: A-Z taken as a-z, bytes unsigned.
int FoldedText(const char* a, const char* b, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x += 32;
    if (y >= 'A' && y <= 'Z') y += 32;
    if (x != y) return x - y;
  }
  return 0;
}

int ByStation(const LogRecord& a, const LogRecord& b) {
  return FoldedText(a.station, b.station, 30);
}

// A store of MaxRecords 5000 holding a log, sorted the way F4 asks.
struct SortFixture : ::testing::Test {
  void SetUp() override {
    h.initToolkit();
    CreateStore(lb);
  }
  void load(const std::vector<LogRecord>& log) {
    for (size_t i = 0; i < log.size(); ++i) ASSERT_EQ(StoreRecord(lb, int32_t(i + 1), log[i]), 0);
    lb.recordCount = int32_t(log.size());
  }
  std::vector<LogRecord> stored() {
    std::vector<LogRecord> log(size_t(lb.recordCount));
    for (size_t i = 0; i < log.size(); ++i) FetchRecord(lb, int32_t(i + 1), log[i]);
    return log;
  }
  // position, length, kind as in the criteria table; records 1..RecordCount.
  int16_t sort(int16_t position, int16_t length, int16_t kind, int16_t order = 0) {
    lb.ui.arrayHandle = lb.storeHandle;
    lb.ui.auxLongA = 1;
    lb.ui.auxLongB = lb.recordCount;
    lb.ui.auxB = position;
    lb.ui.length = length;
    lb.ui.auxC = kind;
    lb.ui.auxD = order;
    lb.ui.caseSensitive = 0;
    return SortStore(lb.arrays, lb.ui);
  }
  // The same through the store's named request, as F4 asks.
  int16_t sortByDays() { return SortStore(lb, {{1, 2, kKeyInteger}}); }

  Headless h;
  LogBook& lb = h.program.log;
};

std::vector<std::string> Stations(const std::vector<LogRecord>& log) {
  std::vector<std::string> s;
  for (const LogRecord& r : log) s.push_back(Station(r));
  return s;
}

bool SameBytes(const std::vector<LogRecord>& a, const std::vector<LogRecord>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(LogRecord)) == 0;
}

}  // namespace

TEST_F(SortFixture, WorkedExampleTieOrder) {
  load({Entry(3, "", "A"), Entry(1, "", "B"), Entry(3, "", "C"), Entry(2, "", "D"),
        Entry(1, "", "E"), Entry(3, "", "F")});
  EXPECT_EQ(sortByDays(), 0);
  EXPECT_EQ(Stations(stored()), (std::vector<std::string>{"B", "E", "D", "A", "F", "C"}));
  LogRecord r = BlankRecord();
  FetchRecord(lb, 0, r);  // element 0 and those past the log are not touched
  EXPECT_EQ(RecordBytes(r), std::string(66, '\0'));
  FetchRecord(lb, 7, r);
  EXPECT_EQ(RecordBytes(r), std::string(66, '\0'));
}

// Long runs of equal keys make the quicksort peel one element a partition:
// the stack runs full and the comb sort finishes from where it stopped.
TEST_F(SortFixture, FullStackHandsOverToTheCombSort) {
  struct Case {
    const char* name;
    int count;
    int16_t (*day)(int i);
  } cases[] = {
      {"600 equal", 600, [](int) { return int16_t(4); }},
      {"equal run then mixed", 910, [](int i) { return int16_t(i < 700 ? 10 : (i * 7) % 10); }},
      {"mixed with many ties", 3000, [](int i) { return int16_t(i % 97 == 0 ? i % 10 : 10); }},
  };
  for (const Case& c : cases) {
    std::vector<LogRecord> log;
    for (int i = 0; i < c.count; ++i) log.push_back(Entry(c.day(i), "", std::to_string(i)));
    load(log);
    std::vector<LogRecord> expected = log;
    ASSERT_TRUE(ModelSort(expected, 0, c.count - 1, ByDay)) << c.name;  // the stack ran full
    EXPECT_EQ(sortByDays(), 0) << c.name;
    std::vector<LogRecord> got = stored();
    EXPECT_TRUE(std::is_sorted(got.begin(), got.end(), [](auto& a, auto& b) {
      return a.day < b.day;
    })) << c.name;
    EXPECT_EQ(Stations(got), Stations(expected)) << c.name;
  }
}

TEST_F(SortFixture, FiveThousandRecordsAcrossPages) {
  std::vector<LogRecord> log;
  uint32_t seed = 12345;
  for (int i = 0; i < 5000; ++i) {
    seed = seed * 1103515245u + 12345u;
    std::string station = "Stn " + std::to_string((seed >> 8) % 1500);
    if (i % 3 == 0) station[0] = 's';  // the same text in small letters: an equal key
    log.push_back(Entry(int16_t(i % 10 + 1), "", station));
    SetField(log.back().frequencies, std::to_string(i));  // tells equal keys apart
  }
  load(log);
  EXPECT_EQ(sort(7, 30, kKeyText), 0);
  std::vector<LogRecord> expected = log;
  EXPECT_FALSE(ModelSort(expected, 0, 4999, ByStation));
  EXPECT_TRUE(SameBytes(stored(), expected));
  EXPECT_NE(h.machine.ems.frame(1), nullptr);  // the second frame page was used

  EXPECT_EQ(sort(1, 2, kKeyInteger, 5), 0);  // any order but 0 is descending
  ModelSort(expected, 0, 4999, [](auto& a, auto& b) { return b.day - a.day; });
  const std::vector<LogRecord> got = stored();
  EXPECT_TRUE(
      std::is_sorted(got.begin(), got.end(), [](auto& a, auto& b) { return a.day > b.day; }));
  EXPECT_TRUE(SameBytes(got, expected));
}

TEST_F(SortFixture, TimeAndStationTextOrder) {
  load({Entry(1, "1400", "a"), Entry(1, "0000", "b"), Entry(1, "    ", "c"), Entry(1, "14", "d"),
        Entry(1, "2359", "e")});
  EXPECT_EQ(sort(3, 4, kKeyText), 0);
  EXPECT_EQ(Stations(stored()), (std::vector<std::string>{"c", "b", "d", "a", "e"}));

  load({Entry(1, "", "BBC World"), Entry(1, "", "abc"), Entry(1, "", "BBC"), Entry(1, "", "[X]"),
        Entry(1, "", "Abd"), Entry(1, "", "ABC"), Entry(1, "", "\x82t\x82")});
  EXPECT_EQ(sort(7, 30, kKeyText), 0);
  std::vector<std::string> got = Stations(stored());
  // abc and ABC are equal keys, both after "[" and before Abd; on this input
  // the sort leaves abc (loaded second) before ABC (loaded sixth).
  ASSERT_EQ(got.size(), 7u);
  EXPECT_EQ(got[0], "[X]");
  EXPECT_EQ(got[1], "abc");
  EXPECT_EQ(got[2], "ABC");
  EXPECT_EQ((std::vector<std::string>(got.begin() + 3, got.end())),
            (std::vector<std::string>{"Abd", "BBC", "BBC World", "\x82t\x82"}));

  // Compared exactly, capitals sort before "[" and small letters after it.
  lb.ui.caseSensitive = 1;
  load({Entry(1, "", "abc"), Entry(1, "", "[X]"), Entry(1, "", "ABC")});
  lb.ui.arrayHandle = lb.storeHandle;
  lb.ui.auxLongA = 1;
  lb.ui.auxLongB = 3;
  lb.ui.auxB = 7;
  lb.ui.length = 0;  // to the end of the element
  lb.ui.auxC = kKeyText;
  lb.ui.auxD = 0;
  EXPECT_EQ(SortStore(lb.arrays, lb.ui), 0);
  EXPECT_EQ(Stations(stored()), (std::vector<std::string>{"ABC", "[X]", "abc"}));
}

// Text keys of 30 bytes: the first differing position decides, letters
// folded unless compared exactly, bytes unsigned.
TEST(ArrayKey, TextComparison) {
  struct Case {
    const char *a, *b;
    bool foldCase;
    int sign;
  } cases[] = {
      {"Radio Free Asia", "RADIO FREE ASIA", true, 0},
      {"Radio Free Asia", "RADIO FREE ASIB", true, -1},
      {"Radio Free Asia", "RADIO FREE ASIA", false, 1},
      {"Voice of Turkey, Ankara  Emirl", "VOICE OF TURKEY, ANKARA  EMIRK", true, 1},
      {"BBC", "BBC World", true, -1},
      {"[X]", "a", true, -1},
      {"[X]", "A", false, 1},
      {"\x82t\x82", "zzz", true, 1},
      {"abc\x01", "abc", true, -1},  // 1 against the padding blank
  };
  const ArrayKey fold{6, 30, kKeyText, true}, exact{6, 30, kKeyText, false};
  for (const Case& c : cases) {
    const LogRecord a = Entry(1, "", c.a), b = Entry(1, "", c.b);
    const int got = CompareKeys(c.foldCase ? fold : exact, reinterpret_cast<const uint8_t*>(&a),
                                reinterpret_cast<const uint8_t*>(&b));
    EXPECT_EQ((got > 0) - (got < 0), c.sign) << c.a << " / " << c.b;
  }
}

// A number key's bytes at offset 4 of a 16-byte element, and back.
void PutNumber(uint8_t* e, int16_t kind, int16_t length, double v) {
  const int16_t i16 = int16_t(v);
  const int32_t i32 = int32_t(v);
  const int64_t i64 = int64_t(v);
  const float f = float(v);
  const void* src = kind == kKeyFloating ? (length == 4 ? (const void*)&f : (const void*)&v)
                    : length == 2        ? (const void*)&i16
                    : length == 4        ? (const void*)&i32
                                         : (const void*)&i64;
  std::memcpy(e + 4, src, size_t(length));
}
double GetNumber(const uint8_t* e, int16_t kind, int16_t length) {
  int16_t i16;
  int32_t i32;
  int64_t i64;
  float f;
  double d;
  void* dst = kind == kKeyFloating ? (length == 4 ? (void*)&f : (void*)&d)
              : length == 2        ? (void*)&i16
              : length == 4        ? (void*)&i32
                                   : (void*)&i64;
  std::memcpy(dst, e + 4, size_t(length));
  if (kind == kKeyFloating) return length == 4 ? f : d;
  return length == 2 ? i16 : length == 4 ? i32 : double(i64);
}

// Number keys in an array in conventional memory and in expanded memory:
// values whose bytes, read unsigned or as text, would order otherwise.
TEST(ArraySort, NumberKeysByValue) {
  struct Case {
    int16_t kind, length;
    std::vector<double> values;
  } cases[] = {
      {kKeyInteger, 2, {300, -1, 2, -32768, 256, 0}},
      {kKeyInteger, 4, {70000, -70000, 1, -1, 65536, 0}},
      {kKeyInteger, 8, {5e12, -5e12, 4294967296.0, -1, 1, 0}},
      {kKeyFloating, 4, {1.5, -2.25, 0.5, -0.5, 1e6, 0}},
      {kKeyFloating, 8, {1e300, -1e-300, 0.1, -7.5, 2.5, 0}},
  };
  for (int16_t memoryKind : {int16_t(1), int16_t(-1)}) {
    for (const Case& c : cases) {
      Headless h;
      h.initToolkit();
      ArrayManager& am = h.program.log.arrays;
      ui::UiBlock& b = h.ui();
      uint8_t e[16] = {};
      b.auxA = 16;
      b.auxB = memoryKind;
      b.auxLongA = int32_t(c.values.size());
      const int16_t handle = am.create(e, b);
      ASSERT_GT(handle, 0);
      for (int32_t i = 0; i < int32_t(c.values.size()); ++i) {
        PutNumber(e, c.kind, c.length, c.values[size_t(i)]);
        ASSERT_EQ(am.put(handle, &i, e), 0);
      }
      b.arrayHandle = handle;
      b.auxLongA = 0;
      b.auxLongB = 100;
      b.auxB = 5;
      b.length = c.length;
      b.auxC = c.kind;
      b.auxD = 0;
      const std::string name = std::to_string(memoryKind) + " " + std::to_string(c.kind) + "/" +
                               std::to_string(c.length);
      ASSERT_EQ(SortStore(am, b), 0) << name;
      std::vector<double> got, expected;
      for (int32_t i = 0; i < int32_t(c.values.size()); ++i) {
        am.get(handle, &i, e);
        got.push_back(GetNumber(e, c.kind, c.length));
        expected.push_back(c.kind == kKeyFloating && c.length == 4 ? float(c.values[size_t(i)])
                                                                   : c.values[size_t(i)]);
      }
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(got, expected) << name;
    }
  }
}

TEST_F(SortFixture, StatusCodes) {
  const std::vector<LogRecord> log = {Entry(3, "", "A"), Entry(1, "", "B")};
  load(log);
  struct Case {
    const char* name;
    int16_t handle, position, length, kind;
    int32_t first, last;
    int16_t status;
  } cases[] = {
      {"handle 0", 0, 1, 2, 0, 1, 2, -1},
      {"handle of a free slot", 0x02FE, 1, 2, 0, 1, 2, -1},
      {"integer of 3 bytes", -1, 1, 3, 0, 1, 2, -1},
      {"integer of 1 byte", -1, 1, 1, 0, 1, 2, -1},
      {"floating of 2 bytes", -1, 1, 2, 1, 1, 2, -1},
      {"number of the whole 66-byte element", -1, 1, 0, 0, 1, 2, -1},
      {"text at the end of the element", -1, 67, 1, 2, 1, 2, -1},
      {"unknown kind", -1, 1, 2, 3, 1, 2, -1},
      {"last before first", -1, 1, 2, 0, 2, 1, -4},
      {"empty log", -1, 1, 2, 0, 1, 0, -4},
      {"first beyond the array", -1, 1, 2, 0, 6000, 7000, -4},
      {"one element", -1, 1, 2, 0, 2, 2, 0},
  };
  for (const Case& c : cases) {
    lb.ui.arrayHandle = c.handle == -1 ? lb.storeHandle : c.handle;
    lb.ui.auxLongA = c.first;
    lb.ui.auxLongB = c.last;
    lb.ui.auxB = c.position;
    lb.ui.length = c.length;
    lb.ui.auxC = c.kind;
    lb.ui.auxD = 0;
    EXPECT_EQ(SortStore(lb.arrays, lb.ui), c.status) << c.name;
    EXPECT_TRUE(SameBytes(stored(), log)) << c.name;
  }

  // The range is widened to the array: element 0 (all zero, day 0) and the
  // empty elements past the log come first.
  lb.ui.arrayHandle = lb.storeHandle;
  lb.ui.auxLongA = -5;
  lb.ui.auxLongB = 1000000;
  lb.ui.auxB = 0;  // position 0 counts as 1
  lb.ui.length = 2;
  lb.ui.auxC = kKeyInteger;
  lb.ui.auxD = 1;  // descending: A (3), B (1), then the zeros
  EXPECT_EQ(SortStore(lb.arrays, lb.ui), 0);
  LogRecord r = BlankRecord();
  FetchRecord(lb, 0, r);
  EXPECT_EQ(Station(r), "A");
  FetchRecord(lb, 1, r);
  EXPECT_EQ(Station(r), "B");
  FetchRecord(lb, 5000, r);
  EXPECT_EQ(RecordBytes(r), std::string(66, '\0'));

  // Pages that can no longer be mapped.
  h.machine.ems.deallocatePages(lb.arrays.slotOf(lb.storeHandle)->memoryHandle);
  EXPECT_EQ(sortByDays(), -3);
}

// From 262144 elements on the comb sort alone sorts the range; the order of
// equal keys shows which sort ran.
TEST(ArraySort, LargeRangeIsCombSorted) {
  Headless h;
  h.initToolkit();
  ArrayManager& am = h.program.log.arrays;
  ui::UiBlock& b = h.ui();
  constexpr int32_t kCount = 273263;  // the gaps pass through 10
  struct Element {
    int16_t key, pad;
    int32_t id;
  };
  Element fill{0, 0, 0};
  b.auxA = 8;
  b.auxB = -1;
  b.auxLongA = kCount;
  const int16_t handle = am.create(&fill, b);
  ASSERT_GT(handle, 0);
  std::vector<Element> model(kCount);
  for (int32_t i = 0; i < kCount; ++i) {
    model[size_t(i)] = Element{int16_t(int64_t(i) * 7919 % 16), 0, i};
    ASSERT_EQ(am.put(handle, &i, &model[size_t(i)]), 0);
  }
  b.arrayHandle = handle;
  b.auxLongA = 0;
  b.auxLongB = kCount - 1;
  b.auxB = 1;
  b.length = 2;
  b.auxC = kKeyInteger;
  b.auxD = 0;
  ASSERT_EQ(SortStore(am, b), 0);
  ASSERT_TRUE(ModelSort(model, 0, kCount - 1, [](auto& x, auto& y) { return x.key - y.key; }));
  int mismatches = 0;
  for (int32_t i = 0; i < kCount; ++i) {
    Element e;
    am.get(handle, &i, &e);
    mismatches += e.key != model[size_t(i)].key || e.id != model[size_t(i)].id;
  }
  EXPECT_EQ(mismatches, 0);
}
