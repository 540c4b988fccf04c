#include <gtest/gtest.h>

#include "ops/log_query.h"
#include "platform/charset.h"
#include "support/headless.h"

using testing_support::MakeEntry;

namespace {

// The filter of one slot on one UTC day.
ops::LogFilter At(std::string_view slot, int16_t day) {
  ops::LogFilter f;
  f.slot = ops::SlotSearchKey(slot);
  f.day = screen::Weekday(day);
  return f;
}

}  // namespace

TEST(LogQuery, SlotRuleComparesTheFirstThreeCharacters) {
  struct Case {
    const char* time;
    bool inSlot1430;
  } cases[] = {
      {"1430", true},  {"1435", true},  {"1439", true},  {"143 ", true},
      {"1440", false}, {"1429", false}, {"1400", false}, {"14 3", false},
      {"    ", false}, {" 143", false}, {"0143", false}, {"2430", false},
  };
  const ops::SearchKey key = ops::SlotSearchKey("1430");
  for (const Case& c : cases)
    EXPECT_EQ(ops::InSlot(MakeEntry(10, std::string_view(c.time, 4), "S"), key), c.inSlot1430)
        << '"' << c.time << '"';
  // The key is the one the store's scan takes: the time field, 3 characters, text.
  EXPECT_EQ(key.position, 3);
  EXPECT_EQ(key.length, 3);
  EXPECT_EQ(key.kind, logbook::kKeyText);
}

// Slot and day together, with Track Mode's day table: single days,
// Weekdays, Weekends, Daily, and an entry without a day.
TEST(LogQuery, SlotAndDayRules) {
  struct Case {
    int16_t entryDay;
    const char* time;
    int16_t utcDay;
    bool shown;
  } cases[] = {
      {8, "1435", 2, true},   {8, "1435", 6, true},   {8, "1435", 7, false}, {8, "1435", 1, false},
      {9, "1430", 7, true},   {9, "1430", 1, true},   {9, "1430", 4, false}, {10, "1430", 1, true},
      {10, "1430", 5, true},  {3, "1430", 3, true},   {3, "1430", 4, false}, {0, "1430", 3, false},
      {10, "    ", 3, false}, {10, "1410", 3, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ops::Matches(MakeEntry(c.entryDay, c.time, "S"), At("1430", c.utcDay)), c.shown)
        << c.entryDay << " at " << c.time << " on " << c.utcDay;
}

TEST(LogQuery, TimesAndDayNamesAsTyped) {
  const std::pair<const char*, const char*> times[] = {
      {"1435", "1430"},   {"0000", "0000"},  {"2359", "2350"}, {"0909", "0900"},
      {"2400", nullptr},  {"1260", nullptr}, {"143", nullptr}, {"14:35", nullptr},
      {"14350", nullptr}, {"-100", nullptr}, {"", nullptr},    {"1a30", nullptr},
  };
  for (const auto& [typed, slot] : times) {
    const std::optional<std::string> got = ops::SlotOfTime(typed);
    if (slot)
      EXPECT_EQ(got, std::string(slot)) << typed;
    else
      EXPECT_FALSE(got) << typed;
  }
  const std::pair<const char*, int16_t> days[] = {
      {"Sunday", 1}, {"monday", 2},   {"TUE", 3}, {"Wednesday", 4}, {"thu", 5}, {"FrIdAy", 6},
      {"sat", 7},    {"Weekdays", 0}, {"Mo", 0},  {"Sund", 0},      {"", 0},    {"Daily", 0},
  };
  for (const auto& [name, code] : days) EXPECT_EQ(ops::WeekdayOfName(name), code) << name;
}

TEST(LogQuery, StationTextIgnoresCaseAndAccents) {
  // Code page 437: á 0xA0, ô 0x93, É 0x90, é 0x82, ç 0x87, Ñ 0xA5, ü 0x81.
  EXPECT_EQ(ops::FoldedText("R\xA0"
                            "dio Amaz\x93nia \x90"
                            "COUT\x87\xA5\x81?"),
            "radio amazonia ecoutcnu?");
  struct Case {
    const char* station;
    const char* typed;  // UTF-8, as a UTF-8 terminal types it
    bool found;
  } cases[] = {
      {"B - R\xA0"
       "dio Nacional Amaz\x93nia",
       "radio nacional amazonia", true},
      {"B - R\xA0"
       "dio Nacional Amaz\x93nia",
       "RÁDIO NACIONAL AMAZÔNIA", true},
      {"B - R\xA0"
       "dio Nacional Amaz\x93nia",
       "amazônia", true},
      {"G - BBC London", "bbc", true},
      {"G - BBC London", "London ", true},  // the field's blanks are text too
      {"G - BBC London", "bbcl", false},
      {"F - \x90mission sp\x82"
       "ciale",
       "emission speciale", true},
      {"E - Espa\xA4"
       "a",
       "ESPANA", true},
      // A character stored as "?" (one without a form, or by an older
      // import) is found only by "?".
      {"B - Radio ?ncora", "ancora", false},
      {"B - Radio ?ncora", "?ncora", true},
      {"B - Radio ?ncora", "Âncora", false},  // Â is not in the code page: â is
      {"N - Bj?rn?ya Radio", "bj?rn", true},
      {"N - Bj?rn?ya Radio", "bjornoya", false},
      {"N - Bj?rn?ya Radio", "j\u2603r", true},  // ☃ has no form: "?" finds a "?"
      // A character the code page lacks is stored, and typed, as its nearest
      // form: ø as o.
      {"N - Bjornoya Radio", "Bjørnøya", true},
      {"N - Bjornoya Radio", "bjorn", true},
      {"B - RADIO", "RÁDIO", true},
  };
  const platform::Charset utf8;
  for (const Case& c : cases) {
    ops::LogFilter f;
    f.station = ops::FoldedText(utf8.cp437Of(c.typed, true));
    EXPECT_EQ(ops::Matches(MakeEntry(10, "0000", c.station), f), c.found)
        << c.typed << " in " << c.station;
  }
}

TEST(LogQuery, FrequencyIsOneOfTheListedNumbers) {
  struct Case {
    const char* frequencies;
    double khz;
    bool found;
  } cases[] = {
      {"9580 11945", 9580, true}, {"11945 9580", 9580, true}, {"19580", 9580, false},
      {"958", 9580, false},       {"9580.5", 9580, false},    {"6180,9580/7", 9580, true},
      {"16.3 kHz", 16.3, true},   {"", 9580, false},
  };
  for (const Case& c : cases) {
    ops::LogFilter f;
    f.khz = c.khz;
    EXPECT_EQ(ops::Matches(MakeEntry(10, "0000", "S", c.frequencies), f), c.found)
        << c.khz << " in " << c.frequencies;
  }
}

TEST(LogQuery, FiltersCombine) {
  const logbook::LogRecord r = MakeEntry(8, "2105", "G - BBC London", "9580 11945");
  ops::LogFilter f = At("2100", 3);
  f.station = "bbc";
  f.khz = 9580;
  EXPECT_TRUE(ops::Matches(r, f));
  EXPECT_TRUE(ops::Matches(r, {}));  // no filter: every entry
  for (auto spoil :
       {+[](ops::LogFilter& g) { g.day = screen::Weekday(1); },
        +[](ops::LogFilter& g) { g.slot = ops::SlotSearchKey("2110"); },
        +[](ops::LogFilter& g) { g.station = "voa"; }, +[](ops::LogFilter& g) { g.khz = 11940; }}) {
    ops::LogFilter g = f;
    spoil(g);
    EXPECT_FALSE(ops::Matches(r, g));
  }
}

// The byte scan of a stretch of the log marks every entry Matches takes,
// wherever in its field the text or the number stands, in each form it
// folds from; station text it marks only where the entry holds it.
TEST(LogQuery, TheByteScanMarksEveryEntryMatchesTakes) {
  const std::string thirty(30, 'x');
  const std::vector<logbook::LogRecord> records = {
      MakeEntry(10, "0000", "G - BBC London", "9580 11945"),
      MakeEntry(10, "0000", "bbc at the start of the field", "09580"),
      MakeEntry(10, "0000", "at the end of the field is Bbc", "9579.99999999999999999"),
      MakeEntry(10, "0000",
                "F - \x90mission sp\x82"
                "ciale",
                "999.99999999999999999"),
      MakeEntry(10, "0000",
                "E - Espa\xA4"
                "a",
                "16.29999999999999999999"),
      MakeEntry(10, "0000", "across the fields: the end bb", "c 9580.0"),
      MakeEntry(int16_t('b' | 'b' << 8), "bbc ", "day and time bytes only", ".5 0.5"),
      MakeEntry(10, "0000",
                "B - R\xA0"
                "dio Nacional",
                "000"),
      MakeEntry(10, "0000", "nothing here", std::string(29, ' ') + "5"),
      MakeEntry(10, "0000", thirty, "16.3"),
  };
  std::string bytes;
  for (const logbook::LogRecord& r : records)
    bytes.append(reinterpret_cast<const char*>(&r), sizeof r);
  const platform::Charset utf8;
  std::vector<ops::LogFilter> filters;
  for (const char* typed :
       {"bbc", "BBC", "émission", "españa", "radio nacional", "ña", "n", "x", " "}) {
    filters.emplace_back();
    filters.back().station = ops::FoldedText(utf8.cp437Of(typed, true));
  }
  for (const double khz : {9580.0, 1000.0, 16.3, 0.5, 5.0, 0.0, 1e15}) {
    filters.emplace_back();
    filters.back().khz = khz;
  }
  for (const ops::LogFilter& f : filters) {
    ops::CandidateScan scan(f);
    const std::vector<uint8_t> marks = scan.mark(bytes.data(), records.size());
    ASSERT_EQ(marks.size(), records.size());
    int taken = 0;
    for (size_t n = 0; n < records.size(); ++n) {
      const bool matches = ops::Matches(records[n], f);
      taken += matches;
      const std::string what =
          f.station ? "station \"" + *f.station + "\"" : "khz " + std::to_string(*f.khz);
      if (matches) {
        EXPECT_TRUE(marks[n]) << what << ", entry " << n;
      } else if (f.station) {
        EXPECT_FALSE(marks[n]) << what << ", entry " << n;
      }
    }
    if (!f.khz || *f.khz < 1e15) {
      EXPECT_GT(taken, 0) << "a filter that takes nothing shows nothing";
    }
  }
}
