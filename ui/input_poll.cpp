/*
 * Gathers keyboard and mouse state into the UiBlock fields that callers read. ResetMouse comes
 * first, since it sets mousePresent and the other functions leave the driver alone while that is
 * false. keyScan and keyChar hold scan code and character for a key but column and row for the
 * mouse, so HitTest makes sense only after PollInput saw a button down or ReadMouse ran.
 */
#include "ui/input_poll.h"

#include <algorithm>

#include "platform/keyboard.h"

namespace ui {

using platform::kPrimaryButton;
using platform::kSecondaryButton;

std::string KeyText(uint8_t scan, uint8_t ch) {
  if (ch == 0 || ch == 0xE0) return ExtendedKey(scan);
  return std::string(1, char(ch));
}

void PollInput(Toolkit& tk, UiBlock& b, std::string& keyText, int context, int restMs) {
  (void)context;
  b.shiftState = b.keyScan = b.keyChar = b.leftButton = b.rightButton = b.wheel = 0;
  keyText.clear();
  platform::KeyEvent k;
  // A mouse change the driver has not reported yet (the release of a click
  // whose press and release came together) is looked at without resting.
  const bool mouseNews = tk.mousePresent && tk.m.mouse.changePending();
  if (tk.m.peekKey(&k, mouseNews ? 0 : restMs)) {
    // The key wins over the mouse: the mouse is not looked at.
    b.keyScan = (k.scan == 0 && k.ch == 0) ? 0x46 : k.scan;
    b.keyChar = k.ch == 0xE0 ? 0 : k.ch;
    b.shiftState = k.shift;
    b.mouseRaw = 0;
    tk.m.keyboard.pop();
    keyText = KeyText(uint8_t(b.keyScan), k.ch);
    // The keypad Enter reports the main Enter's scan code.
    if (k.scan == 0xE0 && k.ch == platform::kEnterChar) b.keyScan = platform::scan::kEnter;
    // Alt with a top-row digit reports the digit key's scan code.
    if (k.scan >= platform::scan::kAlt1 && k.scan <= platform::scan::kAlt0 && k.ch == 0) {
      // keyText was built from the Alt scan code above, so both are rewritten; a scan of 120
      // becomes 2.
      b.keyScan = int16_t(k.scan - 118);
      keyText = ExtendedKey(uint8_t(b.keyScan));
    }
  } else if (tk.mousePresent) {
    int x = 0, y = 0, wheel = 0;
    uint16_t bits = tk.m.mouse.position(&x, &y, &wheel);
    b.mouseRaw = int16_t(bits);
    b.wheel = int16_t(wheel);
    b.leftButton = (bits & kPrimaryButton) ? 1 : 0;
    b.rightButton = (bits & kSecondaryButton) ? 1 : 0;
    if (b.leftButton || b.rightButton) {
      // Positions 0 to 7 give column 1 and 632 to 639 give column 80; with no button down both
      // fields stay 0.
      b.keyScan = int16_t(x / 8 + 1);
      b.keyChar = int16_t(y / 8 + 1);
    }
  }
  b.shiftState &= 0x0F;
}

int16_t ReadMouse(Toolkit& tk, UiBlock& b) {
  if (!tk.mousePresent) {
    b.keyScan = b.keyChar = 1;
    b.leftButton = b.rightButton = 0;
    b.mouseRaw = 0;
    return 0;
  }
  int x = 0, y = 0;
  uint16_t bits = tk.m.readMouse(&x, &y);
  b.keyScan = int16_t(x / 8 + 1);
  b.keyChar = int16_t(y / 8 + 1);
  b.leftButton = (bits & kPrimaryButton) ? 1 : 0;
  b.rightButton = (bits & kSecondaryButton) ? 1 : 0;
  b.mouseRaw = int16_t(bits);
  return b.mouseRaw;
}

int HitTest(Toolkit& tk, const std::vector<HitRect>& rects, const UiBlock& b) {
  if (!tk.mousePresent) return -1;
  // Clamping both ends keeps the index valid: auxA 0 and lastRect 9 with four rectangles test 1 to
  // 4. Where rectangles overlap the first wins, so an enclosing one belongs last.
  const int start = std::max<int>(b.auxA, 1);
  const int end = std::min<int>(b.lastRect, int(rects.size()));
  for (int i = start; i <= end; ++i) {
    const HitRect& r = rects[size_t(i - 1)];
    if (r.top == 0) return 0;
    if (r.top <= b.keyChar && b.keyChar <= r.bottom && r.left <= b.keyScan && b.keyScan <= r.right)
      return i;
  }
  return 0;
}

int ResetMouse(Toolkit& tk) {
  // Only a successful reset sets mouseFound, so after a failure the next call tries the driver
  // again.
  if (tk.mouseFound) return tk.mouseButtonCount;
  tk.m.mouse.hidePointer();
  uint16_t buttons = 0;
  if (tk.m.mouse.reset(&buttons) != 0xFFFF) {
    tk.mousePresent = false;
    tk.mouseButtonCount = 0;
    return 0;
  }
  tk.mouseFound = tk.mousePresent = true;
  // A found mouse counts at least one button, even for a reported 0, because a result of 0 means
  // no mouse.
  tk.mouseButtonCount = (buttons == 0xFFFF || buttons == 2) ? 2 : buttons == 3 ? 3 : 1;
  return tk.mouseButtonCount;
}

void ShowPointer(Toolkit& tk) {
  if (tk.mousePresent && !tk.m.mouse.pointerVisible()) tk.m.mouse.showPointer();
}

void HidePointer(Toolkit& tk) {
  if (tk.mousePresent && tk.m.mouse.pointerVisible()) tk.m.mouse.hidePointer();
}

int PointerVisible(Toolkit& tk) {
  return tk.mousePresent && tk.m.mouse.pointerVisible() ? -1 : 0;
}

void SetPointerLimits(Toolkit& tk, const UiBlock& b) {
  if (!tk.mousePresent) return;
  // The limits are the first position of the outer cells: right 80 gives 632, which reads back as
  // column 80.
  tk.m.mouse.setHorizontalRange((b.left - 1) * 8, (b.right - 1) * 8);
  tk.m.mouse.setVerticalRange((b.top - 1) * 8, (b.bottom - 1) * 8);
}

}  // namespace ui
