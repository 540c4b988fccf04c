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
// Saves or restores rows 1..25, columns 1..80: the screen under a
// full-screen list or mode. Leaves that rectangle in the block.
int32_t SaveWholeScreen(Toolkit& tk, UiBlock& b);
void RestoreWholeScreen(Toolkit& tk, UiBlock& b, int32_t handle);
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
