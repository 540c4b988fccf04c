// The PC text screen: video memory of character and attribute bytes, the
// cursor, and the plain teletype output of the BIOS. The terminal display
// (platform/terminal_display.h) shows it in the terminal; nothing here
// knows about terminals.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace platform {

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

class TextScreen {
 public:
  static constexpr int kCols = 80;

  TextScreen();

  int rows() const { return rows_; }
  int cols() const { return kCols; }
  // Switches between the 25-row and the 50-row text mode; the screen is cleared.
  void setRowMode(int rows);

  // Video memory: rows() * cols() cells, 2 bytes a cell (character, attribute).
  uint8_t* memory() { return mem_.data(); }
  const uint8_t* memory() const { return mem_.data(); }
  size_t memorySize() const { return mem_.size(); }

  // 0-based cell access; positions off the screen read as a blank cell and
  // are not written.
  Cell at(int row, int col) const;
  void set(int row, int col, Cell c);

  // Cursor, 0-based. The shape is the scan-line range of the PC cursor;
  // a range of four lines or more reads as the tall insert cursor.
  void setCursor(int row, int col);
  int cursorRow() const { return curRow_; }
  int cursorCol() const { return curCol_; }
  void setCursorShape(int start, int end);
  int cursorStart() const { return curStart_; }
  int cursorEnd() const { return curEnd_; }
  void setCursorVisible(bool v) { curVisible_ = v; }
  bool cursorVisible() const { return curVisible_; }

  // Plain output at the cursor in plainAttr: CR, LF and BS move the cursor,
  // a line end or the last column moves on to the next row and the screen
  // scrolls up past the last row. BEL is counted, not drawn.
  void ttyWrite(std::string_view text);
  void clear(uint8_t attr);
  void scrollUp(uint8_t attr);
  uint8_t plainAttr = 0x07;
  int takeBells() {
    int b = bells_;
    bells_ = 0;
    return b;
  }

 private:
  int rows_ = 25;
  std::vector<uint8_t> mem_;
  int curRow_ = 0, curCol_ = 0;
  int curStart_ = 6, curEnd_ = 7;
  bool curVisible_ = false;
  int bells_ = 0;
};

}  // namespace platform
