/*
 * Holds the screen as one flat byte array, row after row, two bytes a cell, and writes teletype
 * text into it. Cell access, clearing and scrolling all work on that array. ttyWrite relies on the
 * cursor being on the screen: setCursor clamps it, and setRowMode homes it after resizing the
 * array.
 */
#include "platform/text_screen.h"

#include <algorithm>

namespace platform {

TextScreen::TextScreen() {
  setRowMode(25);
}

void TextScreen::setRowMode(int rows) {
  rows_ = rows == 50 ? 50 : 25;
  mem_.assign(size_t(rows_) * kCols * 2, 0);
  clear(0x07);
  curRow_ = curCol_ = 0;
}

Cell TextScreen::at(int row, int col) const {
  if (row < 0 || row >= rows_ || col < 0 || col >= kCols) return Cell{' ', 0x07};
  // Row 1, column 2 is cell 82: character at byte 164, attribute at 165.
  size_t i = (size_t(row) * kCols + col) * 2;
  return Cell{mem_[i], mem_[i + 1]};
}

void TextScreen::set(int row, int col, Cell c) {
  if (row < 0 || row >= rows_ || col < 0 || col >= kCols) return;
  size_t i = (size_t(row) * kCols + col) * 2;
  mem_[i] = c.ch;
  mem_[i + 1] = c.attr;
}

void TextScreen::setCursor(int row, int col) {
  curRow_ = std::clamp(row, 0, rows_ - 1);
  curCol_ = std::clamp(col, 0, kCols - 1);
}

void TextScreen::setCursorShape(int start, int end) {
  curStart_ = start;
  curEnd_ = end;
}

void TextScreen::clear(uint8_t attr) {
  for (size_t i = 0; i < mem_.size(); i += 2) {
    mem_[i] = ' ';
    mem_[i + 1] = attr;
  }
  curRow_ = curCol_ = 0;
}

void TextScreen::scrollUp(uint8_t attr) {
  const size_t rowBytes = size_t(kCols) * 2;
  // The rows overlap, which a forward move allows because the destination starts before the
  // source.
  std::move(mem_.begin() + rowBytes, mem_.end(), mem_.begin());
  for (size_t i = mem_.size() - rowBytes; i < mem_.size(); i += 2) {
    mem_[i] = ' ';
    mem_[i + 1] = attr;
  }
}

void TextScreen::ttyWrite(std::string_view text) {
  auto newLine = [this] {
    if (++curRow_ >= rows_) {
      curRow_ = rows_ - 1;
      scrollUp(plainAttr);
    }
  };
  for (unsigned char c : text) {
    switch (c) {
      case '\r':
        curCol_ = 0;
        break;
      case '\n':
        curCol_ = 0;
        newLine();
        break;
      case '\b':
        if (curCol_ > 0) --curCol_;
        break;
      case '\a':
        ++bells_;
        break;
      default:
        set(curRow_, curCol_, Cell{c, plainAttr});
        // The wrap comes with the 80th character, so a full row followed by LF leaves an empty row
        // below it.
        if (++curCol_ >= kCols) {
          curCol_ = 0;
          newLine();
        }
    }
  }
}

}  // namespace platform
