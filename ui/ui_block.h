// The parameter block every toolkit operation takes, and the toolkit-wide
// state kept beside it (error word, video facts, mouse state, saved windows).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/machine.h"

namespace ui {

// One block is shared by the program and passed to every call, which reads
// the fields it needs and leaves its results in others; a call says which.
// Rows and columns are 1-based screen cells; colours are text attributes
// (foreground + 16 * background). InitToolkit sets the defaults.
struct UiBlock {
  // --- Input: the last key or mouse report (PollInput, ReadMouse, EditField,
  // PickBox leave them). With a key: its shift flags (low four bits), scan
  // code and character (0 for an extended key). With a mouse report keyScan
  // is the pointer's column and keyChar its row.
  int16_t shiftState = 0;
  int16_t keyScan = 0;
  int16_t keyChar = 0;
  int16_t leftButton = 0;   // 1 while the primary button is down, else 0
  int16_t rightButton = 0;  // 1 while the secondary button is down, else 0
  // PollInput: the wheel's notches since the last look (negative up,
  // positive down), 0 with a key or without a mouse.
  int16_t wheel = 0;
  // The key a right click in the pick box stands for (both 0: the click is
  // ignored); ESC after InitToolkit.
  int16_t rightClickChar = 0;
  int16_t rightClickScan = 0;
  // Cursor shapes (first and last scan line) of the field editor in
  // overwrite and in insert mode.
  int16_t cursorStart = 0, cursorEnd = 0;
  int16_t insCursorStart = 0, insCursorEnd = 0;

  // --- Video facts found by InitToolkit (callers only read them).
  int16_t videoSegment = 0;                // kColourVideoSegment or kMonoVideoSegment
  int16_t screenRows = 0, screenCols = 0;  // the text screen's size; calls clip to it
  int16_t videoMode = 0;
  int16_t mouseButtons = 0;  // buttons of the mouse, 0 without one

  int16_t caseSensitive = 0;  // the store's sort and search: text compared exactly
  int16_t keepOnScreen = 0;   // PickBox: leave the box on the screen (no save/restore)

  // --- The rectangle most calls work on, inclusive; PrintAt, EditField and
  // ReadScreenText use top/left as their starting cell.
  int16_t top = 0, left = 0;
  int16_t bottom = 0, right = 0;
  // --- Frames, shadows and colours (DrawFrame, PickBox, ScrollBar).
  int16_t frameStyle = 0;  // DrawFrame: 1..7 a character set, 0 spaces, else that character
  int16_t frameColor = 0;
  int16_t shadowColor = 0;     // 0: no shadow
  int16_t shadowSide = 0;      // bit 0: shadow on the left, bit 1: above (else right, below)
  int16_t textColor = 0;       // PrintAt: 0 keeps each cell's attribute
  int16_t highlightColor = 0;  // highlight bar; scroll bar arrows and track
  int16_t tagColor = 0;        // tagged items; the scroll bar's thumb
  int16_t lastRect = 0;        // HitTest: the last rectangle tested (1-based)
  int16_t tabWidth = 0;        // EditField: the tab stops' spacing
  int16_t wrapAround = 0;      // PickBox: the highlight wraps from an end to the other
  int16_t choice = 0;          // PickBox: item highlighted first, and at the end
  // Saved-window handle: SaveWindow reuses and returns it, RestoreWindow
  // restores it.
  int32_t saveBuffer = 0;
  int16_t fillChar = 0;  // EditField: shown in the unused positions of a field

  // --- The aux words: each call's own arguments and results. EditField,
  // ArrayManager::create, SortStore and FindNextMatch also take them by name
  // (EditFieldOptions, ArrayShape, the store's SortRequest and RecordKey)
  // and write them here.
  //   SaveWindow      auxA kept with the window.
  //   RestoreWindow   auxA 0 frees the window, else keeps it; auxB non-zero
  //                   puts it at row auxC, column auxD instead of its place.
  //   ReadScreenText  auxA 0 characters and attributes, 1 characters, 2
  //                   attributes.
  //   EditField       auxA non-zero: the cursor keys (Home, End, arrows,
  //                   Ctrl+arrows, Ctrl+End) end the field instead of moving;
  //                   auxB non-zero: any key with Ctrl ends it; auxC non-zero:
  //                   control characters are typed in; auxD the cursor's
  //                   first position (0: the first text position), and its
  //                   position when the field ended.
  //   HitTest         auxA the first rectangle tested (1-based; PickBox and
  //                   ScrollBar set it to 1).
  //   ArrayManager::create  auxA element size, auxB memory kind (< 0
  //                   expanded, > 0 ordinary), auxLongA element count.
  //   SortStore, FindNextMatch  auxB key position (1-based), auxC key kind,
  //                   auxD (sort) 0 ascending, else descending; auxLongA..
  //                   auxLongB the range of elements.
  int16_t auxA = 0, auxB = 0, auxC = 0, auxD = 0;
  int16_t shadowWidth = 0, shadowHeight = 0;  // columns and rows of the shadow bands
  int16_t mouseRaw = 0;        // the mouse driver's button bits (ScrollBar: the arrow hit)
  int16_t closeOnOutside = 0;  // PickBox: a click outside the box ends it
  int16_t arrayHandle = 0;     // SortStore, FindNextMatch: the array
  int16_t length = 0;          // EditField: field width; ReadScreenText: cells; sort key bytes
  // auxLongA, auxLongB: see the aux words; PickBox keeps the checksum of the
  // list shown in auxLongA (kNoListMark: none).
  int32_t auxLongA = 0;
  int32_t auxLongB = 0;
  int32_t saveSize = 0;  // SaveWindow: bytes of the saved window's buffer
};

// auxLongA after InitToolkit and after a pick box restored its screen: no
// checksum (a 16-bit value widened to 32 bits) ever equals it.
constexpr int32_t kNoListMark = 0x7FFF0000;

// Video segment values InitToolkit reports.
constexpr int16_t kColourVideoSegment = int16_t(0xB800);
constexpr int16_t kMonoVideoSegment = int16_t(0xB000);

struct HitRect {
  int16_t top = 0, bottom = 0, left = 0, right = 0;
};

// Working state of the pick box, kept between calls so that a box left on
// the screen can be entered again without a new layout.
struct PickBoxState {
  int count = 0, cellWidth = 0, columns = 0, rowsPerColumn = 0, visible = 0;
  int firstShown = 0, lastShown = 0;
  int selection = 0, highlighted = 0;
  int barType = 0;
  std::vector<HitRect> rects;
  bool mousePick = false, tagLock = false, forceRedraw = false;
  // Handle of the screen saved under the box (0 while the box is kept).
  int32_t window = 0;
  // Checksum of the list this layout was made for; a layout is reused only
  // for the same list.
  int32_t checksum = kNoListMark;
};

class Toolkit {
 public:
  explicit Toolkit(platform::Machine& machine) : m(machine) {}
  Toolkit(const Toolkit&) = delete;
  Toolkit& operator=(const Toolkit&) = delete;

  platform::Machine& m;

  // The toolkit-wide error word: kUiOk or one of the kUi* errors below, or
  // the expanded-memory manager's status after FreeExpandedPages.
  int16_t lastError = 0;

  // Expanded memory as found by InitToolkit.
  uint16_t pageFrameSegment = 0;
  std::vector<uint16_t> emsHandles;  // allocations the toolkit holds

  // Mouse state: found once, by the first ResetMouse.
  bool mouseFound = false;
  bool mousePresent = false;
  int mouseButtonCount = 0;

  // Saved windows by handle; at most kMaxSavedWindows at a time.
  static constexpr int kMaxSavedWindows = 50;
  std::map<int32_t, std::vector<uint8_t>> savedWindows;
  int32_t nextWindowHandle = 1;

  // Where ShowScreenImage draws: the screen (nullptr) or a buffer laid out
  // like the video memory.
  uint8_t* drawTarget = nullptr;
  size_t drawTargetSize = 0;  // bytes of the buffer

  PickBoxState pickBox;
};

// Values the toolkit leaves in its error word. A call that can fail sets it;
// the others leave it as it was.
constexpr int16_t kUiOk = 0;
// A rectangle outside the screen, an unknown saved-window handle, a field or
// read longer than the call takes (the call did what fitted, or nothing), no
// expanded memory.
constexpr int16_t kUiBadArgument = -1;
// RestoreWindow: the saved rectangle would not fit at the place asked for.
constexpr int16_t kUiOffScreen = -2;
// SaveWindow: Toolkit::kMaxSavedWindows windows are saved already.
constexpr int16_t kUiNoWindowRoom = 8;

// The toolkit-wide error word.
inline int16_t LastError(const Toolkit& tk) {
  return tk.lastError;
}

}  // namespace ui
