// orlx --tuned: the receiver's frequency, read through the rig port, as the
// kHz filter of a log query and of a schedule query within 1 kHz, both
// ends included; what the rig was on as the first line on stderr, and a
// rig that does not tell as exit 2 with its reason.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/query_command.h"
#include "app/sked_command.h"
#include "app/tuned_frequency.h"
#include "platform/rig.h"
#include "support/headless.h"

using testing_support::LogOf;
using testing_support::MakeEntry;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

// Entries and schedule lines on each kHz around the receiver: 9580 kHz, and
// 9580.123 kHz for the fractional edges.
const std::vector<std::string> kKhz = {"9578.9", "9579",   "9579.122", "9579.123", "9580",
                                       "9581",   "9581.1", "9581.123", "9581.124", "19580"};

struct Tuned : ::testing::Test {
  TempDir dir;
  testing_support::Headless h;
  std::string log = dir.file("ORLX.LOG");
  std::string sked = dir.file("sked.csv");
  platform::ScriptedRig rig;
  std::string out, err;

  void SetUp() override {
    std::vector<logbook::LogRecord> entries;
    std::string schedule = "kHz;Time(UTC);Days;ITU;Station;Lng;Target\n";
    for (const std::string& khz : kKhz) {
      entries.push_back(MakeEntry(1, "1200", "X - On " + khz, "6000 " + khz));
      schedule += khz + ";1200-1300;;X;On " + khz + ";E;Eu\n";
    }
    WriteFile(log, LogOf(entries));
    WriteFile(sked, schedule);
  }

  // Reads the rig for the words, then runs their query; the exit code, 2
  // when the rig did not tell.
  int run(std::vector<std::string> words) {
    words.insert(words.end(), {"--tuned", "--rig-model", "1"});
    app::CommandLine c = app::ParseCommandLine(words);
    EXPECT_TRUE(c.action == app::CommandLine::kQuery || c.action == app::CommandLine::kSked)
        << c.problem;
    std::FILE* o = std::tmpfile();
    std::FILE* e = std::tmpfile();
    int code = 2;
    if (app::ReadTunedFrequency(rig, c, e))
      code = c.action == app::CommandLine::kSked
                 ? app::RunSked(c, h.machine, platform::Charset(), "", log, o, e)
                 : app::RunQuery(c, h.machine, platform::Charset(), log, o, e);
    out = testing_support::StreamContents(o);
    err = testing_support::StreamContents(e);
    return code;
  }
  // The kHz of the stations found, in the order printed.
  std::vector<std::string> found() const {
    std::vector<std::string> khz;
    for (size_t at = out.find("On "); at != std::string::npos; at = out.find("On ", at + 1)) {
      const size_t end = out.find_first_of(" \n", at + 3);
      khz.push_back(out.substr(at + 3, end - at - 3));
    }
    return khz;
  }
};

}  // namespace

TEST_F(Tuned, WithinOneKhzBothEndsIncludedForTheLogAndTheSchedule) {
  struct Case {
    int64_t hz;
    std::string receiver;
    std::vector<std::string> found;
  } cases[] = {
      {9580000, "Receiver on 9580.0 kHz\n", {"9579", "9579.122", "9579.123", "9580", "9581"}},
      {9580123, "Receiver on 9580.123 kHz\n", {"9579.123", "9580", "9581", "9581.1", "9581.123"}},
  };
  for (const Case& c : cases) {
    rig.setFrequency(c.hz);
    for (const std::vector<std::string>& words :
         {std::vector<std::string>{"--list"}, {"--sked", sked, "--list"}}) {
      EXPECT_EQ(run(words), 0) << words[0] << " " << c.hz << ": " << err;
      EXPECT_EQ(found(), c.found) << words[0] << " " << c.hz << "\n" << out;
      EXPECT_EQ(err, c.receiver) << words[0];
    }
  }
  // Nothing near: exit 1, and still the receiver's line.
  rig.setFrequency(15000000);
  EXPECT_EQ(run({"--list"}), 1);
  EXPECT_EQ(out, "");
  EXPECT_EQ(err, "Receiver on 15000.0 kHz\n");
}

TEST_F(Tuned, ARigThatDoesNotTellIsExitTwoWithItsReason) {
  rig.answer(platform::ScriptedRig::Answer::kFail,
             "cannot connect to 127.0.0.1:4599: connection refused");
  EXPECT_EQ(run({"--now"}), 2);
  EXPECT_EQ(err,
            "orlx: cannot read the receiver's frequency: cannot connect to 127.0.0.1:4599: "
            "connection refused\n");
  rig.answer(platform::ScriptedRig::Answer::kSilent);
  EXPECT_EQ(run({"--sked", sked, "--now"}), 2);
  EXPECT_EQ(err, "orlx: cannot read the receiver's frequency: rig not answering\n");
  EXPECT_EQ(out, "");
}
