// A scroll bar on one frame line of a box. It shows a
// position within a count by its thumb and, while the mouse button is held
// on it, moves the position with its arrows or along its track.
#pragma once

#include "ui/ui_block.h"

namespace ui {

enum ScrollBarType : int {
  kBarTopRow = 0,
  kBarBottomRow = 1,
  kBarLeftColumn = 2,
  kBarRightColumn = 3,
};

// Draws the bar on the box top/left/bottom/right of the block (arrows and
// track in highlightColor, thumb in tagColor) and, unless position is
// negative (-p: position p, drawing only), follows the mouse while a button
// is down. position comes back moved; after a click mouseRaw is -1 (first
// arrow), 1 (second arrow) or 0. The block's auxA and lastRect and its
// mouse fields are used for the hit tests and mouse reads.
void ScrollBar(Toolkit& tk, UiBlock& b, int barType, int count, int& position);

}  // namespace ui
