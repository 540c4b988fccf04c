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

struct UiBlock {
  int16_t shiftState = 0;
  int16_t keyScan = 0;
  int16_t keyChar = 0;
  int16_t leftButton = 0;
  int16_t rightButton = 0;
  int16_t rightClickChar = 0;
  int16_t rightClickScan = 0;
  int16_t cursorStart = 0, cursorEnd = 0;
  int16_t insCursorStart = 0, insCursorEnd = 0;
  int16_t videoSegment = 0;
  int16_t adapterFlags = 0;
  int16_t screenRows = 0, screenCols = 0;
  int16_t videoMode = 0;
  int16_t mouseButtons = 0;
  int16_t caseSensitive = 0;
  int16_t keepOnScreen = 0;
  int16_t top = 0, left = 0;
  int16_t bottom = 0, right = 0;
  int16_t frameStyle = 0;
  int16_t frameColor = 0;
  int16_t shadowColor = 0;
  int16_t shadowSide = 0;
  int16_t textColor = 0;
  int16_t highlightColor = 0;
  int16_t tagColor = 0;
  int16_t lastRect = 0;
  int16_t tabWidth = 0;
  int16_t wrapAround = 0;
  int16_t choice = 0;
  int32_t saveBuffer = 0;
  int16_t fillChar = 0;
  int16_t quiet = 0;
  int16_t auxA = 0, auxB = 0, auxC = 0, auxD = 0;
  int16_t shadowWidth = 0, shadowHeight = 0;
  int16_t snowCheck = 0;
  int16_t mouseRaw = 0;
  int16_t closeOnOutside = 0;
  int16_t arrayHandle = 0;
  int16_t length = 0;
  int32_t auxLongA = 0;
  int32_t auxLongB = 0;
  int32_t saveSize = 0;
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
  // The toolkit's beeps sound only while this is on; nothing turns it on.
  bool soundSwitch = false;

  // Expanded memory as found by InitToolkit.
  uint16_t pageFrameSegment = 0;
  uint16_t initialFreePages = 0;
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
