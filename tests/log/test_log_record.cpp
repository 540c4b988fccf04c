/*
 * Checks the 66-byte log record on its own, without a store or a file: where its fields lie, how
 * text is fitted into them and how an entry is laid out as a line. The log file tests then check
 * how a byte length becomes a record count, and that completing a cut-off last record agrees with
 * that count.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "log/log_file.h"
#include "log/log_record.h"

using namespace logbook;

TEST(LogRecord, FieldsLieAtTheirFileOffsets) {
  LogRecord r = BlankRecord();
  // The two bytes differ, so a swapped byte order would show.
  r.day = 0x0A01;
  SetField(r.time, "0930");
  SetField(r.station, "Vatican - Radio");
  SetField(r.frequencies, "9645 11625");
  const auto* b = reinterpret_cast<const uint8_t*>(&r);
  EXPECT_EQ(b[0], 0x01);  // little-endian day code
  EXPECT_EQ(b[1], 0x0A);
  EXPECT_EQ(std::memcmp(b + 2, "0930", 4), 0);
  EXPECT_EQ(std::memcmp(b + 6, "Vatican - Radio               ", 30), 0);
  EXPECT_EQ(std::memcmp(b + 36, "9645 11625                    ", 30), 0);
}

TEST(LogRecord, TextFieldsArePaddedOrCut) {
  LogRecord r = BlankRecord();
  SetField(r.time, "9");
  EXPECT_EQ(FieldText(r.time), "9   ");
  SetField(r.station, "A station name much longer than thirty characters");
  EXPECT_EQ(FieldText(r.station), "A station name much longer tha");
}

TEST(LogRecord, EntryLineColumns) {
  DayNames names;
  FillDayNames(names);
  LogRecord r = BlankRecord();
  SetField(r.time, "0100");
  SetField(r.station, "123456789012345678901234567890");
  SetField(r.frequencies, "6000");
  // The day name fills 9 columns and a blank follows, then 4 for the time and a blank: 15 in all.
  // Station, blank and frequencies add 30 + 1 + 30, which makes 76. Codes without a name, negative
  // ones included, leave the day columns blank.
  struct Case {
    int16_t day;
    std::string head;
  } cases[] = {{10, "Daily     0100 "}, {4, "Wednesday 0100 "},  {0, "          0100 "},
               {11, "          0100 "}, {-3, "          0100 "}, {8224, "          0100 "}};
  for (const Case& c : cases) {
    r.day = c.day;
    std::string line = EntryLine(r, names);
    ASSERT_EQ(line.size(), 76u);
    EXPECT_EQ(line.substr(0, 15), c.head) << "day " << c.day;
    EXPECT_EQ(line.substr(15, 30), "123456789012345678901234567890");
    EXPECT_EQ(line[45], ' ');
    EXPECT_EQ(line.substr(46, 4), "6000");
  }
}

TEST(LogFile, RecordCountRoundsToNearestTiesToEven) {
  // 33 bytes are half a record and go to the even 0; 99 are one and a half and go up to 2; 165 are
  // two and a half and go down to 2.
  struct Case {
    int64_t bytes;
    int32_t records;
  } cases[] = {{0, 0}, {132, 2}, {32, 0}, {33, 0}, {34, 1}, {99, 2}, {165, 2}, {166, 3}, {198, 3}};
  for (const Case& c : cases) EXPECT_EQ(RecordCountForLength(c.bytes), c.records) << c.bytes;
}

// The bytes past the whole records make a last record, blank-completed,
// exactly when RecordCountForLength counts it; every length of the table
// above holds for the record count the bytes give.
TEST(LogFile, PartialLastRecordCompletedOnlyWhenCounted) {
  // The tail's size alone doesn't decide: 33 spare bytes are kept in a length of 99 but dropped in
  // 33 or 165, so PartialLastRecord is given the total length too.
  struct Case {
    int64_t bytes;
    bool kept;
  } cases[] = {{0, false},  {1, false}, {33, false},       {34, true},      {65, true},
               {66, false}, {99, true}, {132 + 33, false}, {132 + 34, true}};
  for (const Case& c : cases) {
    std::string bytes;
    for (int64_t i = 0; i < c.bytes; ++i) bytes += char('a' + i % 26);
    const size_t whole = size_t(c.bytes / kRecordSize * kRecordSize);
    const std::optional<LogRecord> last =
        PartialLastRecord(std::string_view(bytes).substr(whole), c.bytes);
    // Stops the test on a mismatch, as last is dereferenced below whenever a record is expected.
    ASSERT_EQ(last.has_value(), c.kept) << c.bytes;
    const std::string completed = WholeRecordBytes(bytes);
    ASSERT_EQ(int64_t(completed.size()), int64_t(RecordCountForLength(c.bytes)) * kRecordSize)
        << c.bytes;
    EXPECT_EQ(completed.substr(0, whole), bytes.substr(0, whole)) << c.bytes;
    if (!c.kept) continue;
    const std::string tail = bytes.substr(whole);
    const std::string expect = tail + std::string(size_t(kRecordSize) - tail.size(), ' ');
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&*last), kRecordSize), expect) << c.bytes;
    EXPECT_EQ(completed.substr(whole), expect) << c.bytes;
  }
}
