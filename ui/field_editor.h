// The field editor: one text field edited in place on the screen, with a
// visible cursor, insert and overwrite modes, word jumps and tab stops.
#pragma once

#include <string>
#include <string_view>

#include "ui/ui_block.h"

namespace ui {

// Longest field the editor takes; a longer length is cut with lastError -1.
constexpr int kMaxFieldLength = 1022;

// Edits `text` in the field of `length` positions at top/left until a key
// the field does not handle arrives. That key (keyScan, keyChar, shiftState)
// and the cursor position (auxD) are left in the block; the result is the
// text up to its last position holding neither a blank, fillChar nor NUL.
// Reads length, top, left, textColor, fillChar, tabWidth, auxA..auxD and the
// cursor shapes.
std::string EditField(Toolkit& tk, std::string_view text, UiBlock& b);

}  // namespace ui
