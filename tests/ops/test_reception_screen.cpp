#include <gtest/gtest.h>

#include "browse/list_browser.h"
#include "entry/reception_form.h"
#include "log/reception_file.h"
#include "ops/reception_screen.h"
#include "ops/tag_screen.h"
#include "ops/track_mode.h"
#include "platform/rig.h"
#include "support/headless.h"

using namespace platform::scan;
using testing_support::MakeEntry;
using testing_support::ReadFile;
using testing_support::Started;
using testing_support::WriteFile;

namespace {

// The form's rows on a 25-row screen (0-based): field f on kFirstRow + f.
constexpr int kFirstRow = 7;

// Every cell of the screen.
std::vector<platform::Cell> Cells(const platform::Machine& m) {
  std::vector<platform::Cell> cells;
  for (int r = 0; r < m.screen.rows(); ++r)
    for (int c = 0; c < m.screen.cols(); ++c) cells.push_back(m.screen.at(r, c));
  return cells;
}

bool SameCells(const std::vector<platform::Cell>& a, const std::vector<platform::Cell>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].ch != b[i].ch || a[i].attr != b[i].attr) return false;
  return true;
}

logbook::Reception Heard(int day, int hour, const char* station) {
  logbook::Reception r;
  r.date = {2026, 12, day};
  r.hour = hour;
  r.khz = "9410";
  r.station = station;
  return r;
}

// A started program on two entries; EST, so the headless clock's 12:00 on
// 2026-12-20 is 17:00 UTC.
struct Receptions : ::testing::Test {
  Started s;
  platform::ScriptedRig rig;
  void SetUp() override {
    s.load(testing_support::LogOf({MakeEntry(10, "1430", "B - Radio Nacional", "9410 kHz"),
                                   MakeEntry(10, "1435", "Alpha Radio", "980 6180 11780")}));
    s.h.program.clock.timeZoneName = "EST";
  }
  const std::string& path() { return s.lb().receptionPath; }
  logbook::ReceptionFile file() { return logbook::ParseReceptionFile(ReadFile(path())); }
  void key(uint8_t scan, uint8_t ch = 0) { s.h.host.key(scan, ch); }
  void enter() { key(kEnter, 13); }
  void down(int n) {
    for (int i = 0; i < n; ++i) key(kDown);
  }
  // Empties the field the cursor is on and types text into it.
  void retype(const std::string& text) {
    key(kHome);
    key(kCtrlEnd);
    s.h.host.text(text);
  }
  void add(const logbook::Reception& r) {
    ASSERT_TRUE(logbook::AppendReception(s.h.disk, path(), r).ok());
  }
  // The list's lines (rows 2..), their trailing blanks cut, up to the first
  // blank one, each time they change.
  std::vector<std::vector<std::string>> listsShown;
  void watchList() {
    s.h.host.onPump = [this](const platform::Machine& m) {
      if (m.screen.at(0, 0).ch != 0xD6 || m.screen.at(24, 1).ch == 'D')
        return;  // no list, or Del's prompt
      std::vector<std::string> lines;
      for (int r = 1; r < 23; ++r) {
        std::string line;
        for (int c = 2; c < 78; ++c) line += char(m.screen.at(r, c).ch);
        line.erase(line.find_last_not_of(' ') + 1);
        if (line.empty()) break;
        lines.push_back(line);
      }
      if (listsShown.empty() || listsShown.back() != lines) listsShown.push_back(lines);
    };
  }
};

}  // namespace

TEST(ReceptionForm, FieldTable) {
  struct Case {
    int field;
    const char* text;
    bool good;
  } cases[] = {
      {entry::kWhenField, "2026-12-16 14:31:07", true},
      {entry::kWhenField, "2026-12-16 14:31", true},
      {entry::kWhenField, "2026-02-30 14:31:07", false},  // no such day
      {entry::kWhenField, "2026-12-16 24:00:00", false},
      {entry::kWhenField, "2026-12-16 14:60", false},
      {entry::kWhenField, "2026-12-16 14:3", false},
      {entry::kWhenField, "", false},
      {entry::kKhzField, "9580.5", true},
      {entry::kKhzField, " 9580 ", true},
      {entry::kKhzField, "9580.", false},
      {entry::kKhzField, "0", false},
      {entry::kKhzField, "9580 kHz", false},
      {entry::kModeField, "usb", true},
      {entry::kModeField, "", false},
      {entry::kModeField, "A M", false},
      {entry::kStationField, "B - Radio Nacional", true},
      {entry::kStationField, "   ", false},
      {entry::kSinpoField, "", true},
      {entry::kSinpoField, "45434", true},
      {entry::kSinpoField, "45634", false},
      {entry::kSinpoField, "4543", false},
      {entry::kSinpoField, "0543 4", false},
      {entry::kRemarksField, "anything at all", true},
      {entry::kQslSentField, "", true},
      {entry::kQslSentField, "y", true},
      {entry::kQslSentField, "N", true},
      {entry::kQslSentField, "2026-12-23", true},
      {entry::kQslReceivedField, "2026-13-01", false},
      {entry::kQslReceivedField, "yes", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(entry::FieldProblem(c.field, c.text).empty(), c.good)
        << "field " << c.field << " \"" << c.text << "\"";
}

TEST(ReceptionForm, TextsAndBackKeepEveryField) {
  logbook::Reception r = Heard(22, 21, "B - Radio Nacional");
  r.minute = 5;
  r.second = 9;
  r.mode = "USB";
  r.sinpo = "45434";
  r.language = "S";
  r.strength = -12;
  r.remarks = std::string(40, 'a') + "  ID at 2100";  // both rows of the remarks
  r.qslSent = logbook::CalendarDate{2026, 12, 23};
  const entry::ReceptionTexts t = entry::TextsOf(r);
  EXPECT_EQ(t[entry::kWhenField], "2026-12-22 21:05:09");
  EXPECT_EQ(t[entry::kMoreRemarksField], "  ID at 2100");
  EXPECT_EQ(entry::ReceptionOf(t, r, {2027, 1, 4}), r);
  entry::ReceptionTexts typed = t;
  typed[entry::kModeField] = "sam";
  typed[entry::kRemarksField] = "short";
  typed[entry::kMoreRemarksField] = "";
  typed[entry::kQslReceivedField] = "Y";
  const logbook::Reception made = entry::ReceptionOf(typed, r, {2027, 1, 4});
  EXPECT_EQ(made.mode, "SAM");
  EXPECT_EQ(made.remarks, "short");
  EXPECT_EQ(made.qslReceived, (logbook::CalendarDate{2027, 1, 4}));
  EXPECT_EQ(made.strength, -12);  // what the form does not show stays
}

// A bad value rings the bell where it was typed and goes no further: the
// next key still edits that field (the cursor stayed), and nothing is
// written, not even by an F1.
TEST_F(Receptions, ABadFieldBeepsKeepsTheCursorAndWritesNothing) {
  struct Case {
    int field;
    const char* bad;
    bool byF1;  // left with F1 rather than Enter
  } cases[] = {{entry::kWhenField, "2026-02-30 10:00:00", false},
               {entry::kWhenField, "2026-12-16 25:00", true},
               {entry::kKhzField, "95x0", false},
               {entry::kKhzField, "", true},
               {entry::kSinpoField, "45634", false},
               {entry::kSinpoField, "4543", true}};
  for (const Case& c : cases) {
    down(c.field);
    retype(c.bad);
    if (c.byF1)
      key(kF1);
    else
      enter();
    key(kHome);
    s.h.host.text("Z");  // typed after the bell: still in that field
    key(kEsc, 27);
    int cursorRow = -1;
    std::string rowAtEsc;
    s.h.host.onPump = [&](const platform::Machine& m) {
      if (!m.screen.cursorVisible()) return;
      cursorRow = m.screen.cursorRow();
      rowAtEsc.clear();
      for (int col = 27; col < 67; ++col) rowAtEsc += char(m.screen.at(cursorRow, col).ch);
    };
    const int beeps = s.h.host.beeps();
    ops::LogReception(s.h.program, 1, 24);
    s.h.host.onPump = nullptr;
    EXPECT_EQ(s.h.host.beeps(), beeps + 1) << c.bad;
    EXPECT_EQ(cursorRow, kFirstRow + c.field) << c.bad;
    EXPECT_NE(rowAtEsc.find('Z'), std::string::npos) << c.bad << ": " << rowAtEsc;
    EXPECT_TRUE(ReadFile(path()).empty()) << c.bad;
    EXPECT_TRUE(s.h.host.scriptDone());
  }
}

// With a rig that answers, kHz, mode and strength come from it; without
// one, the entry's first frequency and AM. Both are on the disk when the
// form closes, heard at the clock's UTC instant.
TEST_F(Receptions, HFillsTheFormFromTheRigOrTheEntry) {
  rig.setFrequency(6180500);
  rig.setMode("USB", -7);
  s.h.program.rig.port = &rig;
  down(entry::kSinpoField);
  s.h.host.text("45434");
  key(kF1);
  ops::LogReception(s.h.program, 2, 24);
  s.h.program.rig.port = nullptr;
  key(kF1);
  ops::LogReception(s.h.program, 1, 24);
  const logbook::ReceptionFile f = file();
  ASSERT_EQ(f.records.size(), 2u);
  const logbook::Reception& tuned = *f.records[0].reception;
  EXPECT_EQ(tuned.khz, "6180.5");
  EXPECT_EQ(tuned.mode, "USB");
  EXPECT_EQ(tuned.strength, -7);
  EXPECT_EQ(tuned.station, "Alpha Radio");
  EXPECT_EQ(tuned.sinpo, "45434");
  EXPECT_EQ(tuned.date, (logbook::CalendarDate{2026, 12, 20}));
  EXPECT_EQ(tuned.hour, 17);
  const logbook::Reception& plain = *f.records[1].reception;
  EXPECT_EQ(plain.khz, "9410");
  EXPECT_EQ(plain.mode, "AM");
  EXPECT_EQ(plain.station, "B - Radio Nacional");
  EXPECT_FALSE(plain.strength);
}

// The screen under the form comes back cell for cell, and so does F3's
// list, scrolled as it was, after H and after R: the Enter picks the line
// highlighted before.
TEST_F(Receptions, TheScreenAndTheListComeBackAfterHAndR) {
  s.load(testing_support::SampleLog(40));
  const std::vector<platform::Cell> menu = Cells(s.h.machine);
  key(kF1);
  ops::LogReception(s.h.program, 1, 24);
  EXPECT_TRUE(SameCells(Cells(s.h.machine), menu));
  ASSERT_EQ(file().records.size(), 1u);

  // F3's list ("Up/Down=One Rec" on its help row) as each key finds it, but
  // while the form edits a field: the same at the h, the R and the Enter.
  std::vector<std::vector<platform::Cell>> lists;
  s.h.host.onPump = [&](const platform::Machine& m) {
    if (!m.screen.cursorVisible() && m.screen.at(24, 0).ch == 'U' && m.screen.at(24, 12).ch == 'R')
      lists.push_back(Cells(m));
  };
  for (int i = 0; i < 25; ++i) key(kUp);  // line 15, the list scrolled by rows
  s.h.host.text("h");
  key(kEsc, 27);
  s.h.host.text("R");
  key(kEsc, 27);
  enter();
  EXPECT_EQ(browse::BrowseEntries(s.h.program, ops::ActOnEntryKey), 15);
  s.h.host.onPump = nullptr;
  ASSERT_GE(lists.size(), 3u);  // the last three: at the h, the R and the Enter
  const size_t h = lists.size() - 3;
  EXPECT_TRUE(SameCells(lists[h], lists[h + 1]));
  EXPECT_TRUE(SameCells(lists[h], lists[h + 2]));
  EXPECT_TRUE(s.h.host.scriptDone());
}

// Track Mode's 50 rows: the form sits in their last 25 and H takes the
// slot's first line when none is tuned; the screen comes back.
TEST_F(Receptions, TrackModeLogsTheFirstLineAndPutsItsScreenBack) {
  s.h.host.setNow({2026, 12, 16, 9, 31, 0});  // 14:31 UTC in EST
  std::vector<platform::Cell> before, after;
  bool formLow = false;
  s.h.host.onPump = [&](const platform::Machine& m) {
    if (m.screen.rows() != 50) return;
    if (m.screen.cursorVisible())
      formLow = formLow || m.screen.cursorRow() == 25 + kFirstRow;
    else if (before.empty())
      before = Cells(m);
    else
      after = Cells(m);
  };
  s.h.host.text("H");
  key(kF1);
  s.h.host.text("x");
  key(kEsc, 27);
  ops::TrackMode(s.h.program);
  s.h.host.onPump = nullptr;
  EXPECT_TRUE(formLow);
  EXPECT_TRUE(SameCells(before, after));
  ASSERT_EQ(file().records.size(), 1u);
  EXPECT_EQ(file().records[0].reception->station, "B - Radio Nacional");
}

// R: newest heard first, read anew at every opening (an addition from the
// shell shows the next time); Del asks, N keeps, Y deletes; a damaged
// record stays byte for byte; Enter edits the QSL state.
TEST_F(Receptions, TheListIsNewestFirstAndDelAsksFirst) {
  add(Heard(20, 10, "Middle"));
  add(Heard(22, 10, "Newest"));
  add(Heard(18, 10, "Oldest"));
  std::string bytes = ReadFile(path());
  const std::string damaged = std::string(189, 'x') + "\r\n";
  bytes.insert(2 * logbook::kReceptionRecordSize, damaged);  // before record 2
  WriteFile(path(), bytes);

  watchList();
  key(kEsc, 27);
  ops::ShowReceptions(s.h.program);
  add(Heard(21, 10, "From the shell"));
  key(kDel);
  s.h.host.text("n");
  key(kDel);
  s.h.host.text("Y");
  key(kEsc, 27);
  ops::ShowReceptions(s.h.program);
  s.h.host.onPump = nullptr;

  auto stations = [](const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& l : lines) {
      std::string station = l.substr(35, 30);
      out.push_back(station.erase(station.find_last_not_of(' ') + 1));
    }
    return out;
  };
  ASSERT_GE(listsShown.size(), 3u);
  EXPECT_EQ(stations(listsShown[0]), (std::vector<std::string>{"Newest", "Middle", "Oldest"}));
  EXPECT_EQ(stations(listsShown[1]),
            (std::vector<std::string>{"Newest", "From the shell", "Middle", "Oldest"}));
  EXPECT_EQ(stations(listsShown.back()),
            (std::vector<std::string>{"From the shell", "Middle", "Oldest"}));
  EXPECT_EQ(listsShown[0][0],
            "2026-12-22 10:00:00     9410 AM    Newest                               -");
  const logbook::ReceptionFile f = file();
  ASSERT_EQ(f.records.size(), 4u);
  EXPECT_EQ(f.records[1].bytes, damaged);
  EXPECT_EQ(f.records[0].reception->station, "Middle");
  EXPECT_EQ(f.records[2].reception->station, "Oldest");

  // Enter on the newest, down to QSL sent, Y for today: rewritten.
  enter();
  down(entry::kQslSentField);
  s.h.host.text("Y");
  key(kF1);
  key(kEsc, 27);
  ops::ShowReceptions(s.h.program);
  const logbook::ReceptionFile edited = file();
  EXPECT_EQ(edited.records[3].reception->qslSent, (logbook::CalendarDate{2026, 12, 20}));
  EXPECT_EQ(edited.records[1].bytes, damaged);
  EXPECT_TRUE(s.h.host.scriptDone());
}

// The tag screen of F2 and F7: H logs the highlighted line's entry, and
// the tags made before it are still there at the Enter.
TEST_F(Receptions, TheTagScreenLogsItsHighlightedLineAndKeepsItsTags) {
  ops::SearchKey k = ops::EmptySearchKey();
  k.key.day = 10;
  k.position = 1;
  k.length = 2;
  const ops::MatchList lines = ops::CollectMatches(s.h.program, k);
  ASSERT_EQ(lines.size(), 2u);
  key(kSpace, ' ');  // Alpha Radio, the last line, tagged
  key(kUp);
  s.h.host.text("h");  // Beta's reception
  key(kF1);
  enter();
  const ops::TagResult r = ops::ShowTagScreen(s.h.program, lines, ops::kEditTagPrompt);
  EXPECT_EQ(r.tags, (std::vector<int16_t>{0, -1}));
  EXPECT_FALSE(r.escaped);
  ASSERT_EQ(file().records.size(), 1u);
  EXPECT_EQ(file().records[0].reception->station, "B - Radio Nacional");
}

// A tuning's outcome that comes in while R's list is open is not drawn on
// the list's rows, nor the list's bottom row taken back by its keys: it
// shows on F3's help row once the list is closed.
TEST_F(Receptions, ATuningsOutcomeWaitsForTheListOfReceptions) {
  s.h.program.rig.port = &rig;
  rig.answer(platform::ScriptedRig::Answer::kHeld);
  add(Heard(18, 12, "Gamma"));
  std::vector<std::string> underList, afterList;
  bool listSeen = false;
  s.h.host.onPump = [&](const platform::Machine& m) {
    std::string screen;
    for (int r = 0; r < 24; ++r)
      for (int c = 0; c < 80; ++c) screen += char(m.screen.at(r, c).ch);
    std::string bottom;
    for (int c = 0; c < 80; ++c) bottom += char(m.screen.at(24, c).ch);
    bottom.erase(bottom.find_last_not_of(' ') + 1);
    if (screen.find("Gamma") != std::string::npos) {
      listSeen = true;
      if (rig.held() > 0) rig.answerHeld(platform::ScriptedRig::Answer::kTuned);
      underList.push_back(bottom);
    } else if (listSeen) {
      afterList.push_back(bottom);
    }
  };
  s.h.host.text("T");
  s.h.host.text("R");
  key(kDown);
  s.h.host.idle(1000);
  key(kUp);
  key(kEsc, 27);
  s.h.host.idle(1000);
  key(kEsc, 27);
  EXPECT_EQ(browse::BrowseEntries(s.h.program, ops::ActOnEntryKey), 0);
  s.h.host.onPump = nullptr;
  ASSERT_TRUE(listSeen);
  for (const std::string& row : underList) EXPECT_EQ(row.find("Tuned"), std::string::npos) << row;
  ASSERT_FALSE(afterList.empty());
  EXPECT_EQ(afterList.front().substr(0, 14), " Tuned 980 kHz") << afterList.front();
}
