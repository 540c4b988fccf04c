// Output primitives on the text screen: text at a place in a colour, saving
// and restoring rectangles, frames with shadows, reading the screen back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ui/ui_block.h"

namespace ui {

void PrintAt(Toolkit& tk, std::string_view text, const UiBlock& b);
int32_t SaveWindow(Toolkit& tk, UiBlock& b);
int16_t RestoreWindow(Toolkit& tk, UiBlock& b);
void DrawFrame(Toolkit& tk, const UiBlock& b);
std::string ReadScreenText(Toolkit& tk, const UiBlock& b);
uint8_t ReadScreenChar(Toolkit& tk, int row, int col);
uint8_t ReadScreenAttr(Toolkit& tk, int row, int col);
std::string Trim(std::string_view text);
// Plays tone sequence n; silent while the toolkit's sound switch is off.
void ErrorSound(Toolkit& tk, int n);

// Size in bytes of a saved-window buffer for a rectangle.
int SavedWindowSize(int width, int height);
constexpr int kSavedWindowHeaderSize = 30;

}  // namespace ui
