// Shows a stored screen picture on the text screen or in an off-screen
// buffer laid out like the video memory.
#pragma once

#include <cstdint>
#include <span>

#include "ui/ui_block.h"

namespace ui {

// Unpacks `image` and writes every cell of its rectangle, character and
// attribute, with the top-left cell at (row, col), 1-based; 0 takes the
// image's default. No clipping, cursor movement or shadow; cells that would
// fall outside the target are not written. A malformed image writes nothing.
void ShowScreenImage(Toolkit& tk, std::span<const uint8_t> image, int16_t row, int16_t col);
// The same for an image of the program's own, read as far as its header and
// stream lengths say.
void ShowScreenImage(Toolkit& tk, const uint8_t* image, int16_t row, int16_t col);

// From now on ShowScreenImage writes into `buffer` (rows x columns of the
// screen, 2 bytes a cell), or onto the screen when the buffer is empty.
void SetDrawTarget(Toolkit& tk, std::span<uint8_t> buffer);
// The same for a buffer of exactly the screen's size, or nullptr.
void SetDrawTarget(Toolkit& tk, uint8_t* buffer);

}  // namespace ui
