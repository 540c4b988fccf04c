/*
 * Start-up clears the error word, probes expanded memory, display and mouse, and ends the program
 * if an error is then set. The probed display facts choose the colours and cursor shapes, so
 * probing must come first. Shutdown drops the saved windows and the expanded-memory pages.
 */
#include "ui/toolkit_init.h"

#include "platform/keyboard.h"
#include "ui/ems_access.h"
#include "ui/input_poll.h"

namespace ui {

namespace {

constexpr int16_t kTextMode80x25Colour = 3;
constexpr int16_t kTextModeMonochrome = 7;
constexpr int16_t kTextMode80x25Grey = 2;

struct ColourSet {
  int16_t frame, text, highlight, tag;
};
// Foreground + 16 * background: 0x4F is 15 on 4, since 15 + 16 * 4 = 79.
constexpr ColourSet kColourSet = {0x34, 0x30, 0x4F, 0x31};
constexpr ColourSet kMonochromeSet = {0x07, 0x07, 0x70, 0x0F};

// The stand-in display: a VGA in colour text mode 3, or in the monochrome
// mode 7 when the machine's display is monochrome; 80 columns, the
// machine's rows.
void DetectVideo(Toolkit& tk, UiBlock& b) {
  const bool mono = tk.m.monochromeDisplay();
  b.screenRows = int16_t(tk.m.screen.rows());
  b.screenCols = int16_t(tk.m.screen.cols());
  b.videoMode = mono ? kTextModeMonochrome : kTextMode80x25Colour;
  b.videoSegment = mono ? kMonoVideoSegment : kColourVideoSegment;
}

}  // namespace

void InitToolkit(Toolkit& tk, UiBlock& b) {
  b.auxLongA = kNoListMark;
  tk.lastError = kUiOk;

  DetectExpandedMemory(tk);
  DetectVideo(tk, b);
  b.mouseButtons = int16_t(ResetMouse(tk));

  if (tk.lastError != kUiOk) platform::Machine::endProgram(1);

  b.caseSensitive = 0;
  b.keepOnScreen = 0;
  b.frameStyle = 1;
  b.shadowSide = 0;
  b.shadowWidth = 2;
  b.shadowHeight = 1;
  b.tabWidth = 8;
  b.fillChar = 176;
  b.rightClickChar = platform::kEscChar;
  b.rightClickScan = platform::scan::kEsc;
  b.shadowColor = 8;

  const bool monoSet = b.videoSegment == kMonoVideoSegment || b.videoMode == kTextMode80x25Grey;
  const ColourSet& set = monoSet ? kMonochromeSet : kColourSet;
  b.frameColor = set.frame;
  b.textColor = set.text;
  b.highlightColor = set.highlight;
  b.tagColor = set.tag;

  // Scan lines of the cursor: 8 to a colour cell, 14 to a monochrome one.
  const bool colourCell = b.videoSegment == kColourVideoSegment;
  // Lines count from 0, so 6 to 7 is the bottom two of eight; insert mode's 4 to 7 fills the lower
  // half.
  b.cursorStart = colourCell ? 6 : 12;
  b.cursorEnd = colourCell ? 7 : 13;
  b.insCursorStart = colourCell ? 4 : 5;
  b.insCursorEnd = colourCell ? 7 : 13;

  // The limits come from b's inclusive rectangle, so 25 rows give 1 to 25. Without a mouse the
  // rectangle stays as the caller left it.
  if (b.mouseButtons > 0) {
    b.top = 1;
    b.left = 1;
    b.bottom = b.screenRows;
    b.right = b.screenCols;
    SetPointerLimits(tk, b);
  }
}

void ShutdownToolkit(Toolkit& tk) {
  // Frees the saved bytes without putting any window back on the screen.
  tk.savedWindows.clear();
  ReleaseAllExpandedPages(tk);
}

}  // namespace ui
