/*
 * Checks text output, window saving and restoring, frames with shadows, and reading back from the
 * screen. The tests fill in the toolkit's one parameter block, call a function and look at the
 * screen, at results left in the block and at the last error. A window has to be saved before it
 * can be restored, since the restore works from the handle the save left in the block.
 */
#include <gtest/gtest.h>

#include "support/headless.h"
#include "ui/screen_output.h"

using testing_support::Headless;

namespace {

// The background makes each cell's origin readable: column 10 holds 'J' and row 11 has attribute
// 11, so moved or restored cells can be told by value. Letters repeat every 26 columns.
struct ScreenOutput : ::testing::Test {
  void SetUp() override {
    h.initToolkit();
    // A recognisable background: letters by column, attribute by row.
    for (int r = 0; r < 25; ++r)
      for (int c = 0; c < 80; ++c)
        h.machine.screen.set(r, c, platform::Cell{uint8_t('A' + c % 26), uint8_t(r + 1)});
  }
  Headless h;
  // A reference to the toolkit's own block, so fields set in one step stay set for the next. It is
  // initialised from h and must be declared after it.
  ui::UiBlock& b = h.ui();
};

}  // namespace

TEST_F(ScreenOutput, PrintAtWritesWrapsAndKeepsColoursWithAttributeZero) {
  b.top = 1;
  b.left = 79;
  b.textColor = 0x1E;
  ui::PrintAt(h.tk(), "xyz", b);
  EXPECT_EQ(h.text(1, 79, 80), "xy");
  EXPECT_EQ(h.ch(2, 1), 'z');  // continues on the next row
  EXPECT_EQ(h.attr(2, 1), 0x1E);
  b.top = 3;
  b.left = 5;
  b.textColor = 0;
  ui::PrintAt(h.tk(), "kept", b);
  EXPECT_EQ(h.text(3, 5, 8), "kept");
  // 3 is the background attribute of row 3: text colour 0 replaced the characters only.
  EXPECT_EQ(h.attr(3, 5), 3);
  ui::PrintAt(h.tk(), "", b);  // nothing
  b.top = 25;
  b.left = 79;
  b.textColor = 7;
  ui::PrintAt(h.tk(), "LAST-CELLS", b);  // nothing past the last cell
  EXPECT_EQ(h.text(25, 79, 80), "LA");
}

TEST_F(ScreenOutput, SaveAndRestoreRoundTripAndHandleIsSingleUse) {
  b.top = 5;
  b.bottom = 10;
  b.left = 10;
  b.right = 30;
  // A save leaves its handle in this field, so the tests put it back to 0 before each new one.
  b.saveBuffer = 0;
  b.auxA = 0;
  int32_t handle = ui::SaveWindow(h.tk(), b);
  ASSERT_GT(handle, 0);
  EXPECT_EQ(b.saveBuffer, handle);
  // The default shadow (2 columns right, 1 row down) is saved too.
  EXPECT_EQ(b.saveSize, ui::SavedWindowSize(23, 7));
  std::string before = h.text(11, 10, 32);
  b.frameStyle = 2;
  b.frameColor = 0x1F;
  b.textColor = 0x70;
  ui::DrawFrame(h.tk(), b);
  EXPECT_EQ(h.attr(11, 12), 8);  // the shadow row below the box
  EXPECT_EQ(h.ch(5, 10), 0xC9);
  b.auxB = 0;
  EXPECT_EQ(ui::RestoreWindow(h.tk(), b), 0);
  EXPECT_EQ(h.text(11, 10, 32), before);
  EXPECT_EQ(h.attr(11, 12), 11);
  EXPECT_EQ(h.ch(5, 10), 'J');
  // With auxB at 0 the first restore gave the buffer up, so the same handle now fails.
  EXPECT_EQ(ui::RestoreWindow(h.tk(), b), -1);
  EXPECT_EQ(ui::LastError(h.tk()), -1);
}

TEST_F(ScreenOutput, SaveWindowShadowAtTheScreenEdges) {
  // The two shadow directions are judged separately. With right at 79 the side columns are dropped
  // and the width stays 70, but the row below still fits, so the height is 8 + 1 = 9.
  struct Case {
    int top, bottom, left, right, size;
  } cases[] = {
      {1, 25, 1, 80, 4032},                         // whole screen: no shadow added
      {3, 10, 10, 78, ui::SavedWindowSize(71, 9)},  // 2 columns left: shadow kept
      {3, 10, 10, 79, ui::SavedWindowSize(70, 9)},  // 1 column left: shadow dropped
  };
  for (const Case& c : cases) {
    b.top = c.top, b.bottom = c.bottom, b.left = c.left, b.right = c.right;
    b.saveBuffer = 0;
    ASSERT_GT(ui::SaveWindow(h.tk(), b), 0);
    EXPECT_EQ(b.saveSize, c.size);
  }
  b.top = 0;
  b.saveBuffer = 0;
  EXPECT_EQ(ui::SaveWindow(h.tk(), b), -1);
  EXPECT_EQ(ui::LastError(h.tk()), -1);
}

TEST_F(ScreenOutput, RestoreElsewhereAndKeepBuffer) {
  b.top = 1, b.bottom = 2, b.left = 1, b.right = 3, b.shadowColor = 0, b.saveBuffer = 0;
  ASSERT_GT(ui::SaveWindow(h.tk(), b), 0);
  // With both switches at 1 the window goes to row auxC, column auxD, and its buffer survives for
  // the restores below.
  b.auxA = 1, b.auxB = 1, b.auxC = 20, b.auxD = 50;
  EXPECT_EQ(ui::RestoreWindow(h.tk(), b), 0);
  EXPECT_EQ(h.text(20, 50, 52), "ABC");
  EXPECT_EQ(h.attr(21, 50), 2);
  b.auxC = 25;  // two rows do not fit from row 25
  EXPECT_EQ(ui::RestoreWindow(h.tk(), b), -1);
  // -2 tells a place that does not fit from -1, a handle that is no longer valid. The buffer
  // outlives this failure, as the next restore shows.
  EXPECT_EQ(ui::LastError(h.tk()), -2);
  b.auxA = 0, b.auxB = 0;
  EXPECT_EQ(ui::RestoreWindow(h.tk(), b), 0);
  EXPECT_EQ(ui::RestoreWindow(h.tk(), b), -1);
}

TEST_F(ScreenOutput, SaveWindowRefusesTheFiftyFirstBuffer) {
  b.top = 1, b.bottom = 1, b.left = 1, b.right = 1;
  // Nothing is restored in between, so all 50 buffers are held at once; one-cell boxes keep them
  // small.
  for (int i = 0; i < 50; ++i) {
    b.saveBuffer = 0;
    ASSERT_GT(ui::SaveWindow(h.tk(), b), 0);
  }
  b.saveBuffer = 0;
  EXPECT_EQ(ui::SaveWindow(h.tk(), b), -1);
  EXPECT_EQ(ui::LastError(h.tk()), 8);
}

TEST_F(ScreenOutput, DrawFrameCellsInsideAndShadow) {
  b.top = 3, b.bottom = 6, b.left = 5, b.right = 10;
  b.frameStyle = 1, b.frameColor = 0x34, b.textColor = 0x30;
  ui::DrawFrame(h.tk(), b);
  EXPECT_EQ(h.text(3, 5, 10), "\xDA\xC4\xC4\xC4\xC4\xBF");
  EXPECT_EQ(h.text(4, 5, 10), "\xB3    \xB3");
  EXPECT_EQ(h.text(6, 5, 10), "\xC0\xC4\xC4\xC4\xC4\xD9");
  EXPECT_EQ(h.attr(3, 5), 0x34);
  EXPECT_EQ(h.attr(4, 6), 0x30);
  // Shadow: the row below shifted 2 right, and 2 columns right shifted 1 down;
  // characters stay, attributes become the shadow colour.
  EXPECT_EQ(h.attr(7, 6), 7);  // row 7 col 6 not in the band
  // The lower band runs from column 5 + 2 = 7 to 10 + 2 = 12.
  EXPECT_EQ(h.attr(7, 7), 8);
  EXPECT_EQ(h.attr(7, 12), 8);
  EXPECT_EQ(h.ch(7, 7), 'G');
  // The side band starts one row below the top, so row 3 keeps its own attribute.
  EXPECT_EQ(h.attr(3, 11), 3);
  EXPECT_EQ(h.attr(4, 11), 8);
  EXPECT_EQ(h.attr(6, 12), 8);

  // Text colour 0 leaves the inside unfilled, and shadow colour 0 turns the shadow off.
  b.top = 10, b.bottom = 12, b.left = 20, b.right = 25, b.textColor = 0, b.shadowColor = 0;
  ui::DrawFrame(h.tk(), b);
  EXPECT_EQ(h.text(11, 21, 24), "UVWX");  // inside left as it was
  EXPECT_EQ(h.attr(11, 21), 11);

  b.top = 24, b.bottom = 25, b.left = 70, b.right = 80, b.shadowColor = 8;
  ui::DrawFrame(h.tk(), b);  // both bands would leave the screen: none painted
  EXPECT_EQ(h.attr(25, 80), 0x34);
  EXPECT_EQ(h.attr(24, 69), 24);
}

TEST_F(ScreenOutput, FrameStylesZeroAndBeyondSeven) {
  b.top = 1, b.bottom = 3, b.left = 1, b.right = 3, b.shadowColor = 0, b.textColor = 0;
  b.frameStyle = 0;
  ui::DrawFrame(h.tk(), b);
  EXPECT_EQ(h.text(1, 1, 3), "   ");
  // A style above 7 is itself the character the frame is drawn with.
  b.frameStyle = '*';
  ui::DrawFrame(h.tk(), b);
  EXPECT_EQ(h.text(3, 1, 3), "***");
  EXPECT_EQ(h.ch(2, 2), 'B');
}

TEST_F(ScreenOutput, ReadScreenTextModesAndTrim) {
  // Reads row 2, column 80, a 'B' since 79 % 26 = 1, then row 3, column 1, an 'A'. Mode 1 returns
  // characters, 2 attributes, 0 both in pairs.
  b.top = 2, b.left = 80, b.length = 2;
  b.auxA = 1;
  EXPECT_EQ(ui::ReadScreenText(h.tk(), b), "BA");  // wraps to the next row
  b.auxA = 2;
  EXPECT_EQ(ui::ReadScreenText(h.tk(), b), std::string("\x02\x03"));
  b.auxA = 0;
  EXPECT_EQ(ui::ReadScreenText(h.tk(), b), std::string("B\x02"
                                                       "A\x03"));
  // 600 cells in pairs would be 1200 bytes; the result is cut at 1024 and the error set.
  b.length = 600;
  EXPECT_EQ(ui::ReadScreenText(h.tk(), b).size(), 1024u);
  EXPECT_EQ(ui::LastError(h.tk()), -1);
  EXPECT_EQ(ui::ReadScreenChar(h.tk(), 1, 3), 'C');
  EXPECT_EQ(ui::ReadScreenAttr(h.tk(), 4, 3), 4);

  EXPECT_EQ(ui::Trim("  ab c\t"), "ab c");
  // The explicit length keeps the zero bytes in the string; Trim drops them at the ends like
  // blanks.
  EXPECT_EQ(ui::Trim(std::string("\0 x\0", 4)), "x");
  EXPECT_EQ(ui::Trim("    "), "");
}

// InitToolkit on a machine whose display is monochrome: mode 7 with the
// monochrome colours and the cursor of a 14-line cell.
TEST(InitToolkit, MonochromeDisplayTakesTheMonochromeSet) {
  struct Expect {
    bool mono;
    // The segments exceed 32767, so as int16_t they are negative: 0xB800 becomes -18432. Cursor
    // lines count from 0, which makes 13 the last of 14.
    int16_t mode, segment, frame, text, highlight, tag, cursorStart, cursorEnd, insStart, insEnd;
  };
  for (const Expect& e :
       {Expect{false, 3, int16_t(0xB800), 0x34, 0x30, 0x4F, 0x31, 6, 7, 4, 7},
        Expect{true, 7, int16_t(0xB000), 0x07, 0x07, 0x70, 0x0F, 12, 13, 5, 13}}) {
    Headless h;
    // Must come before initToolkit, which picks mode, colours and cursor from the display it
    // finds.
    h.host.setMonochrome(e.mono);
    h.initToolkit();
    const ui::UiBlock& b = h.ui();
    EXPECT_EQ(b.videoMode, e.mode);
    EXPECT_EQ(b.videoSegment, e.segment);
    EXPECT_EQ(b.frameColor, e.frame);
    EXPECT_EQ(b.textColor, e.text);
    EXPECT_EQ(b.highlightColor, e.highlight);
    EXPECT_EQ(b.tagColor, e.tag);
    EXPECT_EQ(b.cursorStart, e.cursorStart);
    EXPECT_EQ(b.cursorEnd, e.cursorEnd);
    EXPECT_EQ(b.insCursorStart, e.insStart);
    EXPECT_EQ(b.insCursorEnd, e.insEnd);
  }
}
