/*
 * Brings the toolkit and its parameter block to their starting state and releases held resources
 * at the end. InitToolkit probes expanded memory and the mouse first, and writes the defaults only
 * if neither left an error.
 */
#include "ui/muinit.h"

#include "ui/ems_access.h"
#include "ui/muinky.h"

namespace ui {

namespace {

// Adapter bits: VGA with a colour display, as this machine's screen is.
constexpr int16_t kAdapterVga = 0x10;
constexpr int16_t kAdapterColourDisplay = 0x80;
constexpr int16_t kTextMode80x25Colour = 3;

}  // namespace

void InitToolkit(Toolkit& tk, UiBlock& b) {
  // PickBox reuses a layout only when auxLongA equals its list's checksum; this mark says no list
  // is laid out.
  b.auxLongA = kNoListMark;
  tk.lastError = 0;

  DetectExpandedMemory(tk);

  // The stand-in display: colour text mode 3, 80 columns, the machine's rows.
  b.adapterFlags = kAdapterColourDisplay | kAdapterVga;
  b.screenRows = int16_t(tk.m.screen.rows());
  b.screenCols = int16_t(tk.m.screen.cols());
  b.videoMode = kTextMode80x25Colour;
  b.videoSegment = kColourVideoSegment;
  b.snowCheck = 0;

  b.mouseButtons = int16_t(ResetMouse(tk));

  // lastError was cleared before the probes, so one test here covers both.
  if (tk.lastError != 0) platform::Machine::endProgram(1);

  b.caseSensitive = 0;
  b.keepOnScreen = 0;
  b.frameStyle = 1;
  b.shadowSide = 0;
  b.shadowWidth = 2;
  b.shadowHeight = 1;
  b.tabWidth = 8;
  b.fillChar = 176;
  b.quiet = 11;
  b.rightClickChar = 27;
  b.rightClickScan = 1;
  b.shadowColor = 8;

  b.frameColor = 0x34;
  b.textColor = 0x30;
  b.highlightColor = 0x4F;
  b.tagColor = 0x31;

  b.cursorStart = 6;
  b.cursorEnd = 7;
  b.insCursorStart = 4;
  b.insCursorEnd = 7;

  // Without a mouse the block's window edges are left as the caller had them.
  if (b.mouseButtons > 0) {
    b.top = 1;
    b.left = 1;
    b.bottom = b.screenRows;
    b.right = b.screenCols;
    SetPointerLimits(tk, b);
  }
}

void ShutdownToolkit(Toolkit& tk) {
  tk.savedWindows.clear();
  ReleaseAllExpandedPages(tk);
}

}  // namespace ui
