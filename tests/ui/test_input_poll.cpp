/*
 * Checks how keyboard and mouse input reach the shared UiBlock, and how a position is matched
 * against a list of rectangles. Tests script events on the headless host, deliver them into the
 * machine, then poll and read the block. Keys and mouse share two fields: keyScan holds a scan
 * code or a column, keyChar a character or a row.
 */
#include <gtest/gtest.h>

#include "support/headless.h"
#include "ui/input_poll.h"

using testing_support::Headless;
using namespace platform::scan;

namespace {

struct Input : ::testing::Test {
  void SetUp() override { h.initToolkit(); }
  // Delivers all scripted steps so far into the machine.
  void deliver() {
    while (!h.host.scriptDone()) h.machine.present();
  }
  Headless h;
  // Bound to a block inside h, so h must stay declared before it.
  ui::UiBlock& b = h.ui();
  std::string key;
};

}  // namespace

TEST_F(Input, KeyWinsOverAHeldButton) {
  h.host.mouseAt(10, 5, platform::kPrimaryButton);
  h.host.key(kDown, 0);
  deliver();
  ui::PollInput(h.tk(), b, key);
  EXPECT_EQ(b.keyScan, kDown);
  EXPECT_EQ(b.keyChar, 0);
  EXPECT_EQ(b.leftButton, 0);
  // The explicit length 2 is needed because the text begins with a NUL, which would otherwise end
  // the literal.
  EXPECT_EQ(key, std::string("\0\x50", 2));
  ui::PollInput(h.tk(), b, key);  // now the mouse
  EXPECT_EQ(b.keyScan, 10);
  EXPECT_EQ(b.keyChar, 5);
  EXPECT_NE(b.leftButton, 0);
  EXPECT_TRUE(key.empty());
}

TEST_F(Input, KeyTranslations) {
  struct Case {
    platform::KeyEvent in;
    int16_t scan, ch;
    std::string text;
  } cases[] = {
      {{kAlt1 + 4, 0, platform::kAlt}, 6, 0, std::string("\0\x06", 2)},  // Alt+5
      {{0xE0, 13, 0}, 0x1C, 13, "\r"},                                   // keypad Enter
      {{kDown, 0xE0, 0}, kDown, 0, std::string("\0\x50", 2)},            // grey Down
      {{0, 0, 0}, 0x46, 0, std::string("\0\x46", 2)},                    // Ctrl+Break
      {{0x1E, 'a', 0}, 0x1E, 'a', "a"},
  };
  for (const Case& c : cases) {
    h.host.key(c.in);
    deliver();
    ui::PollInput(h.tk(), b, key);
    EXPECT_EQ(b.keyScan, c.scan);
    EXPECT_EQ(b.keyChar, c.ch);
    EXPECT_EQ(key, c.text);
  }
}

TEST_F(Input, HitTestStopsAtAnEmptyRectangle) {
  // Rectangles read top, bottom, left, right. Row 20, column 40 lies inside the third, yet the
  // result is 0 because the all-zero second one ends the search. Once that becomes {2, 3, 5, 6},
  // the search passes it and returns 3.
  std::vector<ui::HitRect> rects = {{1, 1, 1, 10}, {0, 0, 0, 0}, {1, 25, 1, 80}};
  b.keyChar = 20, b.keyScan = 40, b.auxA = 1, b.lastRect = 3;
  EXPECT_EQ(ui::HitTest(h.tk(), rects, b), 0);
  b.keyChar = 1, b.keyScan = 10;
  EXPECT_EQ(ui::HitTest(h.tk(), rects, b), 1);
  rects[1] = {2, 3, 5, 6};
  b.keyChar = 20, b.keyScan = 40;
  EXPECT_EQ(ui::HitTest(h.tk(), rects, b), 3);
  b.auxA = 0, b.lastRect = 99;  // limited to the list's bounds
  EXPECT_EQ(ui::HitTest(h.tk(), rects, b), 3);
}

TEST(InputWithoutMouse, NothingButTheKeyboard) {
  Headless h(2048, /*mouse=*/false);
  h.initToolkit();
  EXPECT_EQ(h.ui().mouseButtons, 0);
  ui::ShowPointer(h.tk());
  EXPECT_EQ(ui::PointerVisible(h.tk()), 0);
  // Without a mouse the result is -1, distinct from the 0 for no hit, even though the rectangle
  // covers the whole screen.
  EXPECT_EQ(ui::HitTest(h.tk(), {{1, 25, 1, 80}}, h.ui()), -1);
  EXPECT_EQ(ui::ReadMouse(h.tk(), h.ui()), 0);
  EXPECT_EQ(h.ui().keyScan, 1);
  EXPECT_EQ(h.ui().keyChar, 1);
}

TEST_F(Input, PointerAndLimits) {
  EXPECT_EQ(b.mouseButtons, 3);
  EXPECT_EQ(ui::PointerVisible(h.tk()), 0);
  ui::ShowPointer(h.tk());
  // Visible is reported as -1, not 1.
  EXPECT_EQ(ui::PointerVisible(h.tk()), -1);
  ui::HidePointer(h.tk());
  EXPECT_EQ(ui::PointerVisible(h.tk()), 0);
  h.host.mouseAt(200, 200, 0);  // off the screen: held at the limits
  deliver();
  ui::ReadMouse(h.tk(), b);
  EXPECT_EQ(b.keyScan, 80);
  EXPECT_EQ(b.keyChar, 25);
}
