// The pick box: a framed list of texts in one or more columns
// with a highlight moved by keys or the mouse, optional tagging, a scroll bar
// when the list does not fit, and the screen under it saved and restored.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/ui_block.h"

namespace ui {

// Checksum of a list (up to its first empty text) that decides whether a box
// kept on the screen can be entered again with its layout.
int32_t ListChecksum(const std::vector<std::string>& items);

// Shows items (items[0] is item 1; the list ends at the first empty text) in
// the box top/left/bottom/right until a key of exitKeys (key texts as
// PollInput gives them), a mouse pick, a right click or, with
// closeOnOutside, a click outside the box ends it. choice is the item to
// highlight first and comes back as the item highlighted at the end;
// keyScan, keyChar, shiftState and the buttons tell how the box ended.
// The mouse wheel moves the highlight three items a notch, up or down,
// stopping at the first and last item (no wrap, no beep); it ends nothing.
// Tagging is on when tags has as many entries as items (-1 tagged, 0 not);
// contexts of that size hand the highlighted item's value to PollInput.
void PickBox(Toolkit& tk, UiBlock& b, const std::vector<std::string>& items,
             std::vector<int16_t>* tags, const std::vector<std::string>& exitKeys,
             const std::vector<int16_t>* contexts = nullptr);

}  // namespace ui
