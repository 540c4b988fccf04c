#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "ops/schedule_import.h"
#include "ops/schedule_query.h"

namespace {

using namespace std::chrono;
using ops::AirTimes;
using ops::SkedFilter;
using ops::SkedInstant;

constexpr char kColumns[] =
    "kHz:75;Time(UTC):93;Days:59;ITU:49;Station:201;Lng:49;Target:62;Remarks:135;P:35;Start:60;"
    "Stop:60;\r\n";

// The times of one schedule line of the given time, days and season.
AirTimes TimesOf(const std::string& time, const std::string& days, const std::string& start = "",
                 const std::string& stop = "") {
  const std::string line =
      "9580;" + time + ";" + days + ";CHN;China Radio Int.;E;SAs;;1;" + start + ";" + stop;
  ops::Broadcast b;
  std::string why;
  AirTimes t;
  bool regular = false;
  EXPECT_TRUE(ops::ParseScheduleLine(line, &b, &why)) << why;
  ops::AirTimesOf(b, &t, &regular);
  EXPECT_TRUE(regular) << days;
  return t;
}

// "2025-06-18 1415" as an instant (18 June 2025 is a Wednesday).
SkedInstant At(int y, unsigned m, unsigned d, int hhmm) {
  return {sys_days(year(y) / month(m) / day(d)), hhmm / 100 * 60 + hhmm % 100};
}

std::string DateText(std::optional<sys_days> d) {
  if (!d) return "off";
  const year_month_day ymd(*d);
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", int(ymd.year()), unsigned(ymd.month()),
                unsigned(ymd.day()));
  return text;
}

// start <= now < end on a day of the week in the season; past midnight
// the morning belongs to the day before; the season is that day's.
TEST(ScheduleQuery, OnTheAirRules) {
  struct Case {
    const char *time, *days, *start, *stop;
    int y;
    unsigned m, d;
    int hhmm;
    const char* started;  // the date the run started on, or "off"
  } cases[] = {
      {"1400-1500", "", "", "", 2025, 6, 18, 1400, "2025-06-18"},  // the start is in
      {"1400-1500", "", "", "", 2025, 6, 18, 1459, "2025-06-18"},
      {"1400-1500", "", "", "", 2025, 6, 18, 1500, "off"},  // the end is out
      {"1400-1500", "", "", "", 2025, 6, 18, 1359, "off"},
      {"1400-1500", "Mo-Fr", "", "", 2025, 6, 21, 1430, "off"},  // a Saturday
      {"1400-1500", "We-Mo", "", "", 2025, 6, 17, 1430, "off"},  // a Tuesday
      {"1400-1500", "135", "", "", 2025, 6, 20, 1430, "2025-06-20"},
      {"2330-0030", "Mo", "", "", 2025, 6, 16, 2330, "2025-06-16"},
      {"2330-0030", "Mo", "", "", 2025, 6, 16, 2359, "2025-06-16"},
      {"2330-0030", "Mo", "", "", 2025, 6, 17, 0000, "2025-06-16"},  // Tuesday morning
      {"2330-0030", "Mo", "", "", 2025, 6, 17, 29, "2025-06-16"},
      {"2330-0030", "Mo", "", "", 2025, 6, 17, 30, "off"},
      {"2330-0030", "Mo", "", "", 2025, 6, 16, 15, "off"},  // Sunday's morning
      {"2330-0030", "Mo", "", "", 2025, 6, 16, 2329, "off"},
      {"2330-0030", "Mo", "", "", 2025, 6, 17, 2330, "off"},
      {"2330-0030", "Su", "", "", 2025, 6, 16, 15, "2025-06-15"},  // across the week's end
      {"0000-2400", "We", "", "", 2025, 6, 18, 0, "2025-06-18"},
      {"0000-2400", "We", "", "", 2025, 6, 18, 2359, "2025-06-18"},
      {"0000-2400", "We", "", "", 2025, 6, 19, 0, "off"},
      {"0000-2400", "", "", "", 2025, 12, 31, 2359, "2025-12-31"},
      // Season dates, ddmm, both included.
      {"1400-1500", "", "0103", "3004", 2025, 4, 30, 1400, "2025-04-30"},
      {"1400-1500", "", "0103", "3004", 2025, 5, 1, 1400, "off"},
      {"1400-1500", "", "0103", "3004", 2025, 3, 1, 1400, "2025-03-01"},
      {"1400-1500", "", "0103", "3004", 2025, 2, 28, 1400, "off"},
      {"1400-1500", "", "", "3110[0924]", 2025, 11, 1, 1400, "off"},
      {"1400-1500", "", "", "[0923]", 2025, 11, 1, 1400, "2025-11-01"},  // a note, no date
      {"1400-1500", "", "1506", "", 2025, 6, 14, 1400, "off"},
      // A season across the new year.
      {"1400-1500", "", "0111", "2802", 2025, 12, 31, 1400, "2025-12-31"},
      {"1400-1500", "", "0111", "2802", 2026, 1, 15, 1400, "2026-01-15"},
      {"1400-1500", "", "0111", "2802", 2026, 2, 28, 1400, "2026-02-28"},
      {"1400-1500", "", "0111", "2802", 2026, 3, 1, 1400, "off"},
      {"1400-1500", "", "0111", "2802", 2025, 10, 31, 1400, "off"},
      // Past midnight, the season is that of the day the run started on.
      {"2330-0030", "", "", "3004", 2025, 5, 1, 15, "2025-04-30"},
      {"2330-0030", "", "", "3004", 2025, 5, 1, 2330, "off"},
      {"2330-0030", "", "0105", "", 2025, 5, 1, 15, "off"},
      {"2330-0030", "", "0111", "2802", 2026, 3, 1, 15, "2026-02-28"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.time) + " " + c.days + " " + c.start + "-" + c.stop + " at " +
                 std::to_string(c.hhmm) + " on " + std::to_string(c.m) + "/" + std::to_string(c.d));
    EXPECT_EQ(
        DateText(ops::OnAirAt(TimesOf(c.time, c.days, c.start, c.stop), At(c.y, c.m, c.d, c.hhmm))),
        c.started);
  }
}

// From this minute on for `window` minutes, today or tomorrow.
TEST(ScheduleQuery, StartsWithinTheNextMinutes) {
  struct Case {
    const char *time, *days;
    int hhmm, window;
    int ahead;  // -1: none
    unsigned startDay;
  } cases[] = {
      {"1415-1500", "", 1415, 1, 0, 18},  // starting this minute
      {"1429-1500", "", 1415, 15, 14, 18},
      {"1430-1500", "", 1415, 15, -1, 0},       // 15 minutes ahead is past the window
      {"1400-1500", "", 1415, 60, -1, 0},       // started already
      {"1400-1500", "", 1415, 1440, 1425, 19},  // tomorrow's
      {"1415-1500", "", 1415, 1440, 0, 18},     // once, today's
      {"0010-0100", "Th", 2350, 30, 20, 19},    // past midnight, Thursday's
      {"0010-0100", "We", 2350, 30, -1, 0},
      {"2355-0100", "We", 2350, 10, 5, 18},
      {"1400-1500", "Th", 1415, 1440, 1425, 19},
      {"1400-1500", "We", 1415, 1440, -1, 0},
      {"1415-1500", "Th", 1415, 1440, -1, 0},  // a whole day ahead is past the window
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.time) + " " + c.days + " at " + std::to_string(c.hhmm) + " next " +
                 std::to_string(c.window));
    const auto got = ops::StartWithin(TimesOf(c.time, c.days), At(2025, 6, 18, c.hhmm), c.window);
    ASSERT_EQ(got.has_value(), c.ahead >= 0);
    if (!got) continue;
    EXPECT_EQ(got->minutes, c.ahead);
    EXPECT_EQ(got->date, sys_days(2025y / June / day(c.startDay)));
  }
}

TEST(ScheduleQuery, SeasonDaysAreDdmm) {
  struct Case {
    const char* text;
    bool ok;
    int day;
  } cases[] = {
      {"", true, 0},       {"0103", true, 301},       {"3110", true, 1031},
      {"[0923]", true, 0}, {"3108[0622]", true, 831}, {"2902", true, 229},
      {"3102", false, 0},  {"0013", false, 0},        {"28021", false, 0},
      {"3107f", false, 0}, {"0000", false, 0},        {"31[0622", false, 0},
  };
  for (const Case& c : cases) {
    ops::SeasonDay d = -1;
    EXPECT_EQ(ops::ParseSeasonDay(c.text, &d), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(d, c.day) << c.text;
    }
  }
}

// The import's day code of a broadcast's entry that covers one day.
TEST(ScheduleQuery, DayCodeCoveringADay) {
  struct Case {
    const char* days;
    int weekday;  // 0 Monday
    int16_t code;
  } cases[] = {
      {"", 2, logbook::kDaily},
      {"Mo-Fr", 2, logbook::kWeekdays},
      {"We-Mo", 5, logbook::kWeekends},
      {"We-Mo", 2, 4},  // Wednesday
      {"We-Mo", 0, 2},
      {"SaSu", 6, logbook::kWeekends},
      {"Su", 6, logbook::kSunday},
      {"Tu", 2, logbook::kNoDay},
  };
  for (const Case& c : cases) {
    ops::WeekSet week;
    ASSERT_TRUE(ops::WeekSetOfDays(c.days, &week));
    EXPECT_EQ(ops::DayCodeCovering(week, c.weekday), c.code) << c.days << " " << c.weekday;
  }
}

// The records as the log file's bytes.
std::string_view BytesOf(const std::vector<logbook::LogRecord>& log) {
  return {reinterpret_cast<const char*>(log.data()), log.size() * sizeof(logbook::LogRecord)};
}

std::vector<std::string> Rows(const ops::SkedAnswer& a) {
  std::vector<std::string> rows;
  for (const ops::SkedRow& r : a.rows)
    rows.push_back(std::string(r.marked ? "*" : "") + std::string(r.columns[ops::kColumnKhz]) +
                   " " + std::string(r.columns[ops::kColumnTime]));
  return rows;
}

TEST(ScheduleQuery, OrderFiltersAndMalformedLines) {
  const std::string schedule = std::string(kColumns) +
                               "9580;1400-1500;;CHN;China Radio Int.;E;SAs;;1;;\r\n"
                               "6180;2330-0030;Mo-Fr;B;R\xC3\xA1"
                               "dio Nacional;P;SAm;;1;;\r\n"
                               "9580;0100-0200;irr;CHN;China Radio Int.;E;SAs;;1;;\r\n"
                               "16.3;1400-1500;;IND;VTX1;;SAs;;1;;3110x\r\n"
                               "6180;0000-2400;;B;R\xC3\xA1"
                               "dio Nacional;P;SAm;;1;;\r\n"
                               "9580;1460-1500;;CHN;China Radio Int.;E;SAs;;1;;\r\n"
                               "\r\n";
  SkedFilter all;
  ops::SkedAnswer a = ops::QuerySchedule(schedule, all, {});
  EXPECT_EQ(Rows(a), (std::vector<std::string>{"6180 0000-2400", "6180 2330-0030", "9580 0100-0200",
                                               "9580 1400-1500"}));
  ASSERT_EQ(a.malformed.size(), 2u);
  EXPECT_EQ(a.malformed[0].line, 5);
  EXPECT_EQ(a.malformed[0].why, "the Stop date \"3110x\" is not ddmm");
  EXPECT_EQ(a.malformed[1].line, 7);

  // On the air: the irregular line is left out, and counted.
  SkedFilter now;
  now.when = SkedFilter::kOnAir;
  now.at = At(2025, 6, 17, 15);  // Tuesday 00:15: Monday's 2330-0030 still runs
  a = ops::QuerySchedule(schedule, now, {});
  EXPECT_EQ(Rows(a), (std::vector<std::string>{"6180 0000-2400", "6180 2330-0030"}));
  EXPECT_EQ(a.irregular, 1);

  // --find folds case and accents of "ITU - Station"; --khz N is N-N.
  SkedFilter find;
  find.find = "b - radio";
  EXPECT_EQ(Rows(ops::QuerySchedule(schedule, find, {})),
            (std::vector<std::string>{"6180 0000-2400", "6180 2330-0030"}));
  SkedFilter khz;
  khz.chosen.khzRange = true;
  khz.chosen.lowKhz = khz.chosen.highKhz = 9580;
  khz.chosen.languages = {"e"};
  EXPECT_EQ(Rows(ops::QuerySchedule(schedule, khz, {})),
            (std::vector<std::string>{"9580 0100-0200", "9580 1400-1500"}));

  // Coming up: by minutes ahead, then kHz.
  SkedFilter next;
  next.when = SkedFilter::kStarting;
  next.at = At(2025, 6, 18, 1355);  // a Wednesday
  next.window = 1440;
  EXPECT_EQ(Rows(ops::QuerySchedule(schedule, next, {})),
            (std::vector<std::string>{"9580 1400-1500", "6180 2330-0030", "6180 0000-2400"}));
}

// The order holds however the file orders its lines: in order but for a
// few (as published), reversed, and shuffled; equal kHz and start keep the
// file's order (told apart by their end).
TEST(ScheduleQuery, OrderOfManyLinesWhateverTheFileOrder) {
  struct Line {
    int khz, start, end;
  };
  std::vector<Line> sorted;
  for (int n = 0; n < 120; ++n)
    sorted.push_back({5000 + n / 3 * 5, 1000 + n % 3 / 2 * 100, 1130 + n % 3});
  const auto shuffled = [&] {
    std::vector<Line> v = sorted;
    for (size_t i = v.size() - 1; i > 0; --i) std::swap(v[i], v[(i * 7919 + 13) % (i + 1)]);
    return v;
  };
  const auto fewOutOfPlace = [&] {
    std::vector<Line> v = sorted;
    std::rotate(v.begin() + 10, v.begin() + 11, v.begin() + 90);  // one line moved far back
    std::swap(v[100], v[101]);
    return v;
  };
  const std::vector<Line> reversed(sorted.rbegin(), sorted.rend());
  for (const std::vector<Line>& file : {fewOutOfPlace(), reversed, shuffled()}) {
    std::string schedule = kColumns;
    for (const Line& l : file)
      schedule += std::to_string(l.khz) + ";" + std::to_string(l.start) + "-" +
                  std::to_string(l.end) + ";;D;DW;E;Eu;;1;;\r\n";
    std::vector<Line> want = file;
    std::stable_sort(want.begin(), want.end(), [](const Line& a, const Line& b) {
      return a.khz != b.khz ? a.khz < b.khz : a.start < b.start;
    });
    const ops::SkedAnswer a = ops::QuerySchedule(schedule, SkedFilter(), {});
    std::vector<std::string> rows;
    for (const Line& l : want)
      rows.push_back(std::to_string(l.khz) + " " + std::to_string(l.start) + "-" +
                     std::to_string(l.end));
    EXPECT_EQ(Rows(a), rows);
  }
}

// A row keeps the places of a line's columns in 16 bits: a line of 65535
// bytes is read, a longer one counted as malformed.
TEST(ScheduleQuery, ALineOverTheMostBytesIsMalformed) {
  const auto lineOf = [](size_t bytes) {
    std::string line = "9580;1400-1500;;CHN;China Radio Int.;E;SAs;";
    return line + std::string(bytes - line.size() - 1, 'r') + ";";
  };
  const std::string schedule =
      std::string(kColumns) + lineOf(65535) + "\r\n" + lineOf(65536) + "\r\n";
  const ops::SkedAnswer a = ops::QuerySchedule(schedule, {}, {});
  ASSERT_EQ(a.rows.size(), 1u);
  EXPECT_EQ(a.rows[0].columns[ops::kColumnRemarks].size(), 65535u - 44);
  ASSERT_EQ(a.malformed.size(), 1u);
  EXPECT_EQ(a.malformed[0].line, 3);
  EXPECT_EQ(a.malformed[0].why, "longer than 65535 bytes");
}

// A line is valid or malformed by one rule, for the schedule's query and
// the import alike: the same lines are skipped, for the same reasons, and
// the import enters every line the query shows.
TEST(ScheduleQuery, TheImportSkipsTheSameLines) {
  const std::string longLine = "9580;1400-1500;;CHN;CRI;E;SAs;", longRemarks(65535 - 31, 'r');
  const std::string schedule =
      std::string(kColumns) +
      "8167;1000-1010;Su;RUS;E06 Russian Spy Numbers;E;RUS;or;1;0102;28021\r\n"
      "15140;0530-0600;Mo-Fr;OMA;R.Sultanate of Oman;E;ME;/OMA-a;1;0103;3107f\r\n"
      "5910;0100-0200;;CAN;VOA;E;NAm;;1;3102;\r\n"
      "9580;1400-1500;;CHN;CRI;E;SAs;" +
      longRemarks +
      ";\r\n"
      "9580;1400-1500;;CHN;CRI;E;SAs;" +
      longRemarks +
      "r;\r\n"
      "1234567890123456789012345678901;0100-0200;;CAN;VOA;E;NAm;;1;;\r\n"
      "9410;0100-0200;;G;BBC;E;Eu;;1;0103;3108[0622]\r\n"
      "6000;14-1500;;X;Bad;E;Eu;;1;;\r\n"
      "6000;1400-1500;;;\r\n";
  const ops::SkedAnswer a = ops::QuerySchedule(schedule, {}, {});
  const ops::ImportPlan plan = ops::PlanImport(schedule, {}, {}, 5000);
  std::vector<std::pair<int, std::string>> query, import;
  for (const ops::MalformedLine& m : a.malformed) query.emplace_back(m.line, m.why);
  for (const ops::MalformedLine& m : plan.malformed) import.emplace_back(m.line, m.why);
  EXPECT_EQ(query, import);
  EXPECT_EQ(query, (std::vector<std::pair<int, std::string>>{
                       {2, "the Stop date \"28021\" is not ddmm"},
                       {3, "the Stop date \"3107f\" is not ddmm"},
                       {4, "the Start date \"3102\" is not ddmm"},
                       {6, "longer than 65535 bytes"},
                       {7,
                        "the kHz \"1234567890123456789012345678901\" is longer than an entry's "
                        "30 characters"},
                       {9, "the time \"14-1500\" is not hhmm-hhmm"},
                       {10, "5 fields where 7 or more belong"},
                   }));
  EXPECT_EQ(a.rows.size(), 2u);
  EXPECT_EQ(plan.counts.broadcasts, 2);
}

TEST(ScheduleQuery, NotASchedule) {
  std::string why;
  EXPECT_TRUE(ops::IsScheduleHeader("KHZ;time(utc);Days:5;ITU;Station;Lng;Target", &why));
  for (const char* first :
       {"", "9580;1400-1500;;CHN;China Radio Int.;E;SAs", "kHz;Time(UTC);Days;ITU;Station;Lng",
        "root:x:0:0:root:/root:/bin/bash"}) {
    EXPECT_FALSE(ops::IsScheduleHeader(first, &why)) << first;
    EXPECT_FALSE(ops::QuerySchedule(std::string(first) + "\r\n", {}, {}).notASchedule.empty());
  }
  EXPECT_EQ(ops::QuerySchedule("", {}, {}).notASchedule, "it is empty");
}

// Marked where the log holds the entry the import makes: the day code
// covering the day asked, or every day code without a day.
// Each line is marked by its own station and time, though the lines
// before it name nearly the same.
TEST(ScheduleQuery, MarksTellNeighbouringLinesApart) {
  const std::string logged = "9580;1400-1500;;CHN;China Radio Int.;E;SAs;;1;;\r\n";
  const std::vector<logbook::LogRecord> log =
      ops::PlanImport(std::string(kColumns) + logged, {}, {}, 100).entries;
  const std::string schedule = std::string(kColumns) + logged +
                               "9590;1400-1500;;CHN;China Radio Int.;E;SAs;;1;;\r\n"
                               "9600;1400-1500;;TWN;China Radio Int.;E;SAs;;1;;\r\n"
                               "9610;1400-1500;;CHN;China Radio Int.;E;SAs;;1;;\r\n"
                               "9620;1400-1500;;CHN;China Radio;E;SAs;;1;;\r\n"
                               "9630;1500-1600;;CHN;China Radio Int.;E;SAs;;1;;\r\n";
  EXPECT_EQ(Rows(ops::QuerySchedule(schedule, {}, BytesOf(log))),
            (std::vector<std::string>{"*9580 1400-1500", "*9590 1400-1500", "9600 1400-1500",
                                      "*9610 1400-1500", "9620 1400-1500", "9630 1500-1600"}));
}

TEST(ScheduleQuery, MarksWhatTheLogHolds) {
  const std::string line = "9580;2330-0030;We-Mo;CHN;China Radio Int.;E;SAs;;1;;";
  const std::string schedule = std::string(kColumns) + line + "\r\n" +
                               "9590;1400-1500;irr;CHN;China Radio Int.;E;SAs;;1;;\r\n";
  // The import's entries: Weekends, Monday, Wednesday, Thursday, Friday.
  std::vector<logbook::LogRecord> log = ops::PlanImport(schedule, {}, {}, 100).entries;
  ASSERT_EQ(log.size(), 5u);
  SkedFilter at;
  at.when = SkedFilter::kOnAir;
  at.at = At(2025, 6, 19, 10);  // Thursday 00:10: Wednesday's run
  EXPECT_EQ(Rows(ops::QuerySchedule(schedule, at, BytesOf(log))),
            std::vector<std::string>{"*9580 2330-0030"});
  EXPECT_EQ(Rows(ops::QuerySchedule(schedule, {}, BytesOf(log))),
            (std::vector<std::string>{"*9580 2330-0030", "9590 1400-1500"}));
  // A log whose last record, Wednesday's, is cut short: counted when more
  // than half of it is there, as the program loads it, and the bytes it
  // lacks read as blanks (here the end of the blank-padded station).
  std::stable_partition(log.begin(), log.end(),
                        [](const logbook::LogRecord& r) { return r.day != 4; });
  ASSERT_EQ(log.back().day, 4);
  const std::string_view whole = BytesOf(log);
  const size_t last = whole.size() - sizeof(logbook::LogRecord);
  EXPECT_EQ(Rows(ops::QuerySchedule(schedule, at, whole.substr(0, last + 34))),
            std::vector<std::string>{"*9580 2330-0030"});
  EXPECT_EQ(Rows(ops::QuerySchedule(schedule, at, whole.substr(0, last + 33))),
            std::vector<std::string>{"9580 2330-0030"});
  // Without the Wednesday entry: not that run, nor the line as a whole.
  std::erase_if(log, [](const logbook::LogRecord& r) { return r.day == 4; });
  EXPECT_EQ(Rows(ops::QuerySchedule(schedule, at, BytesOf(log))),
            std::vector<std::string>{"9580 2330-0030"});
  EXPECT_EQ(Rows(ops::QuerySchedule(schedule, {}, BytesOf(log)))[0], "9580 2330-0030");
  at.at = At(2025, 6, 20, 10);  // Friday 00:10: Thursday's run
  EXPECT_EQ(Rows(ops::QuerySchedule(schedule, at, BytesOf(log))),
            std::vector<std::string>{"*9580 2330-0030"});
}

}  // namespace
