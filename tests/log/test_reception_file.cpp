// ORLX.RCV: the record's bytes, the header's version mark, damaged records
// kept through every write, additions on disk or not at all, rewrites that
// leave the old file whole on a failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "log/reception_file.h"
#include "platform/disk.h"
#include "support/headless.h"

using logbook::CalendarDate;
using logbook::Reception;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

// The minute is what tells one sample from another in the tests below, so two samples with the
// same minute are equal.
Reception Sample(int minute = 5) {
  Reception r;
  r.date = {2026, 12, 22};
  r.hour = 21;
  r.minute = minute;
  r.second = 9;
  r.khz = "9580.5";
  r.mode = "AM";
  // The literal is split because a hex escape runs on through every hex digit after it: unsplit,
  // the "d" of "dio" would become part of the escape.
  r.station =
      "B - R\xA0"
      "dio Nacional";
  r.language = "P";
  r.target = "SAm";
  r.sinpo = "45434";
  r.strength = -12;
  r.remarks = "ID at 2100";
  r.qslSent = CalendarDate{2026, 12, 23};
  return r;
}

TEST(ReceptionRecord, LiesInItsFieldsByteForByte) {
  const std::string record = logbook::EncodeReception(Sample());
  // The fields start at these bytes: date 0, time 8, kHz 14, mode 24, station 32, language 62,
  // target 72, SINPO 82, strength 87, remarks 91, QSL sent 171, QSL received 180, CR LF 189; 191
  // in all. The offsets in the damage tests count on this layout.
  const std::string expected = std::string("20261222") + "210509" + "9580.5    " + "AM      " +
                               "B - R\xA0"
                               "dio Nacional" +
                               std::string(12, ' ') + "P         " + "SAm       " + "45434" +
                               "-12 " + "ID at 2100" + std::string(70, ' ') + "Y20261223" +
                               "N        " + "\r\n";
  EXPECT_EQ(record, expected);
  std::string why;
  EXPECT_EQ(logbook::DecodeReception(record, &why), Sample());
  // What may be missing must come back as missing, not as zero or blanks, and the two QSL fields
  // must not be mixed up.
  Reception bare = Sample();
  bare.sinpo.clear();
  bare.strength.reset();
  bare.qslSent.reset();
  bare.qslReceived = CalendarDate{2027, 2, 28};
  EXPECT_EQ(logbook::DecodeReception(logbook::EncodeReception(bare), &why), bare);
}

TEST(ReceptionRecord, FieldsThatAreNotWhatTheirPlaceHoldsAreDamage) {
  const struct {
    size_t at;
    std::string bytes, why;
  } cases[] = {
      {0, "20261232", "the date is no date"},
      {8, "2460", "the time is no time of day"},
      {14, "95x0", "the kHz \"95x0.5\" is no frequency"},
      {82, "45604", "the SINPO \"45604\" is not five digits 1 to 5"},
      {87, "-1a", "the strength is no number"},
      {171, "Y        ", "the QSL sent is neither N nor Y with a date"},
      {180, "X", "the QSL received is neither N nor Y with a date"},
      {189, "\n\n", "no CR LF at its end"},
  };
  for (const auto& c : cases) {
    std::string record = logbook::EncodeReception(Sample());
    // As many bytes go in as come out, so the record keeps its 191 bytes and only the one field
    // can be at fault. "95x0" covers the first four bytes of "9580.5", hence the "95x0.5" in the
    // message.
    record.replace(c.at, c.bytes.size(), c.bytes);
    std::string why;
    EXPECT_FALSE(logbook::DecodeReception(record, &why)) << c.why;
    EXPECT_EQ(why, c.why);
  }
}

TEST(ReceptionRecord, ProblemsOfAReceptionToBeWritten) {
  const struct {
    // A plain function pointer suffices as long as the lambdas capture nothing.
    void (*change)(Reception&);
    const char* problem;
  } cases[] = {
      {[](Reception&) {}, ""},
      {[](Reception& r) {
         // Month and day are each in range, but 2027 is no leap year, so this needs a check
         // against the calendar.
         r.date = {2027, 2, 29};
       },
       "the date is no date"},
      {[](Reception& r) { r.second = 60; }, "the time is no time of day"},
      {[](Reception& r) { r.khz = std::string("0"); }, "the kHz \"0\" is no frequency"},
      {[](Reception& r) { r.khz = "9580."; }, "the kHz \"9580.\" is no frequency"},
      {[](Reception& r) { r.khz = ".5"; }, "the kHz \".5\" is no frequency"},
      {[](Reception& r) { r.khz = "95.8.0"; }, "the kHz \"95.8.0\" is no frequency"},
      {[](Reception& r) { r.khz = "0.00"; }, "the kHz \"0.00\" is no frequency"},
      {[](Reception& r) { r.khz = "9580 "; }, "the kHz \"9580 \" is no frequency"},
      {[](Reception& r) { r.sinpo = "4543"; }, "the SINPO \"4543\" is not five digits 1 to 5"},
      {[](Reception& r) { r.sinpo = "05434"; }, "the SINPO \"05434\" is not five digits 1 to 5"},
      {[](Reception& r) { r.station = "  "; }, "the station is empty"},
      {[](Reception& r) { r.strength = 10000; }, "the strength does not fit its field"},
  };
  for (const auto& c : cases) {
    // Each case starts from a fresh good sample, so the problem reported can come only from its
    // one change. An empty string means there is none.
    Reception r = Sample();
    c.change(r);
    EXPECT_EQ(logbook::ReceptionProblem(r), c.problem);
  }
}

// GoogleTest builds this anew for each test, so neither files nor armed faults pass from one to
// the next. The directory must be declared before the path, which is made from it when the members
// are initialized in order.
struct ReceptionFileTest : ::testing::Test {
  TempDir dir;
  platform::Disk disk;
  std::string path = dir.file("ORLX.RCV");
};

// Version 2's fields: where the broadcast came from and where it was heard.
Reception Placed(int minute = 5) {
  Reception r = Sample(minute);
  // The places are given to four decimals at most, as many as the record has room for, so a
  // reception read back can be compared for equality.
  r.transmitter = logbook::RecordedPlaceOf(-26.1278, 28.2056);
  r.distanceKm = 8853;
  r.listener = logbook::RecordedPlaceOf(52.5208, 13.375);
  r.locator = "JO62qm";
  return r;
}

TEST(ReceptionRecord, Version2FieldsLieInTheirPlaces) {
  const std::string record = logbook::EncodeReceptionVersion2(Placed());
  ASSERT_EQ(record.size(), logbook::kReceptionVersion2Size);
  EXPECT_EQ(record.substr(0, 189), logbook::EncodeReception(Placed()).substr(0, 189));
  // After the 189 bytes shared with version 1 come latitude at 189, longitude at 197, distance at
  // 206, the listener's latitude at 211 and longitude at 219, and the locator at 228. These 45
  // bytes push CR LF to 234 and the size to 236.
  EXPECT_EQ(record.substr(189), "-26.1278+028.20568853 +52.5208+013.3750JO62qm\r\n");
  std::string why;
  EXPECT_EQ(logbook::DecodeReception(record, &why), Placed());
  // None known: blank, and read back as none; a record of version 1 has none.
  EXPECT_EQ(logbook::EncodeReceptionVersion2(Sample()).substr(189, 45), std::string(45, ' '));
  EXPECT_EQ(logbook::DecodeReception(logbook::EncodeReceptionVersion2(Sample()), &why), Sample());
  // Version 1 has no room for the place, so encoding in it drops the place without a word; a
  // caller has to choose version 2 for a reception that has one.
  EXPECT_EQ(logbook::DecodeReception(logbook::EncodeReception(Placed()), &why), Sample());
  // What is not a place is damage.
  struct Case {
    size_t at;
    const char* bytes;
  } damaged[] = {
      {189, "+91.0000"}, {189, "52.52081"}, {189, "+52,5208"}, {197, "+181.0000"},
      {189, "        "}, {206, "12a4 "},    {211, "+52.5208"},
  };
  // Latitude must stay within 90 and longitude within 180, the sign and the decimal point are
  // required, and half a pair is damage although a wholly blank pair is not.
  for (const Case& c : damaged) {
    std::string bad = logbook::EncodeReceptionVersion2(Placed());
    // The latitude put in below is the one already there; the damage in this case is the longitude
    // blanked here.
    if (c.at == 211) bad.replace(219, 9, std::string(9, ' '));  // a latitude alone
    bad.replace(c.at, std::string(c.bytes).size(), c.bytes);
    EXPECT_FALSE(logbook::DecodeReception(bad, &why)) << c.at << " " << c.bytes;
  }
}

TEST_F(ReceptionFileTest, AReceptionWithAPlaceMakesTheFileVersion2) {
  // A new file: version 1 until a reception has a place.
  ASSERT_TRUE(logbook::AppendReception(disk, path, Sample(1)).ok());
  std::string damaged = logbook::EncodeReception(Sample(2));
  damaged.replace(0, 8, "garbage!");
  // The file now has each kind a conversion must carry over: a good record, a damaged one of full
  // length, and a last one of 4 bytes.
  WriteFile(path, ReadFile(path) + damaged + "2026");  // and a short last one
  EXPECT_EQ(ReadFile(path).substr(0, 16), "ORLX.RCV 01 0191");
  const logbook::ReceptionWrite w = logbook::AppendReception(disk, path, Placed(4));
  ASSERT_TRUE(w.ok()) << w.problem;
  // Damaged and short records keep their numbers, so the addition comes fourth.
  EXPECT_EQ(w.number, 4);
  std::string blanks(45, ' ');
  // The conversion never needs to understand a record: it keeps the first 189 bytes, puts 45
  // blanks after them and ends with CR LF. The 4-byte record is first filled with 185 spaces to
  // reach 189.
  EXPECT_EQ(ReadFile(path),
            logbook::ReceptionHeader(2) + logbook::EncodeReceptionVersion2(Sample(1)) +
                damaged.substr(0, 189) + blanks + "\r\n" + "2026" + std::string(185, ' ') + blanks +
                "\r\n" + logbook::EncodeReceptionVersion2(Placed(4)));
  const logbook::ReceptionFile f = logbook::ParseReceptionFile(ReadFile(path));
  ASSERT_EQ(f.records.size(), 4u);
  EXPECT_EQ(f.records[0].reception, Sample(1));
  EXPECT_EQ(f.records[3].reception, Placed(4));
  // Later ones follow in version 2; an edit keeps the place.
  ASSERT_EQ(logbook::AppendReception(disk, path, Sample(5)).number, 5);
  Reception edited = Placed(4);
  edited.sinpo = "55555";
  // A change names the record's number, the bytes the caller believes are there, and what replaces
  // them. Those bytes must be in the file's present version, here 2.
  const logbook::ReceptionChange change[] = {
      {4, logbook::EncodeReceptionVersion2(Placed(4)), edited}};
  ASSERT_TRUE(logbook::RewriteReceptions(disk, path, change).ok());
  EXPECT_EQ(logbook::ParseReceptionFile(ReadFile(path)).records[3].reception, edited);
  // Into an empty file it goes in version 2 at once.
  WriteFile(path, "");
  // A file of no bytes counts as a new one, not as somebody else's, though it has no header.
  ASSERT_TRUE(logbook::AppendReception(disk, path, Placed(6)).ok());
  EXPECT_EQ(ReadFile(path),
            logbook::ReceptionHeader(2) + logbook::EncodeReceptionVersion2(Placed(6)));
}

TEST_F(ReceptionFileTest, AnAdditionMakesTheHeaderThenFollowsTheLastRecord) {
  ASSERT_EQ(logbook::AppendReception(disk, path, Sample(1)).number, 1);
  ASSERT_EQ(logbook::AppendReception(disk, path, Sample(2)).number, 2);
  const std::string bytes = ReadFile(path);
  // The header is as long as a record, so record n starts at n * 191 and the two records end at
  // 573.
  ASSERT_EQ(bytes.size(), 3 * logbook::kReceptionRecordSize);
  EXPECT_EQ(bytes.substr(0, 16), "ORLX.RCV 01 0191");
  EXPECT_EQ(bytes.substr(189, 2), "\r\n");
  const logbook::ReceptionFile f = logbook::ParseReceptionFile(bytes);
  ASSERT_EQ(f.records.size(), 2u);
  EXPECT_EQ(f.records[1].reception, Sample(2));
}

TEST_F(ReceptionFileTest, AShortLastRecordIsKeptAndMadeWholeBeforeAnAddition) {
  const std::string head = logbook::ReceptionHeader() + logbook::EncodeReception(Sample(1));
  const std::string cut = logbook::EncodeReception(Sample(2)).substr(0, 50);
  WriteFile(path, head + cut);
  const logbook::ReceptionFile before = logbook::ParseReceptionFile(ReadFile(path));
  ASSERT_EQ(before.records.size(), 2u);
  EXPECT_EQ(before.records[1].why, "the record is short (50 of 191 bytes)");

  ASSERT_EQ(logbook::AppendReception(disk, path, Sample(3)).number, 3);
  const logbook::ReceptionFile after = logbook::ParseReceptionFile(ReadFile(path));
  ASSERT_EQ(after.records.size(), 3u);
  // Spaces fill the 50 bytes up to 191, so that the next record starts where its number says. No
  // CR LF is made up, and so the record still reads as damaged, now for another reason.
  EXPECT_EQ(after.records[1].bytes, cut + std::string(141, ' '));
  EXPECT_EQ(after.records[1].why, "no CR LF at its end");
  EXPECT_EQ(after.records[2].reception, Sample(3));
}

TEST_F(ReceptionFileTest, AnotherFileUnderTheNameIsLeftAlone) {
  // Without the header's mark the file is refused before anything is written, whatever its length.
  const std::string log = std::string(66, 'x');
  WriteFile(path, log);
  const logbook::ReceptionWrite w = logbook::AppendReception(disk, path, Sample());
  EXPECT_FALSE(w.ok());
  EXPECT_NE(w.problem.find("is no reception file"), std::string::npos) << w.problem;
  EXPECT_EQ(ReadFile(path), log);
  EXPECT_FALSE(logbook::ParseReceptionFile(log).notOurs.empty());
}

TEST_F(ReceptionFileTest, AFailedAdditionLeavesNothingOfItsRecord) {
  ASSERT_TRUE(logbook::AppendReception(disk, path, Sample(1)).ok());
  const std::string before = ReadFile(path);
  // When the flush fails the record's bytes have already been written, so the addition has to take
  // them off again for the file to match what it was.
  for (platform::DiskOp op : {platform::DiskOp::kWrite, platform::DiskOp::kFlush}) {
    disk.armFaults({{op, 1, platform::DiskFault::kNoSpace}});
    const logbook::ReceptionWrite w = logbook::AppendReception(disk, path, Sample(2));
    disk.disarmFaults();
    EXPECT_EQ(w.error, platform::DosError::kDiskFull);
    EXPECT_STREQ(w.doing, "write");
    EXPECT_EQ(ReadFile(path), before);
  }
}

TEST_F(ReceptionFileTest, ARewriteKeepsDamagedRecordsByteForByte) {
  std::string damaged = logbook::EncodeReception(Sample(2));
  damaged.replace(0, 8, "garbage!");
  const std::string first = logbook::EncodeReception(Sample(1));
  const std::string third = logbook::EncodeReception(Sample(3));
  const std::string tail = "a short tail";
  WriteFile(path, logbook::ReceptionHeader() + first + damaged + third + tail);

  Reception edited = Sample(3);
  edited.qslReceived = CalendarDate{2027, 1, 20};
  // Both numbers count in the file as it was before the call: the edit still says 3 although
  // record 1 goes in the same rewrite. No new reception means deletion.
  const logbook::ReceptionChange changes[] = {{1, first, std::nullopt}, {3, third, edited}};
  ASSERT_TRUE(logbook::RewriteReceptions(disk, path, changes).ok());
  // The short tail stays as short as it was; unlike an addition, a rewrite puts nothing after it
  // that would need a record boundary.
  EXPECT_EQ(ReadFile(path),
            logbook::ReceptionHeader() + damaged + logbook::EncodeReception(edited) + tail);
}

TEST_F(ReceptionFileTest, ARewriteOfARecordChangedMeanwhileWritesNothing) {
  ASSERT_TRUE(logbook::AppendReception(disk, path, Sample(1)).ok());
  const std::string before = ReadFile(path);
  // The first change expects bytes that are not in record 1, the second names a record the file
  // does not have. Either must stop the whole rewrite, or an edit made from an old view would
  // overwrite a newer record.
  const logbook::ReceptionChange stale[] = {{1, logbook::EncodeReception(Sample(9)), std::nullopt}};
  const logbook::ReceptionChange missing[] = {{2, "", std::nullopt}};
  // The list compiles because both arrays have one element and so give spans of the same type;
  // arrays of different lengths would need the span type of the loop variable spelled out.
  for (std::span<const logbook::ReceptionChange> c : {std::span(stale), std::span(missing)}) {
    const logbook::ReceptionWrite w = logbook::RewriteReceptions(disk, path, c);
    EXPECT_NE(w.problem.find("nothing written"), std::string::npos) << w.problem;
    EXPECT_EQ(ReadFile(path), before);
  }
}

TEST_F(ReceptionFileTest, AFailedRewriteLeavesTheOldFileWhole) {
  ASSERT_TRUE(logbook::AppendReception(disk, path, Sample(1)).ok());
  ASSERT_TRUE(logbook::AppendReception(disk, path, Sample(2)).ok());
  const std::string before = ReadFile(path);
  const logbook::ReceptionChange del[] = {{1, logbook::EncodeReception(Sample(1)), std::nullopt}};
  // The rename belongs to the steps that can fail because the new contents replace the old file
  // only at the end; until then the old one is not touched.
  for (platform::DiskOp op :
       {platform::DiskOp::kWrite, platform::DiskOp::kFlush, platform::DiskOp::kRename}) {
    disk.armFaults({{op, 1, platform::DiskFault::kDeviceIo}});
    const logbook::ReceptionWrite w = logbook::RewriteReceptions(disk, path, del);
    disk.disarmFaults();
    EXPECT_EQ(w.error, platform::DosError::kDeviceIo) << int(op);
    EXPECT_EQ(ReadFile(path), before) << int(op);
  }
}

TEST_F(ReceptionFileTest, ALaterVersionsFieldsAreKeptAndLeftBlankInANewRecord) {
  // The header gives the version and then the record size: 236 bytes of version 2 and 9 unknown
  // ones make 245. The header itself is padded to that size.
  std::string header = "ORLX.RCV 03 0245";
  header.resize(243, ' ');
  header += "\r\n";
  std::string record = logbook::EncodeReceptionVersion2(Sample(1));
  // Byte 234 is just after the locator and before CR LF, where a later version's fields go.
  record.insert(234, "NEWFIELDS");
  WriteFile(path, header + record);

  const logbook::ReceptionFile f = logbook::ParseReceptionFile(ReadFile(path));
  ASSERT_EQ(f.records.size(), 1u);
  EXPECT_EQ(f.version, 3);
  EXPECT_EQ(f.records[0].reception, Sample(1));

  ASSERT_EQ(logbook::AppendReception(disk, path, Sample(2)).number, 2);
  Reception edited = Sample(1);
  edited.sinpo = "55555";
  // The bytes expected are the whole 245 of the record, unknown fields included, not just the part
  // this version can encode.
  const logbook::ReceptionChange change[] = {{1, record, edited}};
  ASSERT_TRUE(logbook::RewriteReceptions(disk, path, change).ok());
  std::string editedRecord = logbook::EncodeReceptionVersion2(edited);
  editedRecord.insert(234, "NEWFIELDS");
  std::string added = logbook::EncodeReceptionVersion2(Sample(2));
  // The program cannot know values for the nine bytes, so a new record has them blank, while the
  // edited one above keeps its own.
  added.insert(234, std::string(9, ' '));
  EXPECT_EQ(ReadFile(path), header + editedRecord + added);
}

// A file read in pieces, each cut anywhere after the header, gives what a
// read of it whole gives: the same records, numbers and damage, the short
// last one too.
TEST(ReceptionReader, PiecesReadAsTheWholeFile) {
  std::string header = "ORLX.RCV 03 0245";
  header.resize(243, ' ');
  header += "\r\n";
  std::string file = header;
  for (int i = 0; i < 7; ++i) {
    std::string record = logbook::EncodeReceptionVersion2(Sample(i));
    record.insert(234, "NEWFIELDS");
    if (i == 3) record[0] = 'X';  // damaged
    file += record;
  }
  file += "20261222";  // short
  struct Read {
    int32_t number;
    // A copy, since the reader hands out views into a buffer that is replaced between pieces.
    std::string bytes;
    bool whole;
    std::string why;
    bool operator==(const Read&) const = default;
  };
  const auto readAll = [](logbook::ReceptionReader& reader, std::vector<Read>& out) {
    int32_t number = 0;
    std::string_view record;
    Reception r;
    bool whole = false;
    std::string why;
    // The reason is compared only for damaged records; for a whole one it is set to empty,
    // whatever the variable still holds.
    while (reader.next(&number, &record, &r, &whole, &why))
      out.push_back({number, std::string(record), whole, whole ? "" : why});
  };
  std::vector<Read> expected;
  logbook::ReceptionReader all(file);
  readAll(all, expected);
  ASSERT_EQ(expected.size(), 8u);
  EXPECT_FALSE(expected[3].whole);
  EXPECT_FALSE(expected[7].whole);
  for (const size_t piece : {size_t(200), size_t(201), size_t(399), size_t(400), size_t(1000)}) {
    std::vector<Read> got;
    // The first piece holds the header and the next `piece` bytes.
    size_t at = std::min(file.size(), 200 + piece);
    std::string held = file.substr(0, at);
    // The flag says whether the end of the file is in hand. Only then may the bytes left over
    // count as a short last record; before that they are the start of one still to come.
    logbook::ReceptionReader reader(held, at == file.size());
    for (;;) {
      readAll(reader, got);
      if (at == file.size()) break;
      const size_t next = std::min(file.size() - at, piece);
      // The unread bytes are a view into the old buffer, so they are copied into a new string
      // before that buffer is overwritten. With pieces of 1000 the first buffer has 1200 bytes:
      // header and three records end at 980, and 220 bytes are carried over to join the last 768.
      held = std::string(reader.unread()) + file.substr(at, next);
      at += next;
      reader.more(held, at == file.size());
    }
    EXPECT_TRUE(got == expected) << "pieces of " << piece;
  }
}

}  // namespace
