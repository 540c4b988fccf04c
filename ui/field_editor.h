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

// What ends a field and where its cursor starts: the settings EditField
// takes in auxA..auxD, by name.
struct EditFieldOptions {
  bool cursorKeysEnd = false;      // Home, End, arrows, Ctrl+arrows, Ctrl+End end it
  bool ctrlKeysEnd = false;        // any key pressed with Ctrl ends it
  bool typesControlChars = false;  // control characters are typed in
  int16_t startPosition = 1;       // the cursor's first position (0: the first text one)
  bool tabEnds = false;            // Tab ends it instead of moving to the next tab stop
};

// EditField with auxA..auxD written from `options`; the cursor's position
// when the field ended is left in auxD as above.
std::string EditField(Toolkit& tk, std::string_view text, UiBlock& b,
                      const EditFieldOptions& options);

}  // namespace ui
