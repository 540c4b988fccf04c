#include <gtest/gtest.h>

#include "support/headless.h"
#include "ui/scroll_bar.h"

using testing_support::Headless;

namespace {

constexpr uint8_t kTrack = 176, kThumb = 178, kUpArrow = 24, kDownArrow = 25;
constexpr uint8_t kLeftArrow = 27, kRightArrow = 26;
constexpr uint16_t kDown = platform::kPrimaryButton;

struct ScrollBar : ::testing::Test {
  void SetUp() override {
    h.initToolkit();
    h.host.setIdleLimit(1000);
  }
  // A full-height box whose right column holds a bar of 22 cells: arrows in
  // rows 2 and 23, track rows 3-22.
  void verticalBox() { box(1, 24, 1, 80); }
  // A box whose top row holds a bar of 22 cells: arrows in columns 2 and 23,
  // track columns 3-22 (track cell c in column c + 2).
  void horizontalBox() { box(5, 10, 1, 24); }
  void box(int top, int bottom, int left, int right) {
    b.top = int16_t(top), b.bottom = int16_t(bottom), b.left = int16_t(left);
    b.right = int16_t(right);
  }
  int thumbColumn(int row, int from, int to) {
    int found = 0;
    for (int c = from; c <= to; ++c)
      if (h.ch(row, c) == kThumb) found = found ? -1 : c;
    return found;
  }
  int thumbRow(int col, int from, int to) {
    int found = 0;
    for (int r = from; r <= to; ++r)
      if (h.ch(r, col) == kThumb) found = found ? -1 : r;
    return found;
  }
  Headless h;
  ui::UiBlock& b = h.ui();
};

}  // namespace

TEST_F(ScrollBar, VerticalBarGeometryAndThumbAtBothEnds) {
  verticalBox();
  int pos = -1;
  ui::ScrollBar(h.tk(), b, ui::kBarRightColumn, 500, pos);
  EXPECT_EQ(h.ch(1, 80), ' ');  // the corner stays
  EXPECT_EQ(h.ch(2, 80), kUpArrow);
  EXPECT_EQ(h.ch(23, 80), kDownArrow);
  EXPECT_EQ(h.attr(2, 80), b.highlightColor);
  EXPECT_EQ(h.ch(4, 80), kTrack);
  EXPECT_EQ(h.attr(4, 80), b.highlightColor);
  EXPECT_EQ(thumbRow(80, 1, 25), 3);
  EXPECT_EQ(h.attr(3, 80), b.tagColor);
  EXPECT_EQ(h.ch(24, 80), ' ');

  // Drawn again with another position: the thumb moves, the old cell is
  // track again.
  pos = -500;
  ui::ScrollBar(h.tk(), b, ui::kBarRightColumn, 500, pos);
  EXPECT_EQ(thumbRow(80, 1, 25), 22);
  EXPECT_EQ(h.ch(3, 80), kTrack);
  EXPECT_EQ(h.attr(3, 80), b.highlightColor);
}

TEST_F(ScrollBar, PositionToThumbCell) {
  struct Case {
    int count, position, cell;
  } cases[] = {
      {500, 1, 1}, {500, 250, 10}, {500, 500, 20}, {500, 12, 1},  // 0.48: at least 1
      {40, 5, 2},                                                 // 2.5 goes to even
      {40, 7, 4},                                                 // 3.5 goes to even
      {5, 5, 20},  {500, 900, 20},                                // beyond the count
      {0, 1, 1},                                                  // count raised to 1
  };
  horizontalBox();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " " << c.position);
    int pos = -c.position;
    ui::ScrollBar(h.tk(), b, ui::kBarTopRow, c.count, pos);
    EXPECT_EQ(thumbColumn(5, 1, 80), c.cell + 2);
    EXPECT_EQ(pos, -std::min(c.position, std::max(c.count, 1)));
  }
  EXPECT_EQ(h.ch(5, 2), kLeftArrow);
  EXPECT_EQ(h.ch(5, 23), kRightArrow);
}

TEST_F(ScrollBar, ClickInTheTrackSetsThePosition) {
  // The thumb ends where the new position puts it.
  struct Case {
    int count, cell, position, thumb;
  } cases[] = {
      {500, 10, 250, 10}, {500, 1, 1, 1}, {500, 20, 500, 20}, {10, 5, 2, 4},  // 2.5 goes to even
      {10, 3, 2, 4},                                                          // 1.5 goes to even
      {2, 2, 1, 1},  // 0.2 would give position 0: held at 1
  };
  horizontalBox();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " " << c.cell);
    h.host.mouseAt(c.cell + 2, 12, kDown);  // off the bar's row: the track spans the screen
    h.host.mouseAt(c.cell + 2, 12, 0);
    int pos = 1;
    ui::ScrollBar(h.tk(), b, ui::kBarTopRow, c.count, pos);
    EXPECT_EQ(pos, c.position);
    EXPECT_EQ(b.mouseRaw, 0);
    EXPECT_EQ(thumbColumn(5, 1, 80), c.thumb + 2);
  }
}

TEST_F(ScrollBar, DraggingAlongTheTrackFollowsTheMouse) {
  verticalBox();
  h.host.mouseAt(80, 5, kDown);
  h.host.mouseAt(40, 12, kDown);  // strays off the bar
  h.host.mouseAt(40, 12, 0);
  int pos = 1;
  ui::ScrollBar(h.tk(), b, ui::kBarRightColumn, 500, pos);
  EXPECT_EQ(pos, 250);  // track cell 10
  EXPECT_EQ(thumbRow(80, 1, 25), 12);
  EXPECT_EQ(b.auxA, 1);
  EXPECT_EQ(b.lastRect, 3);
}

TEST_F(ScrollBar, ArrowsStepOncePerCall) {
  verticalBox();
  struct Case {
    int row, start, count, position, raw;
  } cases[] = {
      {23, 250, 500, 251, 1},
      {23, 500, 500, 500, 1},  // no step past the count
      {2, 250, 500, 249, -1},
      {2, 1, 500, 1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.row << " " << c.start);
    h.host.mouseAt(80, c.row, kDown);
    h.host.mouseAt(80, c.row, 0);
    int pos = c.start;
    ui::ScrollBar(h.tk(), b, ui::kBarRightColumn, c.count, pos);
    EXPECT_EQ(pos, c.position);
    EXPECT_EQ(b.mouseRaw, c.raw);
  }

  // Held down, the arrow still gives one step and the bar returns after a
  // tick or so; the caller calls again for the next step.
  h.host.mouseAt(80, 23, kDown);
  const uint64_t start = h.machine.milliseconds();
  int pos = 10;
  ui::ScrollBar(h.tk(), b, ui::kBarRightColumn, 500, pos);
  EXPECT_EQ(pos, 11);
  EXPECT_GE(h.machine.milliseconds() - start, 55u);
  EXPECT_LT(h.machine.milliseconds() - start, 500u);
  ui::ScrollBar(h.tk(), b, ui::kBarRightColumn, 500, pos);
  EXPECT_EQ(pos, 12);
  EXPECT_EQ(thumbRow(80, 1, 25), 3);  // 12 / 25 rounds to cell 0, held at 1
}

TEST_F(ScrollBar, NoFollowingForNegativePositionsSecondaryButtonOrNoMouse) {
  verticalBox();
  h.host.mouseAt(80, 23, kDown);
  h.machine.present();
  int pos = -250;
  ui::ScrollBar(h.tk(), b, ui::kBarRightColumn, 500, pos);
  EXPECT_EQ(pos, -250);
  EXPECT_EQ(thumbRow(80, 1, 25), 12);

  h.host.mouseAt(80, 23, platform::kSecondaryButton);
  pos = 250;
  ui::ScrollBar(h.tk(), b, ui::kBarRightColumn, 500, pos);
  EXPECT_EQ(pos, 250);
  EXPECT_EQ(b.rightButton, 1);

  Headless plain(2048, /*mouse=*/false);
  plain.initToolkit();
  plain.ui().top = 1, plain.ui().bottom = 24, plain.ui().left = 1, plain.ui().right = 80;
  const uint64_t pumps = plain.host.pumps();
  pos = 250;
  ui::ScrollBar(plain.tk(), plain.ui(), ui::kBarRightColumn, 500, pos);
  EXPECT_EQ(pos, 250);
  EXPECT_EQ(plain.host.pumps(), pumps);  // nothing read
  EXPECT_EQ(plain.ch(12, 80), kThumb);
}

TEST_F(ScrollBar, TinyBars) {
  // Two cells: the arrows only, and the mouse has no effect.
  box(3, 6, 10, 20);
  h.host.mouseAt(10, 5, kDown);
  h.host.mouseAt(10, 5, 0);
  int pos = 3;
  ui::ScrollBar(h.tk(), b, ui::kBarLeftColumn, 10, pos);
  EXPECT_EQ(h.ch(4, 10), kUpArrow);
  EXPECT_EQ(h.ch(5, 10), kDownArrow);
  EXPECT_EQ(pos, 3);
  EXPECT_EQ(b.mouseRaw, 0);

  // One cell: nothing drawn.
  box(3, 20, 30, 32);
  pos = 1;
  ui::ScrollBar(h.tk(), b, ui::kBarBottomRow, 10, pos);
  EXPECT_EQ(h.text(20, 29, 33), "     ");
}
