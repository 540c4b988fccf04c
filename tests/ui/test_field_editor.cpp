#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "support/headless.h"
#include "ui/field_editor.h"

using platform::KeyEvent;
using testing_support::Headless;
using namespace platform::scan;

namespace {

constexpr uint8_t kFill = 176;
const KeyEvent kEnterKey{kEnter, 13, 0};

struct FieldEditor : ::testing::Test {
  void SetUp() override {
    h.initToolkit();
    h.host.setIdleLimit(1000);  // a script without its ending key fails fast
  }
  // The field of the tests: row 5 from column 10, in the calls' option words.
  void field(int length) {
    b.top = 5;
    b.left = 10;
    b.length = int16_t(length);
    b.textColor = 0x1E;
    b.auxA = b.auxB = b.auxC = 0;
    b.auxD = 1;
  }
  void keys(const std::vector<KeyEvent>& ks) {
    for (const KeyEvent& k : ks) h.host.key(k);
  }
  std::string edit(const std::string& text) { return ui::EditField(h.tk(), text, b); }
  Headless h;
  ui::UiBlock& b = h.ui();
};

}  // namespace

TEST_F(FieldEditor, TypingFillsTheFieldAndRefusesMoreThanItHolds) {
  field(30);
  std::string burst(300, 'x');  // a pasted burst, taken key by key
  h.host.text("abc" + burst);
  h.host.key(kEnterKey);
  std::string out = edit("");
  EXPECT_EQ(out, "abc" + std::string(27, 'x'));
  EXPECT_EQ(b.auxD, 31);  // just past the last position
  EXPECT_EQ(h.text(5, 10, 12), "abc");
  EXPECT_EQ(h.ch(5, 40), ' ');  // nothing written past the field
  EXPECT_EQ(h.attr(5, 10), 0x1E);
}

// The character pushed off a full field is gone: a Del after it brings
// the fill into the last position, not the lost character back.
TEST_F(FieldEditor, InsertIntoAFullFieldDropsTheLastCharacter) {
  field(4);
  h.machine.keyboard.setInsertLock(true);
  h.host.text("x");
  h.host.key(kEnterKey);
  EXPECT_EQ(edit("ABCD"), "xABC");
  EXPECT_EQ(h.text(5, 10, 13), "xABC");

  field(4);
  h.host.text("x");
  h.host.key(kDel, 0);
  h.host.key(kEnterKey);
  EXPECT_EQ(edit("ABCD"), "xBC");
  EXPECT_EQ(h.text(5, 10, 12), "xBC");
  EXPECT_EQ(h.ch(5, 13), kFill);
}

// One edit per row: starting text, field length, start position (auxD),
// Insert lock, the keys before Enter, the result and the cursor at Enter.
TEST_F(FieldEditor, EditingKeys) {
  const KeyEvent home{kHome, 0}, end{kEnd, 0}, left{kLeft, 0}, right{kRight, 0};
  const KeyEvent del{kDel, 0}, greyDel{kDel, 0xE0}, bs{kBackspace, 8}, tab{kTab, 9};
  const KeyEvent ctrlLeft{kCtrlLeft, 0, platform::kCtrl}, ctrlRight{kCtrlRight, 0xE0, 0};
  const KeyEvent ctrlEnd{kCtrlEnd, 0xE0, platform::kCtrl}, ins{kIns, 0};
  struct Case {
    const char* name;
    std::string text;
    int length, start;
    bool insert;
    std::vector<KeyEvent> keys;
    std::string result;
    int pos;
  } cases[] = {
      {"End then Backspace", "0930", 4, 1, false, {end, bs}, "093", 4},
      {"Home then Del", "AB", 4, 2, false, {home, del}, "B", 1},
      {"grey Del", "ABC", 3, 2, false, {greyDel}, "AC", 2},
      {"untouched", "AB  ", 6, 1, false, {}, "AB", 1},
      {"longer text is cut", "ABCDEFG", 5, 1, false, {}, "ABCDE", 1},
      {"Backspace at the start", "AB", 4, 1, false, {bs}, "AB", 1},
      {"Left stops at 1", "AB", 4, 1, false, {left, left}, "AB", 1},
      {"Right stops at the last position", "ABC", 3, 3, false, {right}, "ABC", 3},
      {"End on an empty field", "", 5, 3, false, {end}, "", 3},
      {"End on a full field", "ABCDE", 5, 1, false, {end}, "ABCDE", 6},
      {"Tab in overwrite goes to End", "ABC", 30, 1, false, {tab}, "ABC", 4},
      {"Tab in insert inserts blanks", "ABC", 30, 1, true, {tab}, "       ABC", 8},
      {"Tab to a stop inside the text", "ABCDEFGHIJK", 30, 2, false, {tab}, "ABCDEFGHIJK", 9},
      {"Tab past the text does nothing", "AB", 30, 5, false, {tab}, "AB", 5},
      {"Ctrl+Right to the next word", "HELLO WORLD", 30, 1, false, {ctrlRight}, "HELLO WORLD", 7},
      {"Ctrl+Left to the word before", "HELLO WORLD", 30, 9, false, {ctrlLeft}, "HELLO WORLD", 5},
      {"Ctrl+Right off the last word", "HELLO", 30, 1, false, {ctrlRight}, "HELLO", 6},
      {"Ctrl+Right on the fill", "AB", 30, 5, false, {ctrlRight}, "AB", 5},
      {"Ctrl+Left at the start", "AB", 30, 1, false, {ctrlLeft}, "AB", 1},
      {"Ctrl+Right past the field", "ABC", 3, 4, false, {ctrlRight}, "ABC", 4},
      {"Ctrl+End clears to the end", "ABCDE", 10, 3, false, {ctrlEnd}, "AB", 3},
      {"Ins switches to insert", "AC", 4, 2, false, {ins, {0x30, 'B'}}, "ABC", 3},
      {"Ctrl+letter is ignored", "AB", 4, 1, false, {{0x2D, 24, platform::kCtrl}}, "AB", 1},
      {"start on the first text", "  AB", 6, 0, false, {{0x2D, 'x'}}, "  xB", 4},
      {"start past the field is held at its end", "AB", 4, 99, false, {bs}, "AB", 4},
      {"a field of no positions", "AB", 0, 1, false, {{0x1E, 'a'}, del, end, tab}, "", 1},
      {"keypad digits with Num Lock",
       "",
       6,
       1,
       false,
       {{0x48, '8'}, {0x4E, '+'}, {0x4A, '-'}, {0x53, '.'}, {0x52, '0'}},
       "8+-.0",
       6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    field(c.length);
    b.auxD = int16_t(c.start);
    h.machine.keyboard.setInsertLock(c.insert);
    keys(c.keys);
    h.host.key(kEnterKey);
    EXPECT_EQ(edit(c.text), c.result);
    EXPECT_EQ(b.auxD, c.pos);
  }
}

TEST_F(FieldEditor, FieldOnScreenAfterChanges) {
  field(5);
  h.host.key(kHome, 0);
  h.host.key(kDel, 0);
  h.host.key(kEnterKey);
  EXPECT_EQ(edit("AB"), "B");
  EXPECT_EQ(h.text(5, 10, 14), std::string("B") + std::string(4, char(kFill)));

  // Moving right onto the fill turns that position into a blank.
  field(5);
  h.host.key(kRight, 0);
  h.host.key(kEnterKey);
  EXPECT_EQ(edit("A"), "A");
  EXPECT_EQ(h.text(5, 10, 12), std::string("A ") + char(kFill));

  // A field that runs past the last column continues on the next row, and
  // textColor 0 is written as it is.
  field(5);
  b.left = 78;
  b.textColor = 0;
  h.host.text("abcde");
  h.host.key(kEnterKey);
  EXPECT_EQ(edit(""), "abcde");
  EXPECT_EQ(h.text(5, 78, 80), "abc");
  EXPECT_EQ(h.text(6, 1, 2), "de");
  EXPECT_EQ(h.attr(6, 2), 0);
}

TEST_F(FieldEditor, EndingKeysAndWhatTheyLeave) {
  struct Case {
    const char* name;
    KeyEvent key;
    int16_t scan, ch, shift;
  } cases[] = {
      {"grey Up", {kUp, 0xE0, 0}, kUp, 0, 0},
      {"keypad Up without Num Lock", {kUp, 0, 0}, kUp, 0, 0},
      {"keypad Enter", {0xE0, 13, 0}, 0xE0, 13, 0},
      {"Esc", {kEsc, 27, 0}, kEsc, 27, 0},
      {"F1", {kF1, 0, 0}, kF1, 0, 0},
      {"Shift+Tab", {kTab, 0, platform::kLeftShift}, kTab, 0, 0x01},
      {"Ctrl+PgDn of the grey block", {0x76, 0xE0, platform::kCtrl}, 0x76, 0, 0x04},
      {"Alt+X", {0x2D, 0, platform::kAlt}, 0x2D, 0, 0x08},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    field(10);
    h.host.text("ab");
    h.host.key(c.key);
    EXPECT_EQ(edit("XYZ"), "abZ");  // the changes stay, whatever the key
    EXPECT_EQ(b.keyScan, c.scan);
    EXPECT_EQ(b.keyChar, c.ch);
    EXPECT_EQ(b.shiftState, c.shift);
    EXPECT_EQ(b.auxD, 3);
  }
}

TEST_F(FieldEditor, OptionWords) {
  // auxA: every extended key but Ins and Del ends the edit.
  field(10);
  b.auxA = 1;
  h.host.key(kDel, 0);
  h.host.key(kHome, 0);
  EXPECT_EQ(edit("ABC"), "BC");
  EXPECT_EQ(b.keyScan, kHome);

  // auxC: control characters are typed.
  field(10);
  b.auxC = 1;
  h.host.key(0x22, 7, platform::kCtrl);  // Ctrl+G
  h.host.key(kEnterKey);
  EXPECT_EQ(edit(""), "\x07");

  // A length above the limit is cut, with the error word set.
  field(2000);
  h.host.key(kEnterKey);
  EXPECT_EQ(edit(std::string(1500, 'q')), std::string(ui::kMaxFieldLength, 'q'));
  EXPECT_EQ(ui::LastError(h.tk()), -1);
  field(3);
  h.host.key(kEnterKey);
  edit("");
  EXPECT_EQ(ui::LastError(h.tk()), 0);
}

// The settings by name land in the option words: each changes what the same
// keys do, as its word does.
TEST_F(FieldEditor, NamedOptionsSetTheOptionWords) {
  const KeyEvent ctrlC{0x2E, 3, platform::kCtrl}, ctrlG{0x22, 7, platform::kCtrl};
  const KeyEvent x{0x2D, 'x', 0}, end{kEnd, 0, 0};
  struct Case {
    const char* name;
    ui::EditFieldOptions options;
    std::vector<KeyEvent> keys;
    std::string result;
    int16_t endScan;
  } cases[] = {
      {"none: End moves, Ctrl+C is ignored", {}, {ctrlC, end, x, kEnterKey}, "ABCx", kEnter},
      {"cursor keys end it", {.cursorKeysEnd = true}, {end}, "ABC", kEnd},
      {"Ctrl keys end it", {.ctrlKeysEnd = true}, {ctrlC}, "ABC", 0x2E},
      {"control characters typed", {.typesControlChars = true}, {ctrlG, kEnterKey}, "\aBC", kEnter},
      {"cursor starts at 3", {.startPosition = 3}, {x, kEnterKey}, "ABx", kEnter},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    field(10);
    b.auxA = b.auxB = b.auxC = 7;  // overwritten by the options
    keys(c.keys);
    EXPECT_EQ(ui::EditField(h.tk(), "ABC", b, c.options), c.result);
    EXPECT_EQ(b.keyScan, c.endScan);
  }
}

TEST_F(FieldEditor, CtrlCAndCtrlBreakAreRefusedUnlessCtrlEndsTheEdit) {
  const KeyEvent ctrlC{0x2E, 3, platform::kCtrl}, ctrlBreak{0, 0, platform::kCtrl};
  field(10);
  h.host.key(ctrlC);
  h.host.key(ctrlBreak);
  h.host.key(KeyEvent{0, 0, 0});  // Ctrl+Break without the Ctrl bit
  h.host.text("a");
  h.host.key(kEnterKey);
  EXPECT_EQ(edit(""), "a");
  EXPECT_EQ(b.keyChar, 13);

  field(10);
  b.auxB = 1;
  h.host.key(KeyEvent{0x2E, 3, platform::kCtrl | platform::kAlt});
  EXPECT_EQ(edit("AB"), "AB");
  EXPECT_EQ(b.keyScan, 0x2E);
  EXPECT_EQ(b.shiftState, platform::kCtrl);  // Alt is not recorded here
}

namespace {

// Notes the cursor and the break setting each time the editor waits.
struct WatchingHost : platform::HeadlessHost {
  struct Sample {
    bool visible;
    int row, col, shapeStart;
    bool breakIgnored;
  };
  void pump(platform::Machine& m, int timeoutMs) override {
    samples.push_back({m.screen.cursorVisible(), m.screen.cursorRow(), m.screen.cursorCol(),
                       m.screen.cursorStart(), breakIgnored()});
    HeadlessHost::pump(m, timeoutMs);
  }
  std::vector<Sample> samples;
};

}  // namespace

TEST(FieldEditorCursor, ShownAtTheCursorWithTheModesShapeAndBreakIgnored) {
  WatchingHost host;
  platform::Disk disk;
  platform::Machine m(host, disk, 64);
  ui::Toolkit tk(m);
  ui::UiBlock b;
  ui::InitToolkit(tk, b);
  b.top = 3, b.left = 79, b.length = 4, b.textColor = 0x1E;
  b.auxA = b.auxB = b.auxC = 0, b.auxD = 1;
  host.text("a");
  host.key(kIns, 0);
  host.text("b");
  host.key(kEnter, 13);
  ui::EditField(tk, "", b);
  ASSERT_EQ(host.samples.size(), 4u);  // one wait before each key
  const int overwrite = b.cursorStart, insert = b.insCursorStart;
  struct Expect {
    int row, col, shape;
  } expect[] = {{2, 78, overwrite}, {2, 79, overwrite}, {2, 79, insert}, {3, 0, insert}};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(host.samples[i].visible);
    EXPECT_TRUE(host.samples[i].breakIgnored);
    EXPECT_EQ(host.samples[i].row, expect[i].row);
    EXPECT_EQ(host.samples[i].col, expect[i].col);
    EXPECT_EQ(host.samples[i].shapeStart, expect[i].shape);
  }
  EXPECT_FALSE(m.screen.cursorVisible());
  EXPECT_FALSE(host.breakIgnored());

  // An exception passing through the editor puts the break setting back.
  host.setIdleLimit(10);
  EXPECT_THROW(ui::EditField(tk, "", b), std::runtime_error);
  EXPECT_FALSE(host.breakIgnored());
  EXPECT_FALSE(m.screen.cursorVisible());
}

TEST_F(FieldEditor, TypingAfterAQuietHourIsTakenAsTyped) {
  field(10);
  // A mouse button held down all the while does not wake the editor.
  h.host.mouseAt(40, 12, platform::kPrimaryButton);
  h.host.idle(60 * 60 * 1000);
  h.host.text("ab");
  h.host.idle(60 * 1000);
  h.host.key(kEnterKey);
  const uint64_t before = h.host.pumps();
  EXPECT_EQ(edit(""), "ab");
  EXPECT_LE(h.host.pumps() - before, uint64_t(61 * 60 * 1000 / platform::Machine::kRestMs + 4));
}

// A typed character the code page cannot hold reaches the field as the
// refused-character key: the error beep, nothing typed, and the edit goes
// on, also where cursor keys or Ctrl keys end it.
TEST_F(FieldEditor, ARefusedCharacterBeepsAndIsNotTyped) {
  for (const int16_t endsBy : {0, 1}) {
    SCOPED_TRACE(endsBy);
    field(10);
    b.auxA = b.auxB = endsBy;
    const int before = h.host.beeps();
    h.host.text("a");
    h.host.key(platform::kRefusedCharKey);
    h.host.text("b");
    h.host.key(kEnterKey);
    EXPECT_EQ(edit(""), "ab");
    EXPECT_EQ(b.keyChar, 13);  // ended by the Enter
    EXPECT_EQ(h.host.beeps(), before + 1);
  }
}
