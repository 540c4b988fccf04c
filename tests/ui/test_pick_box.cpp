#include <gtest/gtest.h>

#include <array>
#include <cstdio>

#include "support/headless.h"
#include "ui/pick_box.h"

using testing_support::Headless;
using namespace platform::scan;

namespace {

constexpr uint16_t kPress = platform::kPrimaryButton;
constexpr uint8_t kUpArrow = 24, kSingleVertical = 0xB3;
const std::vector<std::string> kEnterEsc = {"\r", "\x1b"};
const std::vector<std::string> kDays = {"Sunday", "Monday",   "Tuesday",  "Wednesday", "Thursday",
                                        "Friday", "Saturday", "Weekdays", "Weekends",  "Daily"};

struct PickBox : ::testing::Test {
  void SetUp() override {
    h.initToolkit();
    h.host.setIdleLimit(1000);
    for (int r = 0; r < 25; ++r)  // a background to find again after the box
      for (int c = 0; c < 80; ++c) h.machine.screen.set(r, c, {'.', 0x07});
  }
  void box(int top, int bottom, int left, int right, int choice = 1) {
    b.top = int16_t(top), b.bottom = int16_t(bottom), b.left = int16_t(left);
    b.right = int16_t(right), b.choice = int16_t(choice);
  }
  // A mouse report; each PollInput takes one step of the script.
  void mouse(int col, int row, uint16_t buttons) { h.host.mouseAt(col, row, buttons); }
  void enter() { h.host.key(kEnter, 13); }
  void pick(const std::vector<std::string>& items, std::vector<int16_t>* tags = nullptr) {
    ui::PickBox(h.tk(), b, items, tags, kEnterEsc);
  }
  // Items 1..n, each `width` characters: "Item 001" padded with blanks.
  static std::vector<std::string> numbered(int n, int width) {
    std::vector<std::string> items;
    for (int i = 1; i <= n; ++i) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "Item %03d", i);
      items.push_back(std::string(buf) + std::string(size_t(width - 8), ' '));
    }
    return items;
  }
  Headless h;
  ui::UiBlock& b = h.ui();
};

}  // namespace

TEST_F(PickBox, ChecksumIsTheCrcOfTheList) {
  // The first item's CRC (0x31C3 for the check text) comes byte-swapped.
  EXPECT_EQ(ui::ListChecksum({"123456789"}), int16_t(0xC331));
  EXPECT_EQ(ui::ListChecksum({}), 0);
  EXPECT_EQ(ui::ListChecksum({"AB", "CD", "", "EF"}), ui::ListChecksum({"AB", "CD"}));
  EXPECT_NE(ui::ListChecksum({"AB", "CD"}), ui::ListChecksum({"AB", "CE"}));
  EXPECT_NE(ui::ListChecksum({"AB", "CD"}), ui::ListChecksum({"CD", "AB"}));
}

TEST_F(PickBox, EmptyListShowsNoneAndTheScreenComesBack) {
  for (const std::vector<std::string>& items :
       {std::vector<std::string>{}, std::vector<std::string>{"", "later"}}) {
    box(5, 8, 10, 30);
    b.keepOnScreen = 1;
    enter();
    const std::vector<std::string> before = items;
    pick(items);
    EXPECT_EQ(b.choice, 1);
    EXPECT_EQ(items, before);
    EXPECT_EQ(h.text(6, 12, 28), " None            ");  // one full-width cell
    EXPECT_EQ(h.attr(6, 12), b.highlightColor);
  }

  // Without keepOnScreen the box restores what it covered, shadow included.
  const std::string row7 = h.text(7, 1, 80), row9 = h.text(9, 1, 80);
  b.keepOnScreen = 0;
  box(5, 8, 10, 30);
  h.host.key(kEsc, 27);
  pick({"One", "Two"});
  EXPECT_EQ(b.keyScan, kEsc);
  EXPECT_EQ(h.text(7, 1, 80), row7);
  EXPECT_EQ(h.text(9, 1, 80), row9);
  EXPECT_EQ(b.auxLongA, ui::kNoListMark);
}

TEST_F(PickBox, ChoiceOutsideTheListStartsAtAnEnd) {
  const struct {
    int choice, highlighted;
  } cases[] = {{0, 1}, {-3, 1}, {1, 1}, {2, 2}, {3, 3}, {99, 3}};
  for (const auto& c : cases) {
    box(5, 10, 10, 30, c.choice);
    enter();
    pick({"One", "Two", "Three"});
    EXPECT_EQ(b.choice, c.highlighted) << c.choice;
  }
}

TEST_F(PickBox, DayNamesFitOneColumnWithoutABar) {
  box(1, 12, 1, 13, 4);
  b.keepOnScreen = 1;
  enter();
  pick(kDays);
  EXPECT_EQ(h.text(2, 3, 11), "Sunday   ");
  EXPECT_EQ(h.text(5, 3, 11), "Wednesday");
  EXPECT_EQ(h.attr(5, 3), b.highlightColor);
  EXPECT_EQ(h.text(11, 3, 11), "Daily    ");
  for (int r = 2; r <= 11; ++r) EXPECT_EQ(h.ch(r, 13), kSingleVertical) << r;
  EXPECT_EQ(b.choice, 4);
  EXPECT_EQ(b.keyScan, kEnter);
  EXPECT_EQ(b.keyChar, 13);
}

TEST_F(PickBox, PageDownThroughFiveHundredItems) {
  box(1, 24, 1, 80);
  b.keepOnScreen = 1;
  h.host.key(kPgDn, 0);
  enter();
  pick(numbered(500, 60));
  EXPECT_EQ(b.choice, 22);
  EXPECT_EQ(h.ch(2, 80), kUpArrow);  // the bar on the right frame column
  EXPECT_EQ(h.text(23, 3, 10), "Item 022");

  h.host.key(kPgDn, 0);
  enter();
  pick(numbered(500, 60));  // the same list: the kept box goes on from item 22
  EXPECT_EQ(b.choice, 44);
  EXPECT_EQ(h.text(2, 3, 10), "Item 023");
  EXPECT_EQ(h.text(23, 3, 10), "Item 044");
  EXPECT_EQ(h.attr(23, 3), b.highlightColor);
  EXPECT_EQ(h.ch(4, 80), 178);  // thumb: 44 / 25 rounds to track cell 2
}

TEST_F(PickBox, NavigationKeys) {
  // 30 items of 3 characters in a box of 5 rows: 5 columns of 5, 25 cells,
  // so the list scrolls by a column and the bar is on the bottom row.
  std::vector<std::string> items;
  for (int i = 1; i <= 30; ++i) items.push_back(std::to_string(100 + i));
  struct Case {
    const char* name;
    int wrap, start;
    std::vector<uint8_t> keys;
    int choice;
  } cases[] = {
      {"Down at the end", 0, 30, {kDown}, 30},
      {"Down wraps", 1, 30, {kDown}, 1},
      {"Up wraps", 1, 1, {kUp}, 30},
      {"Up at the start", 0, 1, {kUp}, 1},
      {"Right a column", 0, 2, {kRight}, 7},
      {"Right held at the end", 0, 28, {kRight}, 30},
      {"Right wraps from the last", 1, 30, {kRight}, 1},
      {"Left held at 1", 0, 3, {kLeft}, 1},
      {"Left wraps from the first", 1, 1, {kLeft}, 30},
      {"End and Home", 0, 12, {kEnd, kHome}, 1},
      {"PgUp to the first shown", 0, 12, {kPgUp}, 1},
      {"PgDn to the last shown, then on", 0, 1, {kPgDn, kPgDn}, 30},
      {"PgUp back from the end", 0, 30, {kPgUp, kPgUp}, 1},
      {"F9 refused", 0, 5, {kF9}, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    box(1, 7, 1, 20, c.start);
    b.wrapAround = int16_t(c.wrap);
    for (uint8_t k : c.keys) h.host.key(k, 0);
    enter();
    pick(items);
    EXPECT_EQ(b.choice, c.choice);
  }
}

TEST_F(PickBox, ScrollingShowsWholeColumnsAndBlanksAShortLastPage) {
  std::vector<std::string> items;
  for (int i = 1; i <= 30; ++i) items.push_back(std::to_string(100 + i));
  box(1, 7, 1, 20, 1);
  b.keepOnScreen = 1;
  h.host.key(kEnd, 0);
  enter();
  pick(items);
  EXPECT_EQ(h.text(2, 3, 5), "106");  // first shown moved on by one column
  EXPECT_EQ(h.text(6, 15, 17), "130");
  EXPECT_EQ(h.attr(6, 15), b.highlightColor);

  // One column of 22 rows: End shows the short last page, and the cells
  // that showed items 9-22 are blanked.
  box(1, 24, 1, 80, 1);
  h.host.key(kEnd, 0);
  enter();
  pick(numbered(30, 60));
  EXPECT_EQ(b.choice, 30);
  EXPECT_EQ(h.text(2, 3, 10), "Item 023");
  EXPECT_EQ(h.text(9, 3, 10), "Item 030");
  EXPECT_EQ(h.text(10, 3, 79), std::string(77, ' '));
  EXPECT_EQ(h.text(23, 3, 79), std::string(77, ' '));
}

TEST_F(PickBox, SpaceTagsAndColoursShowIt) {
  std::vector<int16_t> tags(10, 0);
  box(1, 12, 1, 13, 1);
  b.keepOnScreen = 1;
  h.host.key(kSpace, ' ');
  enter();
  pick(kDays, &tags);
  EXPECT_EQ(tags[0], -1);
  EXPECT_EQ(h.attr(2, 3), b.highlightColor | 0x80);  // highlighted and tagged: blinks

  h.host.key(kDown, 0);
  h.host.key(kSpace, ' ');
  h.host.key(kSpace, ' ');
  enter();
  pick(kDays, &tags);
  EXPECT_EQ(b.choice, 2);
  EXPECT_EQ(tags[0], -1);
  EXPECT_EQ(tags[1], 0);
  EXPECT_EQ(h.attr(2, 3), b.tagColor);
  EXPECT_EQ(h.attr(3, 3), b.highlightColor);

  // Without tagging (tags not as long as the list) space does nothing.
  std::vector<int16_t> short_tags(3, 0);
  h.host.key(kSpace, ' ');
  enter();
  pick(kDays, &short_tags);
  EXPECT_EQ(short_tags, std::vector<int16_t>(3, 0));
}

TEST_F(PickBox, DraggingTagsEachItemOnceAndTheReleaseDoesNotEnd) {
  std::vector<int16_t> tags(10, 0);
  box(1, 12, 1, 13, 1);
  mouse(5, 3, kPress);  // item 2
  mouse(5, 3, kPress);  // held on it: no second toggle
  mouse(5, 4, kPress);
  mouse(6, 5, kPress);
  mouse(6, 6, kPress);  // item 5
  mouse(6, 6, 0);
  enter();
  pick(kDays, &tags);
  EXPECT_EQ(tags, (std::vector<int16_t>{0, -1, -1, -1, -1, 0, 0, 0, 0, 0}));
  EXPECT_EQ(b.choice, 5);
  EXPECT_EQ(b.keyScan, kEnter);
}

TEST_F(PickBox, MousePickRightClickAndClicksOutside) {
  box(1, 12, 1, 13, 1);
  mouse(5, 4, kPress);  // item 3
  mouse(5, 5, kPress);
  mouse(5, 5, 0);
  pick(kDays);
  EXPECT_EQ(b.choice, 4);
  EXPECT_EQ(b.keyScan, 0);
  EXPECT_EQ(b.keyChar, 0);

  // A key typed while the button is held is a key, not the release.
  box(1, 12, 1, 13, 1);
  mouse(5, 4, kPress);
  h.host.key(kDown, 0);
  mouse(5, 4, 0);
  pick(kDays);
  EXPECT_EQ(b.choice, 4);
  EXPECT_EQ(b.keyScan, 0);

  box(1, 12, 1, 13, 6);
  mouse(40, 20, platform::kSecondaryButton);
  mouse(40, 20, 0);  // released again by the time the next box looks
  pick(kDays);
  EXPECT_EQ(b.choice, 6);
  EXPECT_EQ(b.keyScan, kEsc);
  EXPECT_EQ(b.keyChar, 27);

  box(1, 12, 1, 13, 2);
  b.closeOnOutside = 1;
  mouse(1, 1, kPress);  // the frame is inside the box
  mouse(1, 1, 0);
  mouse(40, 20, kPress);
  pick(kDays);
  EXPECT_EQ(b.choice, 2);
  EXPECT_EQ(b.keyScan, 40);
  EXPECT_EQ(b.keyChar, 20);
  EXPECT_NE(b.leftButton, 0);
}

// A laggy link, tmux or a touchpad tap can bring a press and its release in
// one read: the box still sees the button down once.
TEST_F(PickBox, PressAndReleaseInOnePumpStillPick) {
  box(1, 12, 1, 13, 1);
  h.host.mouseTogether({{5, 5, kPress}, {5, 5, 0}});  // item 4
  pick(kDays);
  EXPECT_EQ(b.choice, 4);
  EXPECT_EQ(b.keyScan, 0);

  // Let go elsewhere: the click counts where it went down.
  box(1, 12, 1, 13, 1);
  h.host.mouseTogether({{5, 3, kPress}, {5, 7, kPress}, {5, 7, 0}});
  pick(kDays);
  EXPECT_EQ(b.choice, 2);

  // Still held after the read: the pointer is where the drag took it.
  std::vector<int16_t> tags(10, 0);
  box(1, 12, 1, 13, 1);
  h.host.mouseTogether({{5, 3, kPress}, {5, 6, kPress}});
  mouse(5, 6, 0);
  enter();
  pick(kDays, &tags);
  EXPECT_EQ(tags, (std::vector<int16_t>{0, 0, 0, 0, -1, 0, 0, 0, 0, 0}));

  // A click made before the box opened is no pick in it.
  h.host.mouseTogether({{5, 5, kPress}, {5, 5, 0}});
  h.machine.present();
  box(1, 12, 1, 13, 1);
  enter();
  pick(kDays);
  EXPECT_EQ(b.choice, 1);
  EXPECT_EQ(b.keyScan, kEnter);
}

TEST_F(PickBox, UnnamedInputChangesNothing) {
  // 25 items in one column of 10 rows: the last page shows items 21-25 and
  // five empty cells (rows 7-11).
  box(1, 12, 1, 70, 25);
  b.closeOnOutside = 0;
  h.host.text("x7");
  h.host.key(0x46, 0);    // Ctrl+Break as the keyboard reports it
  mouse(75, 20, kPress);  // outside, without closeOnOutside
  mouse(75, 20, 0);
  mouse(10, 9, kPress);  // an empty cell
  mouse(10, 9, 0);
  mouse(3, 2, platform::kMiddleButton);
  mouse(3, 2, 0);
  enter();
  pick(numbered(25, 60));
  EXPECT_EQ(b.choice, 25);
  EXPECT_EQ(b.keyScan, kEnter);
  EXPECT_TRUE(h.host.scriptDone());
}

TEST_F(PickBox, ClickInTheBarTrackMovesAndScrollsRowByRow) {
  box(1, 24, 1, 80);
  b.keepOnScreen = 1;
  mouse(80, 12, kPress);  // track cell 10 of the bar
  h.host.wait(1);         // the bar sees the button down
  h.host.mouseAt(80, 12, 0);
  enter();
  pick(numbered(500, 60));
  EXPECT_EQ(b.choice, 250);
  // The mouse was in column 80, which scrolls like Down: one row at a time,
  // so item 250 ends up on the last row.
  EXPECT_EQ(h.text(2, 3, 10), "Item 229");
  EXPECT_EQ(h.text(23, 3, 10), "Item 250");
  EXPECT_EQ(h.ch(12, 80), 178);
}

TEST_F(PickBox, KeptBoxIsReusedForTheSameListOnly) {
  box(1, 12, 1, 13, 1);
  b.keepOnScreen = 1;
  h.host.key(kDown, 0);
  h.host.key(kDown, 0);
  enter();
  pick(kDays);
  EXPECT_EQ(b.choice, 3);
  EXPECT_EQ(b.auxLongA, ui::ListChecksum(kDays));

  b.choice = 1;  // not read: the box comes back where it ended
  enter();
  pick(kDays);
  EXPECT_EQ(b.choice, 3);

  std::vector<std::string> changed = kDays;
  changed[9] = "Never";
  b.choice = 1;
  enter();
  pick(changed);
  EXPECT_EQ(b.choice, 1);
  EXPECT_EQ(h.text(11, 3, 11), "Never    ");

  // A mark that no checksum takes, or a block that says 0 for the empty
  // list the state was never laid out for, lays out again.
  b.auxLongA = ui::kNoListMark;
  b.choice = 2;
  enter();
  pick(changed);
  EXPECT_EQ(b.choice, 2);
  b.auxLongA = 0;
  enter();
  pick({});
  EXPECT_EQ(h.text(2, 3, 11), " None    ");
}

TEST_F(PickBox, BoxThatCannotBeShownReturnsAtOnce) {
  const std::string row25 = h.text(25);
  for (auto rect : {std::array<int, 4>{20, 26, 10, 30},    // not on the screen
                    std::array<int, 4>{5, 6, 10, 30},      // no row for a cell
                    std::array<int, 4>{5, 10, 10, 13}}) {  // no column for a cell
    box(rect[0], rect[1], rect[2], rect[3], 7);
    const ui::UiBlock before = b;
    enter();
    pick(kDays);
    EXPECT_EQ(b.choice, 7);
    EXPECT_EQ(b.keyScan, before.keyScan);
    EXPECT_EQ(b.auxLongA, before.auxLongA);
    EXPECT_FALSE(h.host.scriptDone());  // the key was not read
    while (!h.host.scriptDone()) h.machine.present();
    h.machine.keyboard.clear();
  }
  EXPECT_EQ(h.text(25), row25);
  EXPECT_EQ(h.text(20, 10, 30), std::string(21, '.'));
}

TEST_F(PickBox, QuietTimeChangesNothingAndAHeldArrowKeepsStepping) {
  // A quiet minute, then a key and a click: both are answered.
  box(1, 12, 1, 13, 1);
  h.host.idle(60 * 1000);
  h.host.key(kDown, 0);
  h.host.idle(60 * 1000);
  mouse(3, 5, kPress);  // item 4, held down for a minute
  h.host.idle(60 * 1000);
  mouse(3, 5, 0);
  const uint64_t before = h.host.pumps();
  pick(kDays);
  EXPECT_EQ(b.choice, 4);
  EXPECT_LE(h.host.pumps() - before, 12u);

  // Held without moving, the bar's down arrow steps on by itself, about
  // once a tick, for as long as the button stays down.
  box(1, 24, 1, 80);
  mouse(80, 23, kPress);
  h.host.idle(1000);
  mouse(80, 23, 0);
  enter();
  pick(numbered(500, 60));
  EXPECT_GE(b.choice, 1 + 1000 / 200);
  EXPECT_LE(b.choice, 1 + 1000 / 55);
}

// The wheel moves the highlight three items a notch, scrolling the list a
// row at a time as Up and Down do, and stops at either end without a
// wrap or a beep, also with wrapAround on. A wheel turned before the box
// opened moves nothing; a notch with no key ends nothing, and the box ends
// on its keys as before.
TEST_F(PickBox, WheelMovesTheHighlightThreeItemsANotch) {
  struct Case {
    int choice;
    std::vector<int> notches;  // each its own report
    int highlighted;           // at the end
    int firstShown;            // item on the box's first row at the end
  } cases[] = {
      {1, {1}, 4, 1},   {1, {1, 1}, 7, 1},    {7, {1}, 10, 3},
      {10, {1}, 13, 9}, {20, {1, 1}, 20, 17}, {20, {-1}, 17, 17},
      {5, {-2}, 1, 1},  {2, {-1}, 1, 1},      {1, {-1, 3}, 10, 3},
  };
  for (const Case& c : cases) {
    box(2, 11, 10, 30, c.choice);  // eight rows of the 20 items
    b.wrapAround = 1;
    b.keepOnScreen = 0;
    b.auxLongA = ui::kNoListMark;
    h.machine.mouse.turnWheel(5);  // before the box: forgotten
    for (int n : c.notches) h.host.wheel(n);
    enter();
    const int beeps = h.host.beeps();
    pick(numbered(20, 12));
    EXPECT_EQ(b.choice, c.highlighted) << c.choice;
    EXPECT_EQ(b.keyChar, 13) << c.choice;
    EXPECT_EQ(h.host.beeps(), beeps) << c.choice;
    EXPECT_EQ(h.tk().pickBox.firstShown, c.firstShown) << c.choice;
  }
}
