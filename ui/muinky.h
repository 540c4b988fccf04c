// Mouse and key input: one look at keyboard and mouse without waiting, the
// mouse alone, rectangle hit tests, and the mouse driver's management.
#pragma once

#include <string>
#include <vector>

#include "ui/ui_block.h"

namespace ui {

// Key text of a key: its character, or NUL and the scan code for an
// extended key.
std::string KeyText(uint8_t scan, uint8_t ch);
inline std::string ExtendedKey(uint8_t scan) {
  return std::string(1, '\0') + char(scan);
}

// One look at keyboard and mouse: a key wins (its text in keyText), else
// the mouse's buttons and cell go into b. With nothing new the look first
// waits for input up to restMs; a caller that repeats something while a
// button is held passes a short rest.
void PollInput(Toolkit& tk, UiBlock& b, std::string& keyText, int context = 0,
               int restMs = platform::Machine::kRestMs);
int16_t ReadMouse(Toolkit& tk, UiBlock& b);
// Tests rects (index 1 is rects[0]) from auxA to lastRect against the mouse
// position in keyChar (row) and keyScan (column).
int HitTest(Toolkit& tk, const std::vector<HitRect>& rects, const UiBlock& b);
int ResetMouse(Toolkit& tk);
void ShowPointer(Toolkit& tk);
void HidePointer(Toolkit& tk);
int PointerVisible(Toolkit& tk);
void SetPointerLimits(Toolkit& tk, const UiBlock& b);

}  // namespace ui
