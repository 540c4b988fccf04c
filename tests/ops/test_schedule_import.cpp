#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "log/log_io.h"
#include "log/record_store.h"
#include "ops/schedule_import.h"
#include "platform/charset.h"
#include "platform/disk.h"
#include "support/disk_full.h"
#include "support/headless.h"

using namespace logbook;
using ops::ImportFilter;
using ops::ImportPlan;
using ops::PlanImport;
using testing_support::MakeEntry;
using testing_support::ReadFile;
using testing_support::RecordBytes;
using testing_support::SampleLog;
using testing_support::Started;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

constexpr char kColumns[] =
    "kHz:75;Time(UTC):93;Days:59;ITU:49;Station:201;Lng:49;Target:62;Remarks:135;P:35;Start:60;"
    "Stop:60;\r\n";

// A schedule of the given lines, with the column names first and CR LF.
std::string Schedule(const std::vector<std::string>& lines) {
  std::string s = kColumns;
  for (const std::string& l : lines) s += l + "\r\n";
  return s;
}

// The day codes of a Days column as day names, or "irregular".
std::string DayNamesOf(const std::string& days) {
  // Goes through both halves of the conversion: WeekSetOfDays parses the text and returns false
  // when it names no fixed weekly days, then DayCodesOfSet covers the set with day codes. For
  // "Mo-Sa" the result is "Weekdays Saturday", joined in the order the codes come.
  ops::WeekSet set;
  if (!ops::WeekSetOfDays(days, &set)) return "irregular";
  DayNames names;
  FillDayNames(names);
  std::string text;
  for (int16_t code : ops::DayCodesOfSet(set)) text += (text.empty() ? "" : " ") + names[code];
  return text;
}

// Every Days form of the shared schedule, and a few more, with its entries.
const std::map<std::string, std::string> kDayForms = {
    {"", "Daily"},
    {"Mo", "Monday"},
    {"Tu", "Tuesday"},
    {"We", "Wednesday"},
    {"Th", "Thursday"},
    {"Fr", "Friday"},
    {"Sa", "Saturday"},
    {"Su", "Sunday"},
    {"Mo-Fr", "Weekdays"},
    {"SaSu", "Weekends"},
    {"Mo-Sa", "Weekdays Saturday"},
    {"Su-Fr", "Weekdays Sunday"},
    {"Mo-Th", "Monday Tuesday Wednesday Thursday"},
    {"Mo-We", "Monday Tuesday Wednesday"},
    {"Mo-Tu", "Monday Tuesday"},
    {"Tu-Sa", "Tuesday Wednesday Thursday Friday Saturday"},
    {"Tu-Fr", "Tuesday Wednesday Thursday Friday"},
    {"Tu-Th", "Tuesday Wednesday Thursday"},
    {"Tu-We", "Tuesday Wednesday"},
    {"Tu-Su", "Weekends Tuesday Wednesday Thursday Friday"},
    {"We-Th", "Wednesday Thursday"},
    {"We-Fr", "Wednesday Thursday Friday"},
    {"We-Su", "Weekends Wednesday Thursday Friday"},
    {"Th-Fr", "Thursday Friday"},
    {"Th-Sa", "Thursday Friday Saturday"},
    {"Th-Su", "Weekends Thursday Friday"},
    {"Fr-Sa", "Friday Saturday"},
    {"Fr-Su", "Weekends Friday"},
    {"Su-Th", "Monday Tuesday Wednesday Thursday Sunday"},
    // Ranges that wrap around the week.
    {"We-Mo", "Weekends Monday Wednesday Thursday Friday"},
    {"Th-Tu", "Weekends Monday Tuesday Thursday Friday"},
    {"Su-Mo", "Monday Sunday"},
    {"Su-Tu", "Monday Tuesday Sunday"},
    {"Su-We", "Monday Tuesday Wednesday Sunday"},
    {"Sa-Mo", "Weekends Monday"},
    {"Sa-Th", "Weekends Monday Tuesday Wednesday Thursday"},
    {"Fr-Mo", "Weekends Monday Friday"},
    {"Fr-We", "Weekends Monday Tuesday Wednesday Friday"},
    {"Mo-Su", "Daily"},
    {"Tu-Mo", "Daily"},
    // Lists.
    {"Tu,Fr", "Tuesday Friday"},
    {"Th,Sa", "Thursday Saturday"},
    {"Tu,Th", "Tuesday Thursday"},
    {"Mo,We", "Monday Wednesday"},
    {"Mo,Th", "Monday Thursday"},
    {"We,Fr", "Wednesday Friday"},
    {"Fr,Su", "Friday Sunday"},
    {"Mo,Fr", "Monday Friday"},
    {"We,Sa", "Wednesday Saturday"},
    {"Tu,We", "Tuesday Wednesday"},
    {"Tu,Su", "Tuesday Sunday"},
    {"We,Th", "Wednesday Thursday"},
    {"Tu,Sa", "Tuesday Saturday"},
    {"Th,Su", "Thursday Sunday"},
    {"Mo,Su", "Monday Sunday"},
    {"Th,Fr", "Thursday Friday"},
    {"Fr,Sa", "Friday Saturday"},
    {"We,Su", "Wednesday Sunday"},
    {"Mo,Sa", "Monday Saturday"},
    {"Sa,Su", "Weekends"},
    {"Mo-We,Fr", "Monday Tuesday Wednesday Friday"},
    {"MoWeFr", "Monday Wednesday Friday"},
    // Digit lists: 1 Monday ... 7 Sunday.
    {"135", "Monday Wednesday Friday"},
    {"156", "Monday Friday Saturday"},
    {"12356", "Monday Tuesday Wednesday Friday Saturday"},
    {"246", "Tuesday Thursday Saturday"},
    {"2467", "Weekends Tuesday Thursday"},
    {"1357", "Monday Wednesday Friday Sunday"},
    {"13567", "Weekends Monday Wednesday Friday"},
    {"2346", "Tuesday Wednesday Thursday Saturday"},
    {"1345", "Monday Wednesday Thursday Friday"},
    {"12457", "Monday Tuesday Thursday Friday Sunday"},
    {"1245", "Monday Tuesday Thursday Friday"},
    {"1235", "Monday Tuesday Wednesday Friday"},
    {"12345", "Weekdays"},
    {"67", "Weekends"},
    {"1234567", "Daily"},
    // Irregular: no fixed weekly day.
    {"irr", "irregular"},
    {"irrSa", "irregular"},
    {"alt", "irregular"},
    {"1.Sa", "irregular"},
    {"1.Fr", "irregular"},
    {"1.Su", "irregular"},
    {"Sa2", "irregular"},
    {"Last7", "irregular"},
    {"12Apr", "irregular"},
    {"13Apr", "irregular"},
    {"18Apr", "irregular"},
    {"19Apr", "irregular"},
    {"20Apr", "irregular"},
    {"24Dec", "irregular"},
    {"USB", "irregular"},
    {"LSB", "irregular"},
    {"spur", "irregular"},
    {"plans", "irregular"},
    {"08", "irregular"},
    {"mo", "irregular"},
    {"Mo,", "irregular"},
    {"Mo-", "irregular"},
    {"Mo-Fr-Su", "irregular"},
    {"Mo,,We", "irregular"},
};

std::string Trimmed(std::string s) {
  // For a text of blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole text
  // is erased.
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

std::string FrequenciesOf(const LogRecord& r) {
  return Trimmed(FieldText(r.frequencies));
}

// Entries of a plan as "Day time station | frequencies".
std::vector<std::string> Lines(const ImportPlan& plan) {
  DayNames names;
  FillDayNames(names);
  std::vector<std::string> lines;
  for (const LogRecord& r : plan.entries)
    lines.push_back(names[size_t(r.day)] + " " + FieldText(r.time) + " " +
                    Trimmed(FieldText(r.station)) + " | " + FrequenciesOf(r));
  return lines;
}

// The plan of a schedule of these lines, its text read as ReadSchedule
// reads a file's bytes.
ImportPlan Plan(const std::vector<std::string>& lines, const ImportFilter& f = {},
                const std::vector<LogRecord>& existing = {}, int32_t room = 5000) {
  return PlanImport(platform::TextAsUtf8(Schedule(lines), nullptr), f, existing, room);
}

std::string SharedSchedulePath() {
  // ORLX_TEST_DATA, if set, names the data directory; otherwise the path is built from the source
  // directory fixed at compile time.
  const char* dir = std::getenv("ORLX_TEST_DATA");
  return std::string(dir ? dir : ORLX_SOURCE_DIR "/../shared/data") + "/sked-a25.csv";
}

}  // namespace

TEST(ScheduleImport, DaysBecomeTheFewestDayCodes) {
  // Group codes come first, then single days from Monday with Sunday last. "Tu-Su" needs Weekends
  // and four days, five codes instead of six, while "Su-Th" lacks both Friday and Saturday and so
  // gets no group at all.
  for (const auto& [days, expected] : kDayForms) {
    SCOPED_TRACE("days \"" + days + "\"");
    EXPECT_EQ(DayNamesOf(days), expected);
  }
}

TEST(ScheduleImport, TheDayTableHasEveryFormOfTheSharedSchedule) {
  std::ifstream in(SharedSchedulePath(), std::ios::binary);
  if (!in) GTEST_SKIP() << "no shared schedule at " << SharedSchedulePath();
  std::string line;
  std::getline(in, line);  // the column names
  std::set<std::string> missing;
  int lines = 0;
  while (std::getline(in, line)) {
    ++lines;
    // In "9410;0100-0200;Mo-Sa;G" the semicolons stand at 4, 14 and 20, so the Days field is the 5
    // characters from 15.
    const size_t a = line.find(';'), b = line.find(';', a + 1), c = line.find(';', b + 1);
    const std::string days = line.substr(b + 1, c - b - 1);
    if (!kDayForms.count(days)) missing.insert(days);
  }
  // A file that is empty or cut short could leave the missing set empty too, so the line count
  // shows that there was something to check.
  EXPECT_GT(lines, 9000);
  // The message is evaluated only when the check fails, and then the set has a first element to
  // show.
  EXPECT_TRUE(missing.empty()) << "not in the table: " << *missing.begin();
}

TEST(ScheduleImport, BroadcastsOfOneStationTimeAndDayShareAnEntry) {
  const ImportPlan plan = Plan({
      "9410;0100-0200;;G;BBC;E;Eu;;1;;",
      "5875;0100-0130;;G;BBC;E;ME;;1;;",        // other end, same start: merged
      "16.3;0100-0200;;G;BBC;E;Eu;;1;;",        // below 100 kHz: sorted as a number
      "9410;0100-0200;;G;BBC;E;NAf;;1;;",       // the same kHz again: listed once
      "12095;0100-0200;Mo-Sa;G;BBC;E;Eu;;1;;",  // Weekdays and Saturday
      "6195;0100-0200;Mo-Fr;G;BBC;E;Eu;;1;;",   // joins the Weekdays entry
      "7325;0100-0200;;G;BBC World;E;Eu;;1;;",  // another station
      "3955;0130-0200;;G;BBC;E;Eu;;1;;",        // another time
      "6005;0000-2400;;D;DWD Pinneberg;E;Eu;;1;;",
  });
  // Entries stand in order of first appearance, not of time: 0000 comes last. Within an entry the
  // kHz are ordered by value, so 16.3 stands before 5875.
  EXPECT_EQ(Lines(plan), (std::vector<std::string>{
                             "Daily 0100 G - BBC | 16.3 5875 9410",
                             "Weekdays 0100 G - BBC | 6195 12095",
                             "Saturday 0100 G - BBC | 12095",
                             "Daily 0100 G - BBC World | 7325",
                             "Daily 0130 G - BBC | 3955",
                             "Daily 0000 D - DWD Pinneberg | 6005",
                         }));
  const ops::ImportCounts& n = plan.counts;
  // Nine broadcasts give ten day entries, because Mo-Sa becomes two. The four daily BBC lines at
  // 0100 share one entry, which makes three merges, and 6195 joining the Weekdays entry is the
  // fourth, so 10 - 4 = 6 entries remain. The repeated 9410 counts as merged although it adds no
  // frequency.
  EXPECT_EQ(n.linesRead, 9);
  EXPECT_EQ(n.broadcasts, 9);
  EXPECT_EQ(n.dayEntries, 10);
  EXPECT_EQ(n.merged, 4);
  EXPECT_EQ(n.entries, 6);
  EXPECT_EQ(n.added, 6);
}

TEST(ScheduleImport, StationIsCutToThirtyCharactersAndNoFrequencyIsLost) {
  const ImportPlan plan = Plan({
      // Exactly 30 characters of station and of frequencies; the next kHz
      // goes into a further entry.
      "13000;1200-1300;;CHN;China National Radio 1 B;M;FE;;1;;",
      "10000;1200-1300;;CHN;China National Radio 1 B;M;FE;;1;;",
      "11000;1200-1300;;CHN;China National Radio 1 B;M;FE;;1;;",
      "150000;1200-1300;;CHN;China National Radio 1 B;M;FE;;1;;",
      "140000;1200-1300;;CHN;China National Radio 1 B;M;FE;;1;;",
      "12000;1200-1300;;CHN;China National Radio 1 B;M;FE;;1;;",
      // Longer: the cut station is the entry, so both lines share it.
      "6000;1300-1400;;CHN;China National Radio 1 Beijing;M;FE;;1;;",
      "6100;1300-1400;;CHN;China National Radio 1 Beijing Xian;M;FE;;1;;",
  });
  EXPECT_EQ(Lines(plan), (std::vector<std::string>{
                             "Daily 1200 CHN - China National Radio 1 B | 10000 11000 12000 "
                             "13000 140000",
                             "Daily 1200 CHN - China National Radio 1 B | 150000",
                             "Daily 1300 CHN - China National Radio 1 B | 6000 6100",
                         }));
  EXPECT_EQ(FieldText(plan.entries[0].frequencies), "10000 11000 12000 13000 140000");
  EXPECT_EQ(plan.counts.further, 1);
  EXPECT_EQ(plan.counts.merged, 6);
  EXPECT_EQ(plan.counts.entries, 3);

  // The station text itself, as the import and the query's marks make it,
  // a plain one and one with a letter to convert: cut, nothing written past.
  for (const std::string station : {"Beijing Xian", "Beijing X\xE1n"}) {
    ops::Broadcast b;
    std::string why;
    ASSERT_TRUE(ops::ParseScheduleLine(
        "6100;1300-1400;;CHN;China National Radio 1 " + station + ";M;FE;;1;;", &b, &why));
    std::optional<platform::Transliterator> rules;
    ops::TextChanges changes;
    EXPECT_EQ(ops::EntryStationText(b, rules, &changes), "CHN - China National Radio 1 B");
    logbook::LogRecord r = logbook::BlankRecord();
    ops::SetEntryStation(r, b, rules, &changes);
    EXPECT_EQ(FieldText(r.station), "CHN - China National Radio 1 B");
    EXPECT_EQ(Trimmed(FieldText(r.frequencies)), "");
  }
}

// The kHz past an entry's 30 characters go into further entries of the
// same day, time and station, each as full as it goes, in ascending order.
// What the log holds of such a group decides what is added: nothing of
// it, all; exactly its first entries (an older import's cut, or one that
// ran out of room), the rest; anything else of that day, time and station
// (typed, edited, an entry deleted), nothing. Room cuts where it stands.
TEST(ScheduleImport, FurtherEntriesHoldEveryFrequency) {
  const std::vector<std::string> schedule = {
      "17790;0100-0200;;G;BBC;E;Eu;;1;;", "5875;0100-0200;;G;BBC;E;Eu;;1;;",
      "9410;0100-0200;;G;BBC;E;Eu;;1;;",  "15400;0100-0200;;G;BBC;E;Eu;;1;;",
      "5910;0100-0200;;G;BBC;E;Eu;;1;;",  "5955;0100-0200;;G;BBC;E;Eu;;1;;",
      "12095;0100-0200;;G;BBC;E;Eu;;1;;", "6005;0100-0200;;G;BBC;E;Eu;;1;;",
      "6195;0100-0200;;G;BBC;E;Eu;;1;;",  "7325;0100-0200;;G;BBC;E;Eu;;1;;",
      "9915;0100-0200;;G;BBC;E;Eu;;1;;",  "11760;0100-0200;;G;BBC;E;Eu;;1;;",
      "6195;0200-0300;;G;BBC;E;Eu;;1;;",
  };
  // The entries the import makes of it, by name; "t" is one typed by hand.
  const std::map<std::string, std::pair<std::string, std::string>> entries = {
      {"e1", {"0100", "5875 5910 5955 6005 6195 7325"}},
      {"e2", {"0100", "9410 9915 11760 12095 15400"}},
      {"e3", {"0100", "17790"}},
      {"f", {"0200", "6195"}},
      {"t", {"0100", "9410"}},
  };
  const auto named = [&](const std::string& names, auto make) {
    std::vector<decltype(make(entries.begin()->second))> out;
    std::istringstream words(names);
    for (std::string name; words >> name;) out.push_back(make(entries.at(name)));
    return out;
  };
  const auto record = [](const std::pair<std::string, std::string>& e) {
    return MakeEntry(kDaily, e.first, "G - BBC", e.second);
  };
  const auto line = [](const std::pair<std::string, std::string>& e) {
    return "Daily " + e.first + " G - BBC | " + e.second;
  };
  struct Case {
    const char *name, *log;
    int32_t room;
    const char* added;
    int inLog, leftOut;
  } cases[] = {
      {"an empty log", "", 5000, "e1 e2 e3 f", 0, 0},
      {"the first entry, as an older import cut it", "e1", 5000, "e2 e3 f", 1, 0},
      {"the first two, as a full log left them", "e2 e1", 5000, "e3 f", 2, 0},
      {"the first one twice", "e1 e1", 5000, "e2 e3 f", 1, 0},
      {"all of them: a second import", "e1 e2 e3 f", 5000, "", 4, 0},
      {"one typed by hand", "t", 5000, "f", 3, 0},
      {"the first and one typed", "e1 t", 5000, "f", 3, 0},
      {"the first deleted", "e2 e3", 5000, "f", 3, 0},
      {"the middle deleted", "e1 e3", 5000, "f", 3, 0},
      {"room for two", "", 2, "e1 e2", 0, 2},
      {"the first two, room for one", "e1 e2", 1, "e3", 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ImportPlan plan = Plan(schedule, {}, named(c.log, record), c.room);
    EXPECT_EQ(Lines(plan), named(c.added, line));
    EXPECT_EQ(plan.counts.merged, 11);
    EXPECT_EQ(plan.counts.further, 2);
    EXPECT_EQ(plan.counts.entries, 4);
    EXPECT_EQ(plan.counts.inLog, c.inLog);
    EXPECT_EQ(plan.counts.leftOut, c.leftOut);
    EXPECT_EQ(plan.counts.added, int(plan.entries.size()));
  }
}

// A letter the code page lacks is stored as its nearest form, which may
// be longer; only what has no form becomes "?". Both are counted.
TEST(ScheduleImport, Latin1BecomesTheCodePage) {
  struct Case {
    std::string latin1, cp437;
    int nearest, replaced;
  } cases[] = {
      {"Bogot\xE1", "Bogot\xA0", 0, 0},
      {"Radio Exterior Espa\xF1"
       "a",
       "Radio Exterior Espa\xA4"
       "a",
       0, 0},
      {"\xC7\xFC\xE9\xC9\xDF\xB0\xA0\xBF\xA3", "\x80\x81\x82\x90\xE1\xF8\xFF\xA8\x9C", 0, 0},
      {"Bj\xF8rn\xF8ya", "Bjornoya", 2, 0},  // no o with stroke in the code page
      {"R\xC1"
       "DIO \xD3\xD8",
       "RADIO OO", 3, 0},
      {"\xC0\xDE\xFE\xA9", "ATHth(C)", 4, 0},  // longer forms
      {"\xA4\xA7", "?\x15", 0, 1},             // ¤ has none; § is the code page's 0x15
      {"a\tb\x7F\x85\x01", "a?b???", 0, 4},    // control characters
      {"plain ASCII ~ 0-9", "plain ASCII ~ 0-9", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cp437);
    ops::TextChanges changes;
    EXPECT_EQ(ops::Cp437OfScheduleText(platform::TextAsUtf8(c.latin1, nullptr), &changes), c.cp437);
    EXPECT_EQ(changes.nearest, c.nearest);
    EXPECT_EQ(changes.replaced, c.replaced);
  }
  const ImportPlan plan = Plan({"4775;2300-2400;;CLM;Bogot\xE1 Bj\xF8rn\xF8ya \xA4;S;SAm;;1;;"});
  ASSERT_EQ(plan.entries.size(), 1u);
  EXPECT_EQ(Trimmed(FieldText(plan.entries[0].station)), "CLM - Bogot\xA0 Bjornoya ?");
  EXPECT_EQ(plan.counts.nearestChars, 2);
  EXPECT_EQ(plan.counts.replacedChars, 1);
}

// A schedule in UTF-8 gives the entries, byte for byte, and the counts of
// its Latin-1 twin with the same letters; letters beyond Latin-1 take the
// same rules (the code page's own, else the nearest form, else "?").
TEST(ScheduleImport, Utf8AndLatin1ScheduleGiveTheSameEntries) {
  TempDir dir;
  platform::Disk disk;
  const std::vector<std::string> latin1 = {
      "4775;2300-2400;;CLM;Bogot\xE1 Bj\xF8rn\xF8ya \xA4;S;SAm;;1;;",
      "9400;0100-0200;Mo-Fr;ISL;\xDEing \xC1sgar\xF0ur;E;Eu;;1;;",
      "6000;0300-0400;;E;Radio Exterior Espa\xF1"
      "a;S;Eu;;1;;",
  };
  const std::vector<std::string> utf8 = {
      "4775;2300-2400;;CLM;Bogot\xC3\xA1 Bj\xC3\xB8rn\xC3\xB8ya \xC2\xA4;S;SAm;;1;;",
      "9400;0100-0200;Mo-Fr;ISL;\xC3\x9Eing \xC3\x81sgar\xC3\xB0ur;E;Eu;;1;;",
      "6000;0300-0400;;E;Radio Exterior Espa\xC3\xB1"
      "a;S;Eu;;1;;",
  };
  WriteFile(dir.file("latin1.csv"), Schedule(latin1));
  WriteFile(dir.file("utf8.csv"), "\xEF\xBB\xBF" + Schedule(utf8));  // as a spreadsheet saves it
  const ops::ScheduleText a = ops::ReadSchedule(disk, dir.file("latin1.csv"));
  const ops::ScheduleText b = ops::ReadSchedule(disk, dir.file("utf8.csv"));
  EXPECT_EQ(a.encoding, platform::TextEncoding::kLatin1);
  EXPECT_EQ(b.encoding, platform::TextEncoding::kUtf8);
  const ImportPlan fromLatin1 = PlanImport(a.text, {}, {}, 5000);
  const ImportPlan fromUtf8 = PlanImport(b.text, {}, {}, 5000);
  ASSERT_EQ(fromUtf8.entries.size(), 3u);
  EXPECT_EQ(fromUtf8.counts.malformed, 0);  // the mark is no part of the first line
  ASSERT_EQ(fromLatin1.entries.size(), fromUtf8.entries.size());
  for (size_t i = 0; i < fromUtf8.entries.size(); ++i)
    EXPECT_EQ(RecordBytes(fromLatin1.entries[i]), RecordBytes(fromUtf8.entries[i])) << i;
  EXPECT_EQ(Trimmed(FieldText(fromUtf8.entries[0].station)), "CLM - Bogot\xA0 Bjornoya ?");
  EXPECT_EQ(fromLatin1.counts.nearestChars, fromUtf8.counts.nearestChars);
  EXPECT_EQ(fromLatin1.counts.replacedChars, fromUtf8.counts.replacedChars);

  const struct {
    std::string utf8, cp437;
    int nearest, replaced;
  } beyond[] = {
      {"Polskie Radio \xC5\x81\xC3\xB3"
       "d\xC5\xBA",
       "Polskie Radio L\xA2"
       "dz",
       2, 0},
      {"\xCF\x80 \xCE\xA3", "\xE3 \xE4", 0, 0},  // the code page has π and Σ
      {"\xE2\x82\xAC", "EUR", 1, 0},
      {"\xE2\x98\x83", "?", 0, 1},  // a snowman has no form
  };
  for (const auto& c : beyond) {
    SCOPED_TRACE(c.cp437);
    ops::TextChanges changes;
    EXPECT_EQ(ops::Cp437OfScheduleText(c.utf8, &changes), c.cp437);
    EXPECT_EQ(changes.nearest, c.nearest);
    EXPECT_EQ(changes.replaced, c.replaced);
  }
}

// The station is cut to its 30 characters after the longer forms went in,
// and only what is kept counts: of the two Þ at the end the first gives
// the T that fills the field, the second is cut off.
TEST(ScheduleImport, LongerFormsAreCutWithTheStation) {
  // "ISL - " and the 23 letters a to w take 29 of the 30 places. The first Þ becomes TH, of which
  // the T fits; the H, the second Þ and the ø fall away, so one nearest form is counted.
  const ImportPlan plan =
      Plan({"9400;0100-0200;;ISL;abcdefghijklmnopqrstuvw\xDE\xDE\xF8;E;Eu;;1;;"});
  ASSERT_EQ(plan.entries.size(), 1u);
  EXPECT_EQ(FieldText(plan.entries[0].station), "ISL - abcdefghijklmnopqrstuvwT");
  EXPECT_EQ(plan.counts.nearestChars, 1);
  EXPECT_EQ(plan.counts.replacedChars, 0);
}

TEST(ScheduleImport, FiltersCombine) {
  const std::vector<std::string> lines = {
      "5910;0100-0200;;CAN;VOA Greenville;E;NAm;;1;;",
      "6000;0100-0200;;CAN;Radio Canada Int.;A,F;NAm;;1;;",
      "7300;0100-0200;;CUB;R.Havana Cuba;S;CAm;;1;;",
      "16.3;0100-0200;;IND;VTX1 Indian Navy;;SAs;;1;;",
      "9800;0200-0300;;CUB;R.Havana Cuba;E;NAm;;1;;",
      "11780;0100-0200;;B;R\xC3\xA1"
      "dio Nacional;P;SAm;;1;;",
      "11815;0100-0200;;B;R\xC3\x81"
      "DIO BRASIL;P;SAm;;1;;",
  };
  struct Case {
    const char* name;
    ImportFilter f;
    std::vector<int> chosen;  // 1-based schedule lines
  } cases[] = {
      {"none", {}, {1, 2, 3, 4, 5, 6, 7}},
      {"one language", {{"E"}, {}, "", false, 0, 0}, {1, 5}},
      {"one of several codes, any case", {{"f", "s"}, {}, "", false, 0, 0}, {2, 3}},
      {"target", {{}, {"nam"}, "", false, 0, 0}, {1, 2, 5}},
      {"station part", {{}, {}, "havana", false, 0, 0}, {3, 5}},
      {"station part, accented capitals and small letters alike",
       {{},
        {},
        "r\xC3\x81"
        "dio",
        false,
        0,
        0},
       {6, 7}},
      {"kHz, both ends included", {{}, {}, "", true, 16.3, 7300}, {1, 2, 3, 4}},
      {"all at once", {{"E"}, {"NAm"}, "HAVANA", true, 9000, 10000}, {5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ImportPlan plan = Plan(lines, c.f);
    std::vector<int> chosen;
    for (const LogRecord& r : plan.entries)
      for (size_t i = 0; i < lines.size(); ++i)
        if (FrequenciesOf(r) == lines[i].substr(0, lines[i].find(';')))
          chosen.push_back(int(i) + 1);
    EXPECT_EQ(chosen, c.chosen);
    EXPECT_EQ(plan.counts.notChosen, int(lines.size() - c.chosen.size()));
  }
}

TEST(ScheduleImport, MalformedLinesAreReportedWithTheirNumberAndSkipped) {
  const ImportPlan plan = Plan({
      "5910;0100-0200;;CAN;VOA Greenville;E;NAm;;1;;",
      "59l0;0100-0200;;CAN;VOA;E;NAm;;1;;",
      "5910;01000200;;CAN;VOA;E;NAm;;1;;",
      "5910;2400-0100;;CAN;VOA;E;NAm;;1;;",
      "5910;0100-0260;;CAN;VOA;E;NAm;;1;;",
      "5910;0100-2401;;CAN;VOA;E;NAm;;1;;",
      "5910;0100-0200;;CAN; ;E;NAm;;1;;",
      "5910;0100-0200;;CAN;VOA",
      ";0100-0200;;CAN;VOA;E;NAm;;1;;",
      "8167;1000-1010;Su;RUS;E06;E;RUS;or;1;0102;28021",
      "5910;0100-0200;;CAN;VOA;E;NAm;;1;3102;",
      "5910.000000000000000000000000000;0100-0200;;CAN;VOA;E;NAm;;1;;",
      "",  // a blank line is no broadcast
      "6000;0200-0300;irr;CAN;VOA;E;NAm;;1;;",
      "6000;0300-0400;;;VOA Greenville;E;NAm;;1;;",
  });
  std::vector<std::pair<int, std::string>> got;
  for (const ops::MalformedLine& m : plan.malformed) got.emplace_back(m.line, m.why);
  EXPECT_EQ(got, (std::vector<std::pair<int, std::string>>{
                     {3, "the kHz \"59l0\" is not a number"},
                     {4, "the time \"01000200\" is not hhmm-hhmm"},
                     {5, "the time \"2400-0100\" is not hhmm-hhmm"},
                     {6, "the time \"0100-0260\" is not hhmm-hhmm"},
                     {7, "the time \"0100-2401\" is not hhmm-hhmm"},
                     {8, "no station"},
                     {9, "5 fields where 7 or more belong"},
                     {10, "the kHz \"\" is not a number"},
                     {11, "the Stop date \"28021\" is not ddmm"},
                     {12, "the Start date \"3102\" is not ddmm"},
                     {13,
                      "the kHz \"5910.000000000000000000000000000\" is longer than an "
                      "entry's 30 characters"},
                 }));
  EXPECT_EQ(Lines(plan), (std::vector<std::string>{"Daily 0100 CAN - VOA Greenville | 5910",
                                                   "Daily 0300 VOA Greenville | 6000"}));
  EXPECT_EQ(plan.counts.linesRead, 14);
  EXPECT_EQ(plan.counts.malformed, 11);
  EXPECT_EQ(plan.counts.irregular, 1);
}

// LF, CR LF and a bare CR each end a line; a line number counts each end.
TEST(ScheduleImport, EveryLineEndEndsALine) {
  const std::string a = "5910;0100-0200;;CAN;VOA Greenville;E;NAm;;1;;";
  const std::string b = "6000;0300-0400;;CAN;VOA Bethany;E;NAm;;1;;";
  const std::string bad = "59l0;0100-0200;;CAN;VOA;E;NAm;;1;;";
  struct Case {
    const char* name;
    std::string text;
    // In the mixed case a CR and then a CR LF put one blank line between the first broadcast and
    // the bad one: the pair counts once, so the bad line is 3. Blank lines move the numbers but
    // are not counted in linesRead.
    int linesRead, badLine;
  } cases[] = {
      {"LF", a + "\n" + bad + "\n" + b + "\n", 3, 2},
      {"CR LF", a + "\r\n" + bad + "\r\n" + b, 3, 2},
      {"bare CR", a + "\r" + bad + "\r" + b + "\r", 3, 2},
      {"mixed, blank lines", a + "\r\r\n" + bad + "\n\r" + b, 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The text has no column names here, and its first line is still read as a broadcast; nor does
    // the last line need an end of its own.
    const ImportPlan plan = PlanImport(c.text, {}, {}, 5000);
    EXPECT_EQ(plan.counts.linesRead, c.linesRead);
    EXPECT_EQ(Lines(plan), (std::vector<std::string>{"Daily 0100 CAN - VOA Greenville | 5910",
                                                     "Daily 0300 CAN - VOA Bethany | 6000"}));
    ASSERT_EQ(plan.malformed.size(), 1u);
    EXPECT_EQ(plan.malformed[0].line, c.badLine);
  }
}

TEST(ScheduleImport, EntriesTheLogHasAreNotAddedAgain) {
  TempDir dir;
  const std::string schedule = dir.file("sked.csv"), log = dir.file("ORLX.LOG");
  platform::Disk disk;
  WriteFile(schedule,
            Schedule({"9410;0100-0200;;G;BBC;E;Eu;;1;;", "6195;0100-0200;SaSu;G;BBC;E;Eu;;1;;",
                      "5955;0300-0400;Tu,Fr;HOL;R.Nederland;D;Eu;;1;;"}));
  // A hand-typed entry with other frequencies is still the same entry.
  const LogRecord typed = MakeEntry(kWeekends, "0100", "G - BBC", "typed by hand");
  WriteFile(log, RecordBytes(typed));
  const ops::ScheduleText sked = ops::ReadSchedule(disk, schedule);

  const ops::ImportResult first = ops::ImportSchedule(disk, sked, log, {}, 5000, false);
  ASSERT_EQ(first.error, platform::DosError::kNone);
  EXPECT_EQ(first.oldCount, 1);
  EXPECT_EQ(first.plan.counts.inLog, 1);
  EXPECT_EQ(first.plan.counts.added, 3);
  const std::string once = ReadFile(log);
  EXPECT_EQ(once.size(), 4u * kRecordSize);
  EXPECT_EQ(once.substr(0, kRecordSize), RecordBytes(typed));

  const ops::ImportResult second = ops::ImportSchedule(disk, sked, log, {}, 5000, false);
  ASSERT_EQ(second.error, platform::DosError::kNone);
  EXPECT_EQ(second.plan.counts.added, 0);
  EXPECT_EQ(second.plan.counts.inLog, 4);
  EXPECT_EQ(ReadFile(log), once);

  // A dry run tells and writes nothing, not even an empty log.
  std::filesystem::remove(log);
  const ops::ImportResult dry = ops::ImportSchedule(disk, sked, log, {}, 5000, true);
  EXPECT_EQ(dry.plan.counts.added, 4);
  EXPECT_FALSE(std::filesystem::exists(log));
}

// Nothing is added to a file that is plainly not a log, nor planned for a
// dry run; a log with a damaged record takes the entries.
TEST(ScheduleImport, AFileThatIsNotALogIsLeftAsItIs) {
  TempDir dir;
  const std::string schedule = dir.file("sked.csv"), log = dir.file("ORLX.LOG");
  platform::Disk disk;
  WriteFile(schedule, Schedule({"9410;0100-0200;;G;BBC;E;Eu;;1;;"}));
  const ops::ScheduleText sked = ops::ReadSchedule(disk, schedule);
  const std::string text = "# ORLX\n\nA log book for shortwave listeners.\n";
  for (bool dryRun : {false, true}) {
    WriteFile(log, text);
    const ops::ImportResult r = ops::ImportSchedule(disk, sked, log, {}, 5000, dryRun);
    EXPECT_EQ(r.error, platform::DosError::kNone);
    EXPECT_EQ(r.notALog, "it is text; it is left as it is (move it away to start a new log)");
    EXPECT_EQ(r.plan.counts.added, 0);
    EXPECT_EQ(ReadFile(log), text);
  }
  LogRecord damaged = MakeEntry(kDaily, "1200", "Damaged");
  damaged.day = -7;
  WriteFile(log, RecordBytes(damaged) + SampleLog(1));
  const ops::ImportResult r = ops::ImportSchedule(disk, sked, log, {}, 5000, false);
  EXPECT_EQ(r.notALog, "");
  EXPECT_EQ(r.plan.counts.added, 1);
  EXPECT_EQ(ReadFile(log).substr(0, 2 * kRecordSize), RecordBytes(damaged) + SampleLog(1));
}

TEST(ScheduleImport, AddsNoMoreThanTheNextRunHolds) {
  constexpr int kPages = 7;  // Max Records 1147
  Started s(1140, kPages);
  LogBook& lb = s.lb();
  ASSERT_EQ(lb.maxRecords, 1147);
  std::vector<std::string> lines;
  for (int i = 0; i < 30; ++i)
    lines.push_back("6000;0100-0200;;G;Station " + std::to_string(i) + ";E;Eu;;1;;");
  const std::string schedule = s.dir.file("sked.csv");
  WriteFile(schedule, Schedule(lines));
  // A damaged last record counts as the program counts it: 1140 + 1.
  WriteFile(lb.logPath, SampleLog(1141).substr(0, 1140 * kRecordSize + 40));

  const ops::ImportResult r =
      ops::ImportSchedule(lb.disk, ops::ReadSchedule(lb.disk, schedule), lb.logPath, {},
                          MaxRecordsForFreePages(kPages), false);
  ASSERT_EQ(r.error, platform::DosError::kNone);
  EXPECT_EQ(r.oldCount, 1141);
  EXPECT_EQ(r.plan.counts.added, 6);
  EXPECT_EQ(r.plan.counts.leftOut, 24);
  const std::string bytes = ReadFile(lb.logPath);
  ASSERT_EQ(bytes.size(), 1147u * kRecordSize);
  // The damaged record is made whole with blanks, as the program reads it.
  EXPECT_EQ(bytes.substr(1140 * kRecordSize, 40), SampleLog(1141).substr(1140 * kRecordSize, 40));
  EXPECT_EQ(bytes.substr(1140 * kRecordSize + 40, 26), std::string(26, ' '));

  // The next run of the same memory holds every imported entry in its store.
  s.load(bytes);
  EXPECT_EQ(lb.recordCount, lb.maxRecords);
  LogRecord last;
  FetchRecord(lb, 1147, last);
  EXPECT_EQ(RecordBytes(last), RecordBytes(r.plan.entries.back()));
  EXPECT_EQ(Trimmed(FieldText(last.station)), "G - Station 5");
}

TEST(ScheduleImport, AFailureLeavesTheLogWhole) {
  TempDir dir;
  const std::string schedule = dir.file("sked.csv"), log = dir.file("ORLX.LOG");
  platform::Disk disk;
  WriteFile(schedule,
            Schedule({"9410;0100-0200;;G;BBC;E;Eu;;1;;", "5955;0300-0400;;HOL;RN;D;Eu;;1;;"}));
  const std::string oldLog = SampleLog(3);
  WriteFile(log, oldLog);
  const ops::ScheduleText sked = ops::ReadSchedule(disk, schedule);
  auto run = [&] {
    WriteFile(log, oldLog);
    return ops::ImportSchedule(disk, sked, log, {}, 5000, false);
  };
  disk.armFaults({});
  ASSERT_EQ(run().error, platform::DosError::kNone);
  long long calls[platform::kDiskOps];
  for (int d = 0; d < platform::kDiskOps; ++d) calls[d] = disk.calls(platform::DiskOp(d));
  const std::string newLog = ReadFile(log);
  ASSERT_EQ(newLog.size(), 5u * kRecordSize);

  ASSERT_EQ(calls[int(platform::DiskOp::kRename)], 1);
  ASSERT_GE(calls[int(platform::DiskOp::kWrite)], 1);
  for (int d = 0; d < platform::kDiskOps; ++d) {
    for (int n = 1; n <= calls[d]; ++n) {
      const auto op = platform::DiskOp(d);
      SCOPED_TRACE("disk operation " + std::to_string(d) + ", call " + std::to_string(n));
      WriteFile(log, oldLog);
      disk.armFaults({{op, n, platform::DiskFault::kNoSpace}});
      const ops::ImportResult r = ops::ImportSchedule(disk, sked, log, {}, 5000, false);
      disk.disarmFaults();
      ASSERT_EQ(r.error, platform::DosError::kDiskFull);
      // Only the directory's flush comes after the new log is in place.
      const bool afterRename = op == platform::DiskOp::kFlush && n == calls[d];
      EXPECT_EQ(ReadFile(log), afterRename ? newLog : oldLog);
      EXPECT_FALSE(std::filesystem::exists(log + ".new"));
    }
  }

  // A real full disk part-way through the new log.
  WriteFile(log, oldLog);
  {
    testing_support::DiskFullAfter full(oldLog.size() + 10);
    EXPECT_EQ(ops::ImportSchedule(disk, sked, log, {}, 5000, false).error,
              platform::DosError::kDiskFull);
  }
  EXPECT_EQ(ReadFile(log), oldLog);
  EXPECT_FALSE(std::filesystem::exists(log + ".new"));
}
