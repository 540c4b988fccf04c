// orlx --add-heard and --heard in a scratch folder with the headless
// clock: the station from the log's or the schedule's line on the air, the
// rig's frequency, mode and strength, what is refused and writes nothing,
// the filters and forms of the list, and ADIF's fields.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/heard_command.h"
#include "log/reception_file.h"
#include "ops/adif_export.h"
#include "support/headless.h"

using testing_support::LogOf;
using testing_support::MakeEntry;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace fs = std::filesystem;

namespace {

// Each test runs with a scratch folder as its current directory, because the commands and the
// tests use bare names such as ORLX.LOG, ORLX.RCV and sked.csv. SetUp puts the log and the fixed
// clock in place, run() parses and carries out one command line and leaves its two streams in out
// and err, and stored() reads back what was written. The clock and the scripted rig are shared by
// the runs of a test, so a test changes them between runs.
struct Heard : ::testing::Test {
  TempDir dir;
  // Taken while the fixture is constructed, thus before SetUp changes the directory; TearDown
  // needs the old one to go back to.
  fs::path before = fs::current_path();
  testing_support::Headless h;
  platform::ScriptedRig rig;
  std::string out, err;

  void SetUp() override {
    fs::current_path(dir.path);
    // EST: Tuesday 2026-12-22 16:37:09 local is 21:37:09 UTC.
    h.host.setNow({2026, 12, 22, 16, 37, 9});
    // The two BBC entries lie half a kHz apart so that one frequency can match both. The literals
    // break after \xA0 because a hex escape takes every hex digit that follows: unbroken, the d of
    // "dio" would become part of it.
    WriteFile("ORLX.LOG", LogOf({
                              MakeEntry(10, "2130",
                                        "B - R\xA0"
                                        "dio Nacional",
                                        "9580 11945"),
                              MakeEntry(8, "2130", "G - BBC", "6195"),
                              MakeEntry(8, "2135", "G - BBC Two", "6195.5"),
                              MakeEntry(1, "2130", "D - Sunday only", "7300"),
                          }));
  }
  void TearDown() override { fs::current_path(before); }

  // Returns the command's exit status. Each call replaces out and err, so a test checks them
  // before its next run.
  int run(std::vector<std::string> words) {
    const app::HeardCommandLine c = app::ParseHeardCommandLine(words);
    // EXPECT, not ASSERT: a fatal assertion returns without a value, which a function returning
    // int cannot do. A refused command line is therefore reported with its reason and still run.
    EXPECT_TRUE(c.action == app::HeardCommandLine::kAdd || c.action == app::HeardCommandLine::kList)
        << c.problem << c.badOption;
    std::FILE* o = std::tmpfile();
    std::FILE* e = std::tmpfile();
    const int code = app::RunHeard(c, h.machine, platform::Charset(), &rig, "", o, e);
    out = testing_support::StreamContents(o);
    err = testing_support::StreamContents(e);
    return code;
  }
  // Receptions in file order, so at(0) is the first one added. It takes the value of every record
  // and so suits only files in which each one decodes; the test with a damaged record reads the
  // list's output instead.
  std::vector<logbook::Reception> stored() {
    std::vector<logbook::Reception> all;
    // No file counts as no receptions. A test that must tell a missing file from an empty one
    // checks fs::exists itself.
    if (!fs::exists("ORLX.RCV")) return all;
    for (const auto& s : logbook::ParseReceptionFile(ReadFile("ORLX.RCV")).records)
      all.push_back(s.reception.value());
    return all;
  }
};

// Only the parser runs here, so the test needs neither folder nor clock. The reason is compared
// word for word, which also pins which complaint a line gets.
TEST(HeardCommandLine, BadValuesAndCombinationsAreRefusedWithTheReason) {
  // Several values have the right shape and fail on range alone: 45634 has a 6, 2460 has minute
  // 60, 2026-02-30 is not in the calendar, and 7000-6000 runs downwards.
  const struct {
    std::vector<std::string> words;
    std::string problem;
  } cases[] = {
      {{"--add-heard", "--khz", "9580", "--sinpo", "45634"},
       "--sinpo needs five digits, each 1 to 5, not \"45634\""},
      {{"--add-heard", "--khz", "95x0"},
       "--khz needs one frequency in kHz, such as 9580 or 9580.5, not \"95x0\""},
      {{"--add-heard", "--khz", "9580", "--at", "2460"},
       "--at needs a time hhmm (hour 00-23, minute 00-59), not \"2460\""},
      {{"--add-heard"}, "--add-heard needs the frequency: --khz N, or --tuned with the rig"},
      {{"--add-heard", "--tuned"}, "--tuned reads the receiver and needs --rig-model N"},
      {{"--add-heard", "--khz", "9580", "--rig-model", "1"},
       "the rig options go only with --tuned"},
      {{"--add-heard", "--khz", "9580", "--rig-mode", "USB"},
       "the rig options go only with --tuned"},
      {{"--add-heard", "--tuned", "--rig-model", "1", "--rig-mode", "WIDE"},
       "--rig-mode needs one of Hamlib's mode names, such as AM or USB, not \"WIDE\""},
      {{"--heard", "--rig-mode", "AM"}, "--rig-mode goes with --add-heard, not --heard"},
      {{"--add-heard", "--khz", "9580", "--mode", "A M"},
       "--mode needs a mode name such as AM, USB or SAM, not \"A M\""},
      {{"--add-heard", "--khz", "9580", "--csv"}, "--csv goes with --heard, not --add-heard"},
      {{"--heard", "--sinpo", "45444"}, "--sinpo goes with --add-heard, not --heard"},
      {{"--heard", "--since", "2026-02-30"}, "--since needs a date YYYY-MM-DD, not \"2026-02-30\""},
      {{"--heard", "--qsl", "maybe"}, "--qsl needs none, sent or received, not \"maybe\""},
      {{"--heard", "--khz", "7000-6000"},
       "--khz needs a number of kHz or LOW-HIGH, such as 9580 or 5900-6200, not \"7000-6000\""},
      {{"--heard", "--csv", "--adif"}, "--csv and --adif are two forms: give one of them"},
      {{"--heard", "--add-heard"}, "--heard lists and --add-heard adds: give one of them"},
      {{"--heard", "EST"}, "--heard and --add-heard take no other word: \"EST\""},
  };
  for (const auto& c : cases) {
    const app::HeardCommandLine line = app::ParseHeardCommandLine(c.words);
    EXPECT_EQ(line.action, app::HeardCommandLine::kBadUsage) << c.problem;
    EXPECT_EQ(line.problem, c.problem);
  }
  // The option is found behind other words, but after "--" the same text is an ordinary word and
  // asks for nothing.
  EXPECT_TRUE(app::AsksHeard({"-C", "x", "--heard"}));
  EXPECT_FALSE(app::AsksHeard({"--", "--heard"}));
}

// 9579 is exactly 1 kHz below the log's 9580, so the limit itself still matches. The reception
// keeps the frequency given, not the entry's.
TEST_F(Heard, TheStationIsTheLogsEntryOnTheAirWithinOneKhz) {
  ASSERT_EQ(run({"--add-heard", "--khz", "9579", "--sinpo", "45434", "--remarks", "ID, \"clear\""}),
            0)
      << err;
  EXPECT_EQ(
      out,
      "2026-12-22 21:37:09       9579 AM       B - R\u00E1dio Nacional             45434      -"
      "                                         ID, \"clear\"\n");
  ASSERT_EQ(stored().size(), 1u);
  // The file keeps the log's code page 437 byte, \xA0 for á; only the printed list above has it
  // converted.
  EXPECT_EQ(stored()[0].station,
            "B - R\xA0"
            "dio Nacional");
  EXPECT_EQ(stored()[0].sinpo, "45434");
}

TEST_F(Heard, NoOrSeveralLinesAddNothingUnlessTheStationIsNamed) {
  // 6195 and 6195.5 are both within 1 kHz of 6195.4; 7300 is on Sundays only.
  EXPECT_EQ(run({"--add-heard", "--khz", "6195.4"}), 1);
  // 6195.5 is the nearer entry, 0.1 kHz away against 0.4, yet nearness does not decide: two
  // matches are refused with status 1, as no match is.
  EXPECT_NE(err.find("several stations on the air at 6195.4 kHz in ORLX.LOG"), std::string::npos)
      << err;
  EXPECT_EQ(run({"--add-heard", "--khz", "7300"}), 1);
  EXPECT_NE(err.find("no station on the air at 7300 kHz"), std::string::npos) << err;
  // Neither refusal may leave a file behind, not even one with only a header.
  EXPECT_FALSE(fs::exists("ORLX.RCV"));
  // The same frequency on the same Tuesday is now accepted: a named station is not held to the
  // log's days.
  ASSERT_EQ(run({"--add-heard", "--khz", "7300", "--station", "D - Sunday only"}), 0) << err;
  ASSERT_EQ(stored().size(), 1u);
  EXPECT_EQ(stored()[0].station, "D - Sunday only");
}

TEST_F(Heard, TheRigGivesFrequencyModeAndStrength) {
  // The rig counts in Hz: 9580500 is 9580.5 kHz, half a kHz from the log's 9580 and so still its
  // station.
  rig.setFrequency(9580500);
  rig.setMode("SAM", -20);
  // --rig-mode is taken as the queries take it: the receiver is only read,
  // and its mode is the reception's.
  ASSERT_EQ(run({"--add-heard", "--tuned", "--rig-model", "1", "--rig-mode", "AM"}), 0) << err;
  // The receiver's frequency is reported on the error stream, also when the command succeeds.
  EXPECT_EQ(err, "Receiver on 9580.5 kHz\n");
  const logbook::Reception r = stored().at(0);
  EXPECT_EQ(r.khz, "9580.5");
  EXPECT_EQ(r.mode, "SAM");
  EXPECT_EQ(r.strength, -20);
  EXPECT_EQ(r.station,
            "B - R\xA0"
            "dio Nacional");

  rig.answer(platform::ScriptedRig::Answer::kSilent);
  // A rig that does not answer gives status 2, where a station not found gives 1. The count below
  // stays at the one reception from before.
  EXPECT_EQ(run({"--add-heard", "--tuned", "--rig-model", "1"}), 2);
  EXPECT_EQ(err, "orlx: cannot read the receiver's frequency: rig not answering\n");
  EXPECT_EQ(stored().size(), 1u);
}

TEST_F(Heard, TheScheduleLineOnTheAirGivesStationLanguageAndTarget) {
  // Both lines share 9580 kHz, so only the time can choose between them. The schedule writes á as
  // the Latin-1 byte \xE1, and the stored station must have it as \xA0. The log names the same
  // station, but the language and target checked below come from the schedule's line.
  WriteFile("sked.csv",
            "kHz:75;Time(UTC):93;Days:59;ITU:49;Station:201;Lng:49;Target:62;Remarks:135;P:35;"
            "Start:60;Stop:60;\n"
            "9580;2100-2200;;B;R\xE1"
            "dio Nacional;P;SAm;;1;;;\n"
            "9580;2200-2300;;AUS;Later one;E;Pac;;1;;;\n");
  // At 21:37 UTC the 2100-2200 line is on the air. The station is put together from its ITU and
  // Station columns: "B" and the name, joined by " - ".
  ASSERT_EQ(run({"--add-heard", "--khz", "9580", "--sked", "sked.csv"}), 0) << err;
  const logbook::Reception r = stored().at(0);
  EXPECT_EQ(r.station,
            "B - R\xA0"
            "dio Nacional");
  EXPECT_EQ(r.language, "P");
  EXPECT_EQ(r.target, "SAm");
  // At 2230 (today) the other line is on the air.
  h.host.setNow({2026, 12, 22, 17, 40, 0});
  ASSERT_EQ(run({"--add-heard", "--khz", "9580", "--sked", "sked.csv", "--at", "2230"}), 0) << err;
  EXPECT_EQ(stored().at(1).station, "AUS - Later one");
  // The clock now says 22:40 UTC, which falls in the same broadcast; minute 30 shows that the time
  // stored is the one from --at.
  EXPECT_EQ(stored().at(1).minute, 30);
}

// The site the schedule's line names gives where the broadcast came from,
// the listener's place its distance; ADIF carries both.
TEST_F(Heard, TheScheduleLinesSiteGivesThePlaceAndTheDistance) {
  // The eighth column, Remarks, holds the site's code, here read with the country AFS: "j" is
  // found as Johannesburg, "zz" is not found.
  WriteFile("sked.csv",
            "kHz:75;Time(UTC):93;Days:59;ITU:49;Station:201;Lng:49;Target:62;Remarks:135;P:35;"
            "Start:60;Stop:60;\n"
            "9580;2100-2200;;AFS;Channel Africa;E;Af;j;1;;;\n"
            "6180;2100-2200;;AFS;Nowhere known;E;Af;zz;1;;;\n");
  ASSERT_EQ(run({"--add-heard", "--khz", "9580", "--sked", "sked.csv", "--qth", "JO62qm"}), 0)
      << err;
  const logbook::Reception r = stored().at(0);
  // Johannesburg, 26S07'40"-28E12'20", some 8,860 km from Berlin.
  EXPECT_EQ(r.transmitter,
            logbook::RecordedPlaceOf(-(26 + 7 / 60.0 + 40 / 3600.0), 28 + 12 / 60.0 + 20 / 3600.0));
  // Fatal, because the distance is dereferenced here and again for the ADIF text.
  ASSERT_TRUE(r.distanceKm);
  EXPECT_NEAR(*r.distanceKm, 8860, 60);
  // A locator stands for the middle of its square. JO62 begins at 52 N 12 E; q adds 16 steps of 5'
  // and m adds 12 of 2.5', giving 52.5 N 13.3333 E, and half a step more each way gives 52.520833
  // and 13.375.
  EXPECT_EQ(r.listener, logbook::RecordedPlaceOf(52.520833, 13.375));
  EXPECT_EQ(r.locator, "JO62qm");
  // A code the list lacks: no transmitter; the listener in degrees.
  ASSERT_EQ(run({"--add-heard", "--khz", "6180", "--sked", "sked.csv", "--qth", "52.52,13.40"}), 0)
      << err;
  const logbook::Reception unknown = stored().at(1);
  EXPECT_FALSE(unknown.transmitter);
  // A distance needs both ends; the listener's place is stored even so.
  EXPECT_FALSE(unknown.distanceKm);
  EXPECT_EQ(unknown.listener, logbook::RecordedPlaceOf(52.52, 13.40));
  EXPECT_EQ(unknown.locator, "");
  ASSERT_EQ(run({"--heard", "--adif"}), 0);
  // Places are kept in ten-thousandths of a degree, hence 07.668 and not 07.667: 26 degrees 7'40"
  // is stored as 26.1278, and 0.1278 times 60 is 7.668. A listener given by locator gets
  // MY_GRIDSQUARE, one given in degrees MY_LAT and MY_LON.
  EXPECT_NE(out.find("<LAT:11>S026 07.668 <LON:11>E028 12.336 <DISTANCE:4>" +
                     std::to_string(*r.distanceKm) + " <MY_GRIDSQUARE:6>JO62qm <EOR>"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("<MY_LAT:11>N052 31.200 <MY_LON:11>E013 24.000 <EOR>"), std::string::npos)
      << out;
  // A place that is none adds nothing.
  const app::HeardCommandLine bad = app::ParseHeardCommandLine(
      {"--add-heard", "--khz", "9580", "--sked", "sked.csv", "--qth", "Berlin"});
  std::FILE* o = std::tmpfile();
  std::FILE* e = std::tmpfile();
  // The place is refused with status 2 although the schedule has a matching line on the air.
  EXPECT_EQ(app::RunHeard(bad, h.machine, platform::Charset(), &rig, "", o, e), 2);
  std::fclose(o);
  EXPECT_NE(testing_support::StreamContents(e).find("\"Berlin\" is neither"), std::string::npos);
  EXPECT_EQ(stored().size(), 2u);
}

TEST_F(Heard, TheListFiltersAndSaysDamagedRecords) {
  logbook::Reception r;
  r.date = {2026, 12, 1};
  r.khz = "6180";
  r.station = "A - First";
  r.qslSent = logbook::CalendarDate{2026, 12, 2};
  std::string file = logbook::ReceptionHeader() + logbook::EncodeReception(r);
  std::string damaged = logbook::EncodeReception(r);
  // The first byte belongs to the date, so this record cannot be read while the ones on either
  // side of it can.
  damaged[0] = 'x';
  file += damaged;
  // r is reused, so the second record also carries the first one's qslSent. That makes it the case
  // of a card both sent and received, which --qsl received lists and --qsl sent does not.
  r.date = {2026, 12, 20};
  r.khz = "9580";
  r.station = "B - Second";
  r.qslReceived = logbook::CalendarDate{2026, 12, 21};
  file += logbook::EncodeReception(r);
  WriteFile("ORLX.RCV", file);

  const struct {
    std::vector<std::string> words;
    std::vector<std::string> stations;
  } cases[] = {
      {{"--heard"}, {"A - First", "B - Second"}},
      {{"--heard", "--find", "SECOND"}, {"B - Second"}},
      {{"--heard", "--khz", "6000-7000"}, {"A - First"}},
      {{"--heard", "--khz", "9580"}, {"B - Second"}},
      {{"--heard", "--since", "2026-12-02"}, {"B - Second"}},
      {{"--heard", "--qsl", "sent"}, {"A - First"}},
      {{"--heard", "--qsl", "received"}, {"B - Second"}},
      {{"--heard", "--qsl", "none"}, {}},
  };
  for (const auto& c : cases) {
    // A list with nothing in it gives status 1.
    EXPECT_EQ(run(c.words), c.stations.empty() ? 1 : 0);
    std::string expected;
    for (const std::string& s : c.stations) {
      const size_t at = out.find(s);
      EXPECT_NE(at, std::string::npos) << s << " in " << out;
    }
    // Each reception takes one line, so the count of line ends shows that no other station slipped
    // through the filter.
    EXPECT_EQ(size_t(std::count(out.begin(), out.end(), '\n')), c.stations.size()) << out;
    // The damaged record is reported whatever the filter, even when nothing is listed, and it
    // keeps its number in the file.
    EXPECT_EQ(err,
              "orlx: ORLX.RCV record 2 is damaged (the date is no date); it is kept as it is\n");
  }
  // The damaged record has no row, and values that were never set stay empty between their commas.
  ASSERT_EQ(run({"--heard", "--csv"}), 0);
  EXPECT_EQ(out,
            "date,time,khz,mode,station,language,target,sinpo,strength,remarks,qsl_sent,"
            "qsl_received\r\n"
            "2026-12-01,00:00:00,6180,AM,A - First,,,,,,2026-12-02,\r\n"
            "2026-12-20,00:00:00,9580,AM,B - Second,,,,,,2026-12-02,2026-12-21\r\n");
}

TEST(Adif, FrequencyBandAndAsciiText) {
  // The point moves three places in the text: zeros are put in front where needed, as in 0.007,
  // and trailing ones are dropped, so 26000 gives 26 without a point.
  const struct {
    const char* khz;
    const char* mhz;
  } mhz[] = {{"9580", "9.58"}, {"9580.5", "9.5805"}, {"153", "0.153"},
             {"26000", "26"},  {"7", "0.007"},       {"14070.25", "14.07025"}};
  for (const auto& c : mhz) EXPECT_EQ(ops::MhzOfKhz(c.khz), c.mhz) << c.khz;
  // Band edges belong to the band: 7300 and 1800 are in, 7300.5 is out. A broadcast frequency such
  // as 9580 has no amateur band and gets none.
  EXPECT_EQ(ops::AdifBand(7200), "40m");
  EXPECT_EQ(ops::AdifBand(7300), "40m");
  EXPECT_FALSE(ops::AdifBand(7300.5));
  EXPECT_FALSE(ops::AdifBand(9580));
  EXPECT_EQ(ops::AdifBand(1800), "160m");

  platform::Transliterator ascii(platform::Transliterator::Into::kAscii);
  int unmapped = 0;
  // é ü Ç in code page 437, then a box-drawing line, which has no letter.
  EXPECT_EQ(ops::AsciiText("Caf\x82 \x81 \x80\xC4", ascii, &unmapped), "Cafe u C-");
  EXPECT_EQ(ops::AsciiText("\xE0\xEC", ascii, &unmapped), "??");  // alpha, infinity
  EXPECT_EQ(unmapped, 2);

  // Degrees come in ten-thousandths: 525208 is 52.5208, and 0.5208 times 60 is 31.248 minutes. The
  // largest fraction, 9999, gives 59.994, so the minutes never round up to 60. Zero counts as
  // north.
  const struct {
    int32_t degrees;
    bool latitude;
    const char* text;
  } places[] = {{525208, true, "N052 31.248"}, {-740060, false, "W074 00.360"},
                {0, true, "N000 00.000"},      {-1800000, false, "W180 00.000"},
                {9999, false, "E000 59.994"},  {-900000, true, "S090 00.000"}};
  for (const auto& c : places)
    EXPECT_EQ(ops::AdifLocation(c.degrees, c.latitude), c.text) << c.degrees;

  logbook::Reception r;
  r.date = {2026, 12, 22};
  r.hour = 21;
  r.khz = "7205";
  r.mode = "USB";
  r.station =
      "B - R\xA0"
      "dio";
  r.sinpo = "45434";
  r.strength = 5;
  r.language = "P";
  r.qslReceived = logbook::CalendarDate{2027, 1, 2};
  // The number in each tag is the length of its value after conversion: "B - Radio" is 9. USB is
  // written as mode SSB with submode USB, and the QSL fields are independent: a card received with
  // none sent gives N and Y.
  EXPECT_EQ(ops::AdifRecord(r, ascii, &unmapped),
            "<QSO_DATE:8>20261222 <TIME_ON:6>210000 <FREQ:5>7.205 <BAND:3>40m <MODE:3>SSB "
            "<SUBMODE:3>USB <NAME:9>B - Radio <SWL:1>Y <RST_SENT:5>45434 <QSL_SENT:1>N "
            "<QSL_RCVD:1>Y <QSLRDATE:8>20270102 <APP_ORLX_LANGUAGE:1>P <APP_ORLX_STRENGTH:1>5 "
            "<EOR>\r\n");
}

}  // namespace
