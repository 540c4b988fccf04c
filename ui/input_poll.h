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
// Sets shiftState, keyScan, keyChar (for the mouse: column and row, only
// while a button is down), leftButton, rightButton, wheel (the notches the
// mouse driver counted, taken from it) and mouseRaw; a key is
// taken out of the keyboard buffer. keyText is empty when nothing came.
// context: the help context of what the caller shows (the pick box passes
// its highlighted item's). ORLX has no context help, so it changes nothing.
void PollInput(Toolkit& tk, UiBlock& b, std::string& keyText, int context = 0,
               int restMs = platform::Machine::kRestMs);
// Reads the mouse now, without waiting: column and row into keyScan and
// keyChar, the buttons into leftButton/rightButton and mouseRaw. Returns
// mouseRaw; without a mouse 0, with the cell 1,1 and no button.
int16_t ReadMouse(Toolkit& tk, UiBlock& b);
// Tests rects (index 1 is rects[0]) from auxA to lastRect against the mouse
// position in keyChar (row) and keyScan (column). Returns the index of the
// first rectangle holding it, 0 for none (a rectangle with top 0 ends the
// list) and -1 without a mouse.
int HitTest(Toolkit& tk, const std::vector<HitRect>& rects, const UiBlock& b);
// Finds the mouse driver on the first call and hides the pointer; returns
// the number of buttons (0: no mouse). Later calls return the first answer.
int ResetMouse(Toolkit& tk);
// Show or hide the pointer (nothing without a mouse); PointerVisible
// returns -1 while it is shown, else 0.
void ShowPointer(Toolkit& tk);
void HidePointer(Toolkit& tk);
int PointerVisible(Toolkit& tk);
// Keeps the pointer inside the cells top..bottom, left..right.
void SetPointerLimits(Toolkit& tk, const UiBlock& b);

}  // namespace ui
