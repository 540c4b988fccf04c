// A random walk through the whole program on the headless console: from
// the main menu, F1 to F7 in random order, each fed random keys, mouse
// reports and clock steps until it returns (Esc is fed once the random
// steps run out). After every operation ORLX.LOG and the store must agree
// record for record, and no saved screen area may be left behind; at the
// end F8 shuts the program down. Run under the sanitizers it also finds
// memory faults.
//
// ORLX_SOAK_SEED sets the seed (printed with every run), ORLX_SOAK_STEPS the
// number of random steps per walk.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/main_loop.h"
#include "log/log_file.h"
#include "log/log_record.h"
#include "log/record_store.h"
#include "support/headless.h"

using namespace platform::scan;
using testing_support::Headless;
using testing_support::ReadFile;
using testing_support::RecordBytes;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

constexpr uint16_t kPrimary = platform::kPrimaryButton, kSecondary = platform::kSecondaryButton,
                   kMiddle = platform::kMiddleButton;
// Pumps of nothing but Esc after which an operation counts as stuck.
constexpr int kDrainLimit = 20000;

long EnvNumber(const char* name, long fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::strtol(v, nullptr, 0) : fallback;
}

uint32_t SeedFromEnv() {
  return uint32_t(EnvNumber("ORLX_SOAK_SEED", long(std::random_device{}())));
}

const char* const kStations[] = {"London - BBC World",
                                 "Tirana - Radio Tirana",
                                 "Bucharest - Radio Romania",
                                 "Taipei - Radio Taiwan",
                                 "Miami - WRMI",
                                 "Wellington - RNZ Pacific",
                                 "Madrid - Radio Exterior",
                                 "Pyongyang - Voice of Korea"};
// What a listener might type into a search or a form.
const char* const kWords[] = {"London", "Radio", "R",   "Miami", "17",   "1800", "19",
                              "2",      "WRMI",  "bbc", " ",     "9410", "17 0", "Tir"};

class RandomWalk {
 public:
  RandomWalk(uint32_t seed, int emsPages, int records) : seed_(seed), rng_(seed), h_(emsPages) {
    p().log.logPath = dir_.file("ORLX.LOG");
    p().log.exportPath = dir_.file("ORLX.TXT");
    WriteFile(p().log.logPath, SampleLog(records));
    h_.host.onPump = [this](const platform::Machine&) {
      if (menuCheckDue_) expectMainMenuScreen();
      feedEsc();
    };
  }

  // Start-up, `steps` random steps over the operations, then F8.
  void run(long steps) {
    static const char* const kZones[] = {"", " est", " PST", " cst", " MST", " dst", " gmt"};
    app::StartUp(p(), kZones[pick(7)]);
    expectLogMatchesStore("start-up");
    const size_t windows = p().tk.savedWindows.size(), allocations = p().tk.emsHandles.size();
    while (steps_ < steps && !::testing::Test::HasFailure()) {
      const uint8_t menuKey = uint8_t(kF1 + pick(7));
      history_ += {'F', char('1' + menuKey - kF1), ' '};
      h_.machine.keyboard.clear();
      h_.host.key(menuKey, 0);
      const long pushed = pushRandomSteps(1 + int(pick(120)));
      const std::vector<std::string> before = LogRecords();
      turn();
      expectChangeFitsTheOperation(menuKey, before);
      steps_ += pushed - long(h_.host.stepsLeft());
      h_.host.clearScript();
      expectLogMatchesStore("the operation");
      if (menuKey == kF6) expectExportMatchesLog();
      EXPECT_EQ(p().tk.savedWindows.size(), windows) << context();
      EXPECT_EQ(p().tk.emsHandles.size(), allocations) << context();
      EXPECT_EQ(h_.machine.screen.rows(), 25) << context();
      EXPECT_FALSE(h_.machine.mouse.pointerVisible()) << context();
    }
    h_.machine.keyboard.clear();
    h_.host.key(kF8, 0);
    EXPECT_FALSE(app::MainMenuTurn(p())) << context();
    app::ShutDown(p());
  }

  long steps() const { return steps_; }

 private:
  screen::Program& p() { return h_.program; }
  uint32_t pick(uint32_t n) { return uint32_t(rng_() % n); }
  bool chance(int percent) { return int(pick(100)) < percent; }

  // For failure messages: the seed, the steps and the latest operations.
  std::string context() const {
    const size_t shown = 3 * 40;
    const std::string ops =
        history_.size() > shown ? "... " + history_.substr(history_.size() - shown) : history_;
    return "seed " + std::to_string(seed_) + " after " + std::to_string(steps_) +
           " steps; operations: " + ops;
  }

  // One main-menu turn; a stuck operation or a fatal exit fails the walk.
  void turn() {
    menuCheckDue_ = true;
    inOperation_ = true;
    released_ = false;
    drainPumps_ = 0;
    try {
      EXPECT_TRUE(app::MainMenuTurn(p())) << context();
    } catch (const platform::ProgramExit& e) {
      ADD_FAILURE() << "the program ended (" << e.code << ": " << e.message << "); " << context();
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what() << "; " << context();
    }
    inOperation_ = false;
  }

  // Once the random steps are used up, every look at the input brings Esc
  // (after letting go of the mouse) until the operation returns.
  void feedEsc() {
    if (!inOperation_ || !h_.host.scriptDone()) return;
    if (++drainPumps_ > kDrainLimit) throw std::runtime_error("the operation never returned");
    if (!released_) {
      h_.host.mouseAt(1 + int(pick(80)), 1 + int(pick(25)), 0);
      released_ = true;
    } else {
      h_.host.key(kEsc, 27);
    }
  }

  // The first look at the keys in a turn is the main menu's: its screen is
  // the same after every operation, but for the record count (row 4 from
  // column 34, 6 wide).
  void expectMainMenuScreen() {
    menuCheckDue_ = false;
    const platform::TextScreen& screen = h_.machine.screen;
    std::vector<platform::Cell> now;
    for (int r = 0; r < screen.rows(); ++r)
      for (int c = 0; c < screen.cols(); ++c) now.push_back(screen.at(r, c));
    std::string count = std::to_string(p().log.recordCount);
    count.resize(6, ' ');
    for (int c = 0; c < 6; ++c) {
      platform::Cell& cell = now[size_t(3 * 80 + 33 + c)];
      EXPECT_EQ(cell.ch, uint8_t(count[size_t(c)])) << "record count; " << context();
      cell.ch = ' ';
    }
    if (menuScreen_.empty()) {
      menuScreen_ = now;
      return;
    }
    for (size_t i = 0; i < now.size() && i < menuScreen_.size(); ++i) {
      if (now[i] == menuScreen_[i]) continue;
      ADD_FAILURE() << "main menu cell " << i / 80 + 1 << "," << i % 80 + 1 << " shows '"
                    << char(now[i].ch) << "' in " << int(now[i].attr) << ", was '"
                    << char(menuScreen_[i].ch) << "' in " << int(menuScreen_[i].attr) << "; "
                    << context();
      break;
    }
    EXPECT_EQ(now.size(), menuScreen_.size()) << context();
  }

  // The records of ORLX.LOG as the program reads them.
  std::vector<std::string> LogRecords() {
    const std::string file = ReadFile(p().log.logPath);
    std::vector<std::string> records;
    for (int32_t n = 1; n <= logbook::RecordCountForLength(int64_t(file.size())); ++n)
      records.push_back(RecordBytes(RecordOfFile(file, n)));
    return records;
  }

  // Track Mode and the export leave the log as it was, a sort reorders it,
  // edits keep its length, a deletion only makes it shorter.
  void expectChangeFitsTheOperation(uint8_t menuKey, std::vector<std::string> before) {
    std::vector<std::string> after = LogRecords();
    switch (menuKey) {
      case kF5:
      case kF6:
        EXPECT_TRUE(after == before) << "the log changed; " << context();
        break;
      case kF4:
        std::sort(before.begin(), before.end());
        std::sort(after.begin(), after.end());
        EXPECT_TRUE(after == before) << "the sort lost or changed records; " << context();
        break;
      case kF2:
      case kF3:
        EXPECT_EQ(after.size(), before.size()) << context();
        break;
      case kF7:
        EXPECT_LE(after.size(), before.size()) << context();
        break;
    }
  }

  // ORLX.TXT holds the one-line form of every record of the log, in order.
  void expectExportMatchesLog() {
    logbook::LogBook& lb = p().log;
    const std::string log = ReadFile(lb.logPath);
    std::string expected;
    for (int32_t n = 1; n <= lb.recordCount; ++n)
      expected += logbook::EntryLine(RecordOfFile(log, n), lb.dayNames) + "\r\n";
    EXPECT_EQ(ReadFile(lb.exportPath), expected) << context();
  }

  // Record n of the file bytes as a read gives it: missing bytes are blanks.
  static logbook::LogRecord RecordOfFile(const std::string& file, int32_t n) {
    logbook::LogRecord r;
    std::memset(&r, ' ', sizeof r);
    const size_t at = size_t(n - 1) * sizeof r;
    if (at < file.size()) std::memcpy(&r, file.data() + at, std::min(sizeof r, file.size() - at));
    return r;
  }

  // Element n of the store holds record n of ORLX.LOG (as far as the store
  // reaches) and recordCount is the file's count.
  void expectLogMatchesStore(const char* after) {
    logbook::LogBook& lb = p().log;
    const std::string file = ReadFile(lb.logPath);
    ASSERT_EQ(lb.recordCount, logbook::RecordCountForLength(int64_t(file.size())))
        << "after " << after << "; " << context();
    const int32_t held = std::min(lb.recordCount, lb.maxRecords);
    for (int32_t n = 1; n <= held; ++n) {
      logbook::LogRecord stored;
      logbook::FetchRecord(lb, n, stored);
      ASSERT_EQ(RecordBytes(stored), RecordBytes(RecordOfFile(file, n)))
          << "record " << n << " of " << lb.recordCount << " after " << after << "; " << context();
    }
  }

  // A log of broadcasts around the start time, some of them on the air; a
  // few records are damaged (any bytes at all), and the file may end inside
  // a record.
  std::string SampleLog(int records) {
    std::string bytes;
    for (int i = 0; i < records; ++i) {
      if (chance(3)) {
        for (int b = 0; b < logbook::kRecordSize; ++b) bytes += char(pick(256));
        continue;
      }
      logbook::LogRecord r = logbook::BlankRecord();
      r.day = int16_t(pick(11));
      char time[8];
      std::snprintf(time, sizeof time, "%02u%02u", 15 + pick(8), pick(60));
      logbook::SetField(r.time, chance(95) ? time : "");
      logbook::SetField(r.station, kStations[pick(8)]);
      logbook::SetField(r.frequencies, std::to_string(3000 + pick(20000)));
      bytes += RecordBytes(r);
    }
    if (chance(30)) bytes.resize(bytes.size() - pick(logbook::kRecordSize));
    return bytes;
  }

  long pushRandomSteps(int n) {
    const size_t before = h_.host.stepsLeft();
    for (int i = 0; i < n; ++i) {
      const int what = int(pick(100));
      if (what < 50) {
        pushKey();
      } else if (what < 57) {
        h_.host.text(kWords[pick(sizeof kWords / sizeof *kWords)]);
        if (chance(50)) h_.host.key(kEnter, 13);
      } else if (what < 65) {
        pushHabit();
      } else if (what < 88)
        pushMouse();
      else
        pushClock();
    }
    return long(h_.host.stepsLeft() - before);
  }

  void pushKey() {
    struct Weighted {
      int weight;
      uint8_t scan, ch, shift;
    };
    static const Weighted kKeys[] = {
        {10, kEnter, 13, 0},   {2, kEsc, 27, 0},     {8, kUp, 0, 0},        {8, kDown, 0, 0},
        {4, kLeft, 0, 0},      {4, kRight, 0, 0},    {2, kHome, 0, 0},      {2, kEnd, 0, 0},
        {3, kPgUp, 0, 0},      {3, kPgDn, 0, 0},     {2, kTab, 9, 0},       {1, kTab, 0, 2},
        {3, kBackspace, 8, 0}, {2, kDel, 0, 0},      {1, kIns, 0, 0},       {6, kSpace, ' ', 0},
        {5, kF1, 0, 0},        {1, kF2, 0, 0},       {1, kF4, 0, 0},        {1, kF7, 0, 0},
        {1, kF10, 0, 0},       {1, kCtrlLeft, 0, 4}, {1, kCtrlRight, 0, 4}, {1, kCtrlEnd, 0, 4},
        {1, 0x46, 0, 0},       {1, 0, 0, 0},         {1, 0x1C, 10, 4},      {1, kAlt1 + 4, 0, 8},
        {1, 0xE0, 13, 0},      {1, 0x50, 0xE0, 0},
    };
    static const int kTotal = [] {
      int t = 0;
      for (const Weighted& k : kKeys) t += k.weight;
      return t;
    }();
    if (chance(40)) {  // a character
      const uint8_t c = chance(95) ? uint8_t(0x20 + pick(0x5F)) : uint8_t(0x80 + pick(0x7F));
      h_.host.key(platform::ScanCodeForChar(c), c, 0);
      return;
    }
    int w = int(pick(uint32_t(kTotal)));
    for (const Weighted& k : kKeys) {
      if ((w -= k.weight) < 0) {
        h_.host.key(k.scan, k.ch, k.shift);
        return;
      }
    }
  }

  // Keys that go together on some screen: tagging lines and confirming,
  // picking the highlighted item, validating a form.
  void pushHabit() {
    switch (pick(5)) {
      case 0:
        h_.host.key(kSpace, ' ');
        h_.host.key(kDown, 0);
        h_.host.key(kSpace, ' ');
        h_.host.key(kEnter, 13);
        break;
      case 1:
        h_.host.key(kHome, 0);
        h_.host.key(kSpace, ' ');
        h_.host.key(kEnter, 13);
        break;
      case 2:
        h_.host.key(kEnter, 13);
        h_.host.key(kEnter, 13);
        break;
      case 3:
        h_.host.key(kF1, 0);
        break;
      default:
        h_.host.key(kDown, 0);
        h_.host.key(kEnter, 13);
        break;
    }
  }

  // Mostly where the boxes and lists are: the day chooser, the criteria
  // menu, the list lines, the scroll bar column.
  void mousePlace(int* col, int* row) {
    switch (pick(6)) {
      case 0:
        *col = 63 + int(pick(11)), *row = 6 + int(pick(10));
        break;
      case 1:
        *col = 56 + int(pick(19)), *row = 11 + int(pick(3));
        break;
      case 2:
        *col = 2 + int(pick(78)), *row = 2 + int(pick(22));
        break;
      case 3:
        *col = 80, *row = 1 + int(pick(24));
        break;
      default:
        *col = 1 + int(pick(80)), *row = 1 + int(pick(25));
        break;
    }
  }

  void pushMouse() {
    int col, row;
    mousePlace(&col, &row);
    // The secondary button leaves most boxes as Esc does: seldom.
    const uint16_t button = chance(90) ? kPrimary : chance(50) ? kSecondary : kMiddle;
    switch (pick(5)) {
      case 0:  // a click over two reads
        h_.host.mouseAt(col, row, button);
        h_.host.mouseAt(col, row, 0);
        break;
      case 1:  // a tap: press and release in one read
        h_.host.mouseTogether({{col, row, button}, {col, row, 0}});
        break;
      case 2: {  // a drag down or across a few cells
        h_.host.mouseAt(col, row, button);
        const int moves = 1 + int(pick(6));
        for (int i = 0; i < moves; ++i) {
          if (chance(70))
            row = std::clamp(row + int(pick(3)) - 1, 1, 25);
          else
            col = std::clamp(col + int(pick(5)) - 2, 1, 80);
          h_.host.mouseAt(col, row, button);
        }
        h_.host.mouseAt(col, row, 0);
        break;
      }
      case 3:  // held for a while
        h_.host.mouseAt(col, row, button);
        h_.host.wait(int(pick(400)));
        h_.host.mouseAt(col, row, 0);
        break;
      default:  // a move without a button
        h_.host.mouseAt(col, row, 0);
        break;
    }
  }

  // Short waits, and jumps of minutes that move Track Mode's time slot.
  void pushClock() {
    h_.host.wait(chance(75) ? 1 + int(pick(3000)) : 60'000 + int(pick(15 * 60'000)));
  }

  const uint32_t seed_;
  std::mt19937 rng_;
  TempDir dir_;
  Headless h_;
  long steps_ = 0;
  std::string history_;
  std::vector<platform::Cell> menuScreen_;
  bool menuCheckDue_ = false;
  bool inOperation_ = false;
  bool released_ = false;
  int drainPumps_ = 0;
};

void Walk(int emsPages, int records, long defaultSteps) {
  const uint32_t seed = SeedFromEnv();
  const long steps = EnvNumber("ORLX_SOAK_STEPS", defaultSteps);
  std::printf("[   SOAK   ] seed %u, %ld steps (ORLX_SOAK_SEED, ORLX_SOAK_STEPS)\n", seed, steps);
  ::testing::Test::RecordProperty("seed", std::to_string(seed));
  RandomWalk walk(seed, emsPages, records);
  walk.run(steps);
  std::printf("[   SOAK   ] %ld steps walked\n", walk.steps());
}

}  // namespace

TEST(Soak, RandomWalkOverEveryScreen) {
  Walk(2048, 40, 20000);
}

// Seven pages of expanded memory hold 1147 records: the last records of
// this log live in the file only.
TEST(Soak, RandomWalkWithALogPastTheStore) {
  Walk(7, 1150, 5000);
}
