#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "browse/list_browser.h"
#include "log/log_io.h"
#include "ops/tag_screen.h"
#include "ops/track_mode.h"
#include "ops/tuning.h"
#include "platform/rig.h"
#include "support/headless.h"

using namespace platform::scan;
using testing_support::MakeEntry;
using testing_support::Started;

namespace {

std::vector<std::string> Texts(const std::vector<ops::Frequency>& fs) {
  std::vector<std::string> out;
  for (const ops::Frequency& f : fs) out.push_back(f.text);
  return out;
}

}  // namespace

TEST(NextFrequency, GoesRoundAnEntryAndStartsAnewOnAnother) {
  // Each step: the entry T is pressed on, its field, the frequency tuned
  // ("" none), and whether the T before it failed.
  struct Step {
    int32_t entry;
    const char* field;
    const char* tuned;
    bool again = false;
  } steps[] = {
      {3, "980 6180 11780", "980"},
      {3, "980 6180 11780", "6180"},
      {3, "980 6180 11780", "11780"},
      {3, "980 6180 11780", "980"},
      {5, "16.3 / 9410 kHz", "16.3"},  // another entry: its first
      {3, "980 6180 11780", "980"},    // and back: reached anew
      {3, "980 6180 11780", "6180"},
      {7, "n/a", ""},  // no number: the cursor stays
      {3, "980 6180 11780", "11780"},
      {3, "980 6180 11780", "980"},
      {3, "5955", "5955"},  // an edited field: the index wraps into it
      {3, "5955", "5955"},
      {3, "980 6180 11780", "6180"},
      {3, "980 6180 11780", "6180", true},  // after a failure: the same again
      {3, "980 6180 11780", "6180", true},
      {3, "980 6180 11780", "11780"},
      {5, "16.3 / 9410 kHz", "16.3", true},  // another entry: its first all the same
      {5, "16.3 / 9410 kHz", "9410"},
  };
  ops::TuneCursor cursor;
  for (size_t i = 0; i < std::size(steps); ++i) {
    const Step& s = steps[i];
    const std::optional<ops::Frequency> f = ops::NextFrequency(cursor, s.entry, s.field, s.again);
    EXPECT_EQ(f ? f->text : "", s.tuned) << "step " << i;
  }
}

TEST(TrackOrder, LinesInScreenOrderEachWithItsFrequenciesInTurn) {
  const std::vector<ops::TrackStep> order =
      ops::TrackOrder({"9410 kHz", "varies", "980 6180 11780", "", "16.3"});
  std::vector<std::pair<size_t, std::string>> got;
  for (const ops::TrackStep& s : order) got.push_back({s.line, s.frequency.text});
  // An item keeps the index of its line in the input, so the lines without a number leave gaps: 0,
  // 2 and 4 appear, 1 and 3 do not.
  EXPECT_EQ(got, (std::vector<std::pair<size_t, std::string>>{
                     {0, "9410"}, {2, "980"}, {2, "6180"}, {2, "11780"}, {4, "16.3"}}));
  EXPECT_TRUE(ops::TrackOrder({"none", ""}).empty());
  EXPECT_EQ(Texts(ops::FrequenciesOf("980 6180 11780")),
            (std::vector<std::string>{"980", "6180", "11780"}));
}

TEST(NextTrackStep, StartsAtTheFirstAndWraps) {
  struct Case {
    std::optional<size_t> last;
    size_t count;
    std::optional<size_t> next;
  } cases[] = {{std::nullopt, 3, 0},
               {0, 3, 1},
               {2, 3, 0},
               {0, 1, 0},
               {std::nullopt, 0, std::nullopt},
               {5, 3, 0}};  // past the end (a shorter slot): from the start
  // With no last step the answer is 0, and with no steps at all it is empty; otherwise the index
  // moves on by one, so 2 of 3 returns to 0. In the failure text, -1 stands for no last step.
  for (const Case& c : cases)
    EXPECT_EQ(ops::NextTrackStep(c.last, c.count), c.next)
        << (c.last ? int(*c.last) : -1) << " of " << c.count;
}

namespace {

std::string Trimmed(std::string s) {
  // Trailing blanks go first. For an all-blank row this already empties the string, and the second
  // erase then has nothing to remove.
  s.erase(s.find_last_not_of(' ') + 1);
  s.erase(0, s.find_first_not_of(' '));
  return s;
}

const std::string kHelp =
    "Up/Down=One Rec - Page Up/Down=One Page - Left/Right=500 recs - Enter=Edit - ESC";

// A started program on three entries, the scripted rig attached.
struct Tuning : ::testing::Test {
  Started s;
  platform::ScriptedRig rig;
  void SetUp() override {
    s.load(testing_support::LogOf({MakeEntry(10, "1430", "Beta Radio", "9410 kHz"),
                                   MakeEntry(4, "1000", "Gamma", "varies"),
                                   MakeEntry(10, "1435", "Alpha Radio", "980 6180 11780")}));
    s.h.program.clock.timeZoneName = "EST";
    s.h.program.rig.port = &rig;
  }
  void key(uint8_t scan, uint8_t ch = 0) { s.h.host.key(scan, ch); }
  void t() { s.h.host.text("T"); }
  // Keeps each new text of row 25 in seen_ while the list is up.
  void watchRows() {
    seen_.clear();
    s.h.host.onPump = [this](const platform::Machine& m) {
      std::string row;
      for (int c = 0; c < 80; ++c) row += char(m.screen.at(24, c).ch);
      row = Trimmed(row);
      if (row[0] == '\xC8') return;  // the main screen's edge, before the list
      if (seen_.empty() || seen_.back() != row) seen_.push_back(row);
    };
  }
  std::vector<std::string> seen_;
};

}  // namespace

TEST_F(Tuning, F3GoesRoundTheHighlightedEntryAndPutsTheHelpRowBack) {
  std::vector<std::string> reports;
  s.h.host.onPump = [&](const platform::Machine& m) {
    std::string row;
    for (int c = 0; c < 80; ++c) row += char(m.screen.at(24, c).ch);
    row = Trimmed(row);
    if (reports.empty() || reports.back() != row) reports.push_back(row);
  };
  t();
  t();
  t();
  t();
  key(kUp);
  t();  // Gamma: no number, the bell
  key(kUp);
  s.h.host.text("t");  // Beta: anew, its one frequency
  key(kEsc, 27);
  const int beeps = s.h.host.beeps();
  EXPECT_EQ(browse::BrowseEntries(s.h.program, ops::TuneListEntry), 0);
  s.h.host.onPump = nullptr;
  EXPECT_EQ(rig.asked(), (std::vector<int64_t>{980000, 6180000, 11780000, 980000, 9410000}));
  EXPECT_EQ(s.h.host.beeps(), beeps + 1);
  std::vector<std::string> rows;
  // The main screen's bottom edge shows first, with the wait message sent
  // before the list.
  const std::string kMainScreenEdge = "\xC8" + std::string(78, '\xCD') + "\xBC";
  for (const std::string& r : reports)
    if (r != kHelp && r != kMainScreenEdge && r.find("Tuning") == std::string::npos)
      rows.push_back(r);
  EXPECT_EQ(rows, (std::vector<std::string>{"Tuned 980 kHz", "Tuned 6180 kHz", "Tuned 11780 kHz",
                                            "Tuned 980 kHz", "Tuned 9410 kHz"}));
}

TEST_F(Tuning, F3KeepsTheListsPlaceAcrossAT) {
  // Up, T, Enter: the entry chosen is the one the T tuned.
  key(kUp);
  // Two Ups lead from record 3 to record 1, and Enter returns the number of the highlighted
  // record, so a T that lost the place would show up as another number.
  key(kUp);
  t();
  key(kEnter, 13);
  EXPECT_EQ(browse::BrowseEntries(s.h.program, ops::TuneListEntry), 1);
  EXPECT_EQ(rig.asked(), (std::vector<int64_t>{9410000}));
}

TEST_F(Tuning, AFailingRigIsReportedAndTheNextKeyAnswered) {
  rig.answer(platform::ScriptedRig::Answer::kFail, "rig not answering");
  std::string failure;
  s.h.host.onPump = [&](const platform::Machine& m) {
    std::string row;
    for (int c = 0; c < 80; ++c) row += char(m.screen.at(24, c).ch);
    if (row.find("Not tuned") != std::string::npos) failure = Trimmed(row);
  };
  t();
  key(kUp);
  key(kEnter, 13);
  EXPECT_EQ(browse::BrowseEntries(s.h.program, ops::TuneListEntry), 2);
  s.h.host.onPump = nullptr;
  EXPECT_EQ(failure, "Not tuned to 980 kHz: rig not answering");
}

TEST_F(Tuning, ARigThatNeverAnswersHoldsNoKey) {
  rig.answer(platform::ScriptedRig::Answer::kSilent);
  watchRows();
  t();
  t();
  key(kUp);
  key(kEnter, 13);
  EXPECT_EQ(browse::BrowseEntries(s.h.program, ops::TuneListEntry), 2);
  s.h.host.onPump = nullptr;
  EXPECT_EQ(rig.asked(), (std::vector<int64_t>{980000, 6180000}));
  // The keys left the row saying what is still to come.
  EXPECT_EQ(seen_, (std::vector<std::string>{"Tuning 980 kHz...", "Tuning 6180 kHz..."}));
  EXPECT_TRUE(s.h.host.scriptDone());
}

// A T that failed, whatever the rig did, says why and is tried again by
// the next T; once it goes through, T moves on.
TEST_F(Tuning, AFailedTIsSaidAndTriedAgain) {
  const char* kWhy[] = {"rig closed the connection", "rig sent no answer ORLX can read",
                        "rig not answering",
                        "cannot connect to 127.0.0.1:4599: connection refused"};
  for (const char* why : kWhy) {
    rig.answer(platform::ScriptedRig::Answer::kFail, why);
    watchRows();
    t();
    t();
    key(kEnter, 13);
    EXPECT_EQ(browse::BrowseEntries(s.h.program, ops::TuneListEntry), 3);
    s.h.host.onPump = nullptr;
    const std::string failed = std::string("Not tuned to 980 kHz: ") + why;
    EXPECT_EQ(seen_, (std::vector<std::string>{failed})) << why;
  }
  EXPECT_EQ(rig.asked(), std::vector<int64_t>(2 * std::size(kWhy), 980000));
  // Failed, then through on the same frequency, then the next one.
  rig.answer(platform::ScriptedRig::Answer::kFail, "rig closed the connection");
  t();
  t();
  t();
  key(kEnter, 13);
  s.h.host.onPump = [&](const platform::Machine&) {
    if (rig.asked().size() == 2 * std::size(kWhy) + 1)
      rig.answer(platform::ScriptedRig::Answer::kTuned);
  };
  EXPECT_EQ(browse::BrowseEntries(s.h.program, ops::TuneListEntry), 3);
  s.h.host.onPump = nullptr;
  const std::vector<int64_t> last(rig.asked().end() - 3, rig.asked().end());
  EXPECT_EQ(last, (std::vector<int64_t>{980000, 980000, 6180000}));
}

// A key while the answer is still to come is answered, and the outcome
// shows when it comes; the next key puts the help row back.
TEST_F(Tuning, AKeyWhileTuningLeavesTheOutcomeToShow) {
  rig.answer(platform::ScriptedRig::Answer::kHeld);
  watchRows();
  t();
  key(kUp);
  s.h.host.idle(1000);
  key(kDown);
  key(kEnter, 13);
  // The rig answers once the Up has been taken.
  auto watch = s.h.host.onPump;
  s.h.host.onPump = [&](const platform::Machine& m) {
    if (s.h.host.stepsLeft() == 3 && rig.held() > 0)
      rig.answerHeld(platform::ScriptedRig::Answer::kTuned);
    watch(m);
  };
  EXPECT_EQ(browse::BrowseEntries(s.h.program, ops::TuneListEntry), 3);
  s.h.host.onPump = nullptr;
  EXPECT_EQ(seen_, (std::vector<std::string>{"Tuning 980 kHz...", "Tuned 980 kHz", kHelp}));
  // The same in Track Mode, on its bottom row; the T after the failure
  // tries the same line again.
  s.h.host.setNow({2026, 12, 16, 9, 31, 0});  // Wednesday 14:31 UTC in EST
  rig.answer(platform::ScriptedRig::Answer::kHeld);
  std::vector<std::string> bottom;
  t();
  s.h.host.text("x");
  s.h.host.idle(1000);
  s.h.host.text("x");
  t();
  key(kEsc, 27);
  s.h.host.onPump = [&](const platform::Machine& m) {
    if (m.screen.rows() != 50) return;
    if (s.h.host.stepsLeft() == 4 && rig.held() > 0)
      rig.answerHeld(platform::ScriptedRig::Answer::kFail, "rig closed the connection");
    std::string row;
    for (int c = 0; c < 80; ++c) row += char(m.screen.at(49, c).ch);
    row = Trimmed(row);
    if (bottom.empty() || bottom.back() != row) bottom.push_back(row);
  };
  ops::TrackMode(s.h.program);
  s.h.host.onPump = nullptr;
  EXPECT_EQ(bottom, (std::vector<std::string>{"", "Tuning 9410 kHz...",
                                              "Not tuned to 9410 kHz: rig closed the connection",
                                              "", "Tuning 9410 kHz..."}));
  EXPECT_EQ(rig.asked(), (std::vector<int64_t>{980000, 9410000, 9410000}));
}

// A number no receiver can be on is said so and never sent; T moves on.
TEST(TuningTheLog, ANumberNoReceiverCanBeOnIsNotSent) {
  Started s;
  platform::ScriptedRig rig;
  s.load(testing_support::LogOf({MakeEntry(10, "1430", "Odd", "0 9410 200000000")}));
  s.h.program.rig.port = &rig;
  std::vector<std::string> reports;
  s.h.host.onPump = [&](const platform::Machine& m) {
    std::string row;
    for (int c = 0; c < 80; ++c) row += char(m.screen.at(24, c).ch);
    row = Trimmed(row);
    if (row.find("une") != std::string::npos && (reports.empty() || reports.back() != row))
      reports.push_back(row);
  };
  for (int i = 0; i < 3; ++i) s.h.host.text("T");
  s.h.host.key(kEnter, 13);
  EXPECT_EQ(browse::BrowseEntries(s.h.program, ops::TuneListEntry), 1);
  s.h.host.onPump = nullptr;
  EXPECT_EQ(rig.asked(), (std::vector<int64_t>{9410000}));
  EXPECT_EQ(reports,
            (std::vector<std::string>{"Not tuned to 0 kHz: no usable frequency", "Tuned 9410 kHz",
                                      "Not tuned to 200000000 kHz: no usable frequency"}));
}

TEST_F(Tuning, WithoutARigTIsAnOrdinaryKey) {
  s.h.program.rig.port = nullptr;
  bool reported = false;
  s.h.host.onPump = [&](const platform::Machine& m) {
    reported = reported || m.screen.at(24, 1).ch == 'T' || m.screen.at(24, 1).ch == 'N';
  };
  t();
  s.h.host.text("t");
  key(kEnter, 13);
  const int beeps = s.h.host.beeps();
  // The rig is there but not handed to the browser: T does nothing.
  EXPECT_EQ(browse::BrowseEntries(s.h.program), 3);
  s.h.host.onPump = nullptr;
  EXPECT_TRUE(rig.asked().empty());
  EXPECT_EQ(s.h.host.beeps(), beeps);
  EXPECT_FALSE(reported);
}

TEST_F(Tuning, TheTagScreenTunesItsLinesAndKeepsItsTags) {
  ops::SearchKey k = ops::EmptySearchKey();
  // Code 10 matches records 1 and 3, Beta and Alpha, so the list has two lines and opens on Alpha.
  k.key.day = 10;
  k.position = 1;
  k.length = 2;
  const ops::MatchList lines = ops::CollectMatches(s.h.program, k);
  ASSERT_EQ(lines.size(), 2u);
  std::vector<std::string> reports;
  s.h.host.onPump = [&](const platform::Machine& m) {
    std::string row;
    for (int c = 0; c < 80; ++c) row += char(m.screen.at(24, c).ch);
    if (row.find("Tuned") != std::string::npos) reports.push_back(Trimmed(row));
  };
  key(kSpace, ' ');
  t();  // Alpha, the last line
  key(kUp);
  t();  // Beta
  key(kEnter, 13);
  const ops::TagResult r = ops::ShowTagScreen(s.h.program, lines, ops::kEditTagPrompt);
  s.h.host.onPump = nullptr;
  EXPECT_EQ(rig.asked(), (std::vector<int64_t>{980000, 9410000}));
  // There is one tag for each line, 0 for untagged and -1 for tagged; only Alpha got a Space.
  EXPECT_EQ(r.tags, (std::vector<int16_t>{0, -1}));
  EXPECT_FALSE(r.escaped);
  EXPECT_EQ(reports, (std::vector<std::string>{"Tuned 980 kHz", "Tuned 9410 kHz"}));
  EXPECT_EQ(s.h.text(25), ops::kEditTagPrompt);  // put back at the Enter
}

TEST_F(Tuning, TrackModeGoesThroughTheSlotMarkingTheLineTuned) {
  s.h.host.setNow({2026, 12, 16, 9, 31, 0});  // Wednesday 14:31 UTC in EST
  struct Seen {
    std::string bottom;
    uint8_t betaAttr, alphaAttr;
  };
  std::vector<Seen> seen;
  s.h.host.onPump = [&](const platform::Machine& m) {
    if (m.screen.rows() != 50) return;
    std::string row;
    for (int c = 0; c < 80; ++c) row += char(m.screen.at(49, c).ch);
    // Track mode lists at the bottom of its 50 rows: the cells at 47 and 48 belong to the Beta and
    // Alpha lines, and row 49 carries the report. Gamma, at 1000, is not in slot 143.
    Seen now{Trimmed(row), m.screen.at(47, 0).attr, m.screen.at(48, 0).attr};
    if (seen.empty() || seen.back().bottom != now.bottom || seen.back().betaAttr != now.betaAttr ||
        seen.back().alphaAttr != now.alphaAttr)
      seen.push_back(now);
  };
  for (int i = 0; i < 5; ++i) t();
  s.h.host.text("x");
  key(kEsc, 27);
  ops::TrackMode(s.h.program);
  s.h.host.onPump = nullptr;
  EXPECT_EQ(rig.asked(), (std::vector<int64_t>{9410000, 980000, 6180000, 11780000, 9410000}));
  const uint8_t plain = 14, marked = uint8_t(s.h.program.ui.highlightColor & 0x7F);
  // If the two colours were equal, the checks on the marked line could not tell one line from the
  // other.
  ASSERT_NE(plain, marked);
  std::vector<std::string> tuned;
  for (const Seen& v : seen)
    if (v.bottom.rfind("Tuned", 0) == 0) {
      tuned.push_back(v.bottom);
      // The line being tuned is marked, the other one is not.
      const bool beta = v.bottom == "Tuned 9410 kHz";
      EXPECT_EQ(v.betaAttr, beta ? marked : plain) << v.bottom;
      EXPECT_EQ(v.alphaAttr, beta ? plain : marked) << v.bottom;
    }
  EXPECT_EQ(tuned, (std::vector<std::string>{"Tuned 9410 kHz", "Tuned 980 kHz", "Tuned 6180 kHz",
                                             "Tuned 11780 kHz", "Tuned 9410 kHz"}));
  // The x put the bottom row back; the mark stays until the next T.
  EXPECT_EQ(seen.back().bottom, "");
}

// A library that cannot be loaded stops nothing: the rig answers each
// request with the loader's reason.
TEST(HamlibRig, WithoutItsLibraryEachRequestSaysWhy) {
  platform::HamlibLibrary missing;
  ASSERT_FALSE(missing.load("libhamlib-missing.so.4"));
  // Only the prefix is compared, because the rest of the text is the loader's own reason.
  EXPECT_EQ(missing.error().rfind("rig control needs libhamlib4: libhamlib-missing.so.4: ", 0), 0u)
      << missing.error();
  // These are declared before the rig, so they outlive it and the callback that refers to them.
  std::mutex m;
  std::condition_variable cv;
  int wakes = 0;
  platform::HamlibRig rig(missing, platform::RigSettings{2, "127.0.0.1:4532"}, [&] {
    std::lock_guard<std::mutex> lock(m);
    ++wakes;
    cv.notify_all();
  });
  const uint64_t id = rig.tune(6180000);
  {
    std::unique_lock<std::mutex> lock(m);
    // The predicate also covers a wake that came before the wait began; 30 seconds is only the
    // upper limit.
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(30), [&] { return wakes > 0; }));
  }
  const std::optional<platform::RigResult> r = rig.takeResult();
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->id, id);
  EXPECT_FALSE(r->tuned);
  EXPECT_EQ(r->hz, 6180000);
  EXPECT_EQ(r->error, missing.error());
}
