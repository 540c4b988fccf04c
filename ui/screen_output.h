// Output primitives on the text screen: text at a place in a colour, saving
// and restoring rectangles, frames with shadows, reading the screen back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ui/ui_block.h"

namespace ui {

// Writes text (one byte a cell, no control characters interpreted) from
// row top, column left (1-based) on, running on into the next rows as the
// video memory does; the row width is screenCols when set (never more than
// the screen's). textColor is the attribute, 0 keeping each cell's own.
// Cells past the end of the screen are dropped. Changes only the screen.
void PrintAt(Toolkit& tk, std::string_view text, const UiBlock& b);

// SaveWindow's handle when nothing was saved.
constexpr int32_t kNoSavedWindow = -1;
// Copies the cells of top..bottom, left..right (1-based; widened by the
// shadow's width and height on shadowSide when shadowColor is set and the
// shadow fits inside screenRows/screenCols) into a saved window. Reuses the
// window whose handle is in saveBuffer, else takes a new handle. auxA is
// kept with the window (and not otherwise used). Returns the handle, also
// left in saveBuffer, with the buffer's size in saveSize. Fails, with
// kNoSavedWindow and the error word set, for a rectangle off the screen
// (kUiBadArgument) or when kMaxSavedWindows are held (kUiNoWindowRoom).
int32_t SaveWindow(Toolkit& tk, UiBlock& b);
// Saves or restores rows 1..25, columns 1..80: the screen under a
// full-screen list or mode. Leaves that rectangle in the block, with
// saveBuffer the handle and auxA (and, restoring, auxB) 0; the restore
// frees the window; a handle that names no window leaves the screen as it
// is (and the error word kUiBadArgument).
int32_t SaveWholeScreen(Toolkit& tk, UiBlock& b);
void RestoreWholeScreen(Toolkit& tk, UiBlock& b, int32_t handle);

// RestoreWindow's results.
constexpr int16_t kRestored = 0, kRestoreFailed = -1;
// Puts the saved window saveBuffer back on the screen: where it was saved
// when auxB is 0, else with its top-left corner at row auxC, column auxD
// (1-based). The window is freed when auxA is 0 and kept for another
// restore otherwise. Returns kRestored, or kRestoreFailed with the error
// word set and the screen unchanged: kUiBadArgument for a handle that names
// no window, kUiOffScreen when the window would not fit at that place.
int16_t RestoreWindow(Toolkit& tk, UiBlock& b);
// Draws a frame on top..bottom, left..right (1-based) in frameColor:
// frameStyle 1..7 picks one of the box-drawing sets (1 single, 2 double, 3
// and 4 mixed, 5..7 blocks), 0 a frame of spaces, any other value that
// character all round. A non-zero textColor also clears the inside to
// spaces in that colour. With shadowColor set (and shadowSide 0..3: bit 0
// left, bit 1 above) the shadow bands of shadowWidth/shadowHeight cells get
// that attribute, each only where it fits on the screen. A rectangle with
// bottom < top or right < left draws nothing. Changes only the screen.
void DrawFrame(Toolkit& tk, const UiBlock& b);
// Reads length cells from row top, column left on, running on as PrintAt
// writes: characters and attributes in turn (auxA 0), characters only
// (auxA 1) or attributes only (auxA 2). At most 1024 bytes come back; a
// longer read is cut and sets kUiBadArgument.
std::string ReadScreenText(Toolkit& tk, const UiBlock& b);
// The character / attribute of one cell (1-based row and column).
uint8_t ReadScreenChar(Toolkit& tk, int row, int col);
uint8_t ReadScreenAttr(Toolkit& tk, int row, int col);
// text without leading and trailing spaces, tabs and NULs.
std::string Trim(std::string_view text);

// Size in bytes of a saved-window buffer for a rectangle: the header and two
// bytes a cell, rounded up to 16.
int SavedWindowSize(int width, int height);
constexpr int kSavedWindowHeaderSize = 30;

}  // namespace ui
