/*
 * Turns the 1-based places in a block into 0-based cells of the machine's screen and writes, saves
 * or reads them there. Saved rectangles live in the toolkit's savedWindows map; a block carries
 * just the handle, in saveBuffer, so that value has to survive until the restore. Each saved
 * buffer records its own place and size, which means RestoreWindow does not depend on the block's
 * rectangle still being the same. Rejected requests leave a code in the toolkit's lastError.
 */
#include "ui/screen_output.h"

#include <algorithm>
#include <cstring>

#include "platform/text_parts.h"

namespace ui {

namespace {

// Opens every buffer SaveWindow fills; RestoreWindow refuses a buffer that does not start with it.
constexpr uint8_t kMarker[4] = {0xDE, 0xAD, 0xBE, 0xEF};

// Frame characters: top-left, top-right, bottom-left, bottom-right, top
// edge, left edge, bottom edge, right edge.
constexpr uint8_t kFrameSets[7][8] = {
    {0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3, 0xC4, 0xB3},
    {0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA, 0xCD, 0xBA},
    {0xD5, 0xB8, 0xD4, 0xBE, 0xCD, 0xB3, 0xCD, 0xB3},
    {0xD6, 0xB7, 0xD3, 0xBD, 0xC4, 0xBA, 0xC4, 0xBA},
    {0xDB, 0xDB, 0xDB, 0xDB, 0xDF, 0xDD, 0xDC, 0xDE},
    {0xDC, 0xDC, 0xDF, 0xDF, 0xDC, 0xDD, 0xDF, 0xDE},
    {0xDB, 0xDB, 0xDB, 0xDB, 0xDF, 0xDB, 0xDC, 0xDB},
};

void Put16(uint8_t* p, int v) {
  p[0] = uint8_t(v & 0xFF);
  p[1] = uint8_t((v >> 8) & 0xFF);
}
int Get16(const uint8_t* p) {
  // The cast brings the sign back: stored bytes FF FF read as -1, not 65535.
  return int16_t(p[0] | (p[1] << 8));
}

// Screen size as the machine has it; the block's figures never let a write
// go past it.
int Rows(Toolkit& tk) {
  return tk.m.screen.rows();
}
int Cols(Toolkit& tk) {
  return tk.m.screen.cols();
}

void PutCell(Toolkit& tk, int row0, int col0, uint8_t ch, int attr) {
  platform::Cell c = tk.m.screen.at(row0, col0);
  c.ch = ch;
  // A negative attr keeps the colour the cell already has.
  if (attr >= 0) c.attr = uint8_t(attr);
  tk.m.screen.set(row0, col0, c);
}

void PaintAttr(Toolkit& tk, int row0, int col0, uint8_t attr) {
  platform::Cell c = tk.m.screen.at(row0, col0);
  c.attr = attr;
  tk.m.screen.set(row0, col0, c);
}

}  // namespace

int SavedWindowSize(int width, int height) {
  // A window of 80 by 25 needs 30 + 4000 = 4030 bytes, which rounds up to 4032.
  return (kSavedWindowHeaderSize + 2 * width * height + 15) / 16 * 16;
}

void PrintAt(Toolkit& tk, std::string_view text, const UiBlock& b) {
  if (text.empty()) return;
  const int cols = std::min<int>(b.screenCols > 0 ? b.screenCols : Cols(tk), Cols(tk));
  const long cells = long(Rows(tk)) * Cols(tk);
  const uint8_t attr = uint8_t(b.textColor & 0xFF);
  // The place is a running cell number, so text wraps by itself: on 80 columns, four characters
  // from row 1, column 79 end in row 2, column 2.
  long addr = long(b.top - 1) * cols + (b.left - 1);
  for (unsigned char ch : text) {
    if (addr >= cells) break;
    // Cells before the screen's start are skipped but still counted, so the rest of the text lands
    // in its proper place.
    if (addr >= 0) PutCell(tk, int(addr / cols), int(addr % cols), ch, attr == 0 ? -1 : attr);
    ++addr;
  }
}

int32_t SaveWindow(Toolkit& tk, UiBlock& b) {
  int top = b.top, bottom = b.bottom, left = b.left, right = b.right;
  // Each direction is widened on its own, and a shadow that does not fit is left out instead of
  // failing the save. With 80 columns and a shadow 2 wide, right 78 becomes 80 while right 79
  // stays.
  if (b.shadowColor != 0) {
    if (b.shadowWidth != 0) {
      if ((b.shadowSide & 1) == 0) {
        if (right + b.shadowWidth <= b.screenCols) right += b.shadowWidth;
      } else if (left > b.shadowWidth) {
        left -= b.shadowWidth;
      }
    }
    if (b.shadowHeight != 0) {
      if ((b.shadowSide & 2) == 0) {
        if (bottom + b.shadowHeight <= b.screenRows) bottom += b.shadowHeight;
      } else if (top > b.shadowHeight) {
        top -= b.shadowHeight;
      }
    }
  }
  // The rectangle must fit both the block's screen size and the real one, since the copy below
  // reads every cell of it.
  if (left < 1 || top < 1 || right > b.screenCols || bottom > b.screenRows || right < left ||
      bottom < top || right > Cols(tk) || bottom > Rows(tk)) {
    tk.lastError = kUiBadArgument;
    return kNoSavedWindow;
  }
  const int width = right - left + 1, height = bottom - top + 1;
  const int size = SavedWindowSize(width, height);
  int32_t handle = b.saveBuffer;
  auto it = tk.savedWindows.find(handle);
  // An unknown handle is no error: it gets a new window. The limit applies to new windows, so
  // saving again into a held one works even when the map is full.
  if (handle == 0 || it == tk.savedWindows.end()) {
    if (int(tk.savedWindows.size()) >= Toolkit::kMaxSavedWindows) {
      tk.lastError = kUiNoWindowRoom;
      return kNoSavedWindow;
    }
    do {
      handle = tk.nextWindowHandle++;
      // 0 stands for no window and kNoSavedWindow for failure, so neither may be given out, nor
      // may a handle still in use.
      if (tk.nextWindowHandle <= 0) tk.nextWindowHandle = 1;
    } while (handle == 0 || handle == kNoSavedWindow || tk.savedWindows.count(handle));
    it = tk.savedWindows.emplace(handle, std::vector<uint8_t>()).first;
  }
  std::vector<uint8_t>& buf = it->second;
  // A reused window may have had another size; its old contents are replaced entirely.
  buf.assign(size_t(size), 0);
  std::memcpy(buf.data(), kMarker, 4);
  Put16(&buf[4], b.auxA);
  // The edges are kept 0-based, and RestoreWindow reads them from these same offsets.
  Put16(&buf[6], top - 1);
  Put16(&buf[8], bottom - 1);
  Put16(&buf[10], left - 1);
  Put16(&buf[12], right - 1);
  Put16(&buf[14], size);
  uint8_t* p = &buf[kSavedWindowHeaderSize];
  for (int r = top - 1; r < bottom; ++r)
    for (int c = left - 1; c < right; ++c) {
      platform::Cell cell = tk.m.screen.at(r, c);
      *p++ = cell.ch;
      *p++ = cell.attr;
    }
  b.saveSize = size;
  b.saveBuffer = handle;
  return handle;
}

namespace {
// The size is fixed, not taken from the screen; SaveWindow refuses it on a smaller one.
void SetWholeScreen(UiBlock& b) {
  b.top = 1;
  b.left = 1;
  b.bottom = 25;
  b.right = 80;
}
}  // namespace

int32_t SaveWholeScreen(Toolkit& tk, UiBlock& b) {
  SetWholeScreen(b);
  // Handle 0 makes SaveWindow take a new window, so an earlier save named in this block is not
  // overwritten.
  b.saveBuffer = 0;
  b.auxA = 0;
  return SaveWindow(tk, b);
}

void RestoreWholeScreen(Toolkit& tk, UiBlock& b, int32_t handle) {
  SetWholeScreen(b);
  b.saveBuffer = handle;
  // These two zeros make RestoreWindow free the window and use the place it was saved from.
  b.auxA = 0;
  b.auxB = 0;
  RestoreWindow(tk, b);
}

int16_t RestoreWindow(Toolkit& tk, UiBlock& b) {
  auto it = tk.savedWindows.find(b.saveBuffer);
  if (it == tk.savedWindows.end() || it->second.size() < kSavedWindowHeaderSize ||
      std::memcmp(it->second.data(), kMarker, 4) != 0) {
    tk.lastError = kUiBadArgument;
    return kRestoreFailed;
  }
  const std::vector<uint8_t>& buf = it->second;
  const int top0 = Get16(&buf[6]), bottom0 = Get16(&buf[8]);
  const int left0 = Get16(&buf[10]), right0 = Get16(&buf[12]);
  const int height = bottom0 - top0 + 1, width = right0 - left0 + 1;
  int row0 = top0, col0 = left0;
  if (b.auxB != 0) {
    row0 = b.auxC - 1;
    col0 = b.auxD - 1;
  }
  // Checked for the whole rectangle before the first cell is written. On failure the window is
  // kept, so the restore can be tried at another place.
  if (row0 < 0 || col0 < 0 || row0 + height > Rows(tk) || col0 + width > Cols(tk)) {
    tk.lastError = kUiOffScreen;
    return kRestoreFailed;
  }
  const uint8_t* p = &buf[kSavedWindowHeaderSize];
  for (int r = 0; r < height; ++r)
    for (int c = 0; c < width; ++c, p += 2)
      tk.m.screen.set(row0 + r, col0 + c, platform::Cell{p[0], p[1]});
  // Must come last: erasing the entry also destroys the buffer that buf and p refer to.
  if (b.auxA == 0) tk.savedWindows.erase(it);
  return kRestored;
}

void DrawFrame(Toolkit& tk, const UiBlock& b) {
  const int top = b.top - 1, bottom = b.bottom - 1, left = b.left - 1, right = b.right - 1;
  if (bottom < top || right < left) return;
  uint8_t set[8];
  if (b.frameStyle >= 1 && b.frameStyle <= 7)
    std::memcpy(set, kFrameSets[b.frameStyle - 1], 8);
  else
    std::memset(set, b.frameStyle == 0 ? ' ' : uint8_t(b.frameStyle), 8);
  const uint8_t fc = uint8_t(b.frameColor);
  const int width = right - left + 1, height = bottom - top + 1;
  auto edgeRow = [&](int row, uint8_t leftCh, uint8_t mid, uint8_t rightCh) {
    PutCell(tk, row, left, leftCh, fc);
    // A frame one column wide shows just its left characters.
    if (width == 1) return;
    for (int c = left + 1; c < right; ++c) PutCell(tk, row, c, mid, fc);
    PutCell(tk, row, right, rightCh, fc);
  };
  edgeRow(top, set[0], set[4], set[1]);
  for (int r = top + 1; r < bottom; ++r) {
    PutCell(tk, r, left, set[5], fc);
    if (width == 1) continue;
    // With textColor 0 the inside keeps what is on the screen.
    if (b.textColor != 0)
      for (int c = left + 1; c < right; ++c) PutCell(tk, r, c, ' ', uint8_t(b.textColor));
    PutCell(tk, r, right, set[7], fc);
  }
  // A frame one row high consists of the top edge alone.
  if (height > 1) edgeRow(bottom, set[2], set[6], set[3]);

  // Shadow bands: only the attributes change, the characters stay.
  if (b.shadowColor == 0 || b.shadowSide < 0 || b.shadowSide > 3 || width <= 1) return;
  const bool onLeft = b.shadowSide & 1, onTop = b.shadowSide & 2;
  const int sw = b.shadowWidth, sh = b.shadowHeight;
  const int shift = onLeft ? -sw : sw;
  const uint8_t sc = uint8_t(b.shadowColor);
  auto onScreen = [&](int r0, int r1, int c0, int c1) {
    // A band is painted whole or not at all.
    return r0 >= 0 && c0 >= 0 && r1 < Rows(tk) && c1 < Cols(tk) && r1 < b.screenRows &&
           c1 < b.screenCols;
  };
  auto paint = [&](int r0, int r1, int c0, int c1) {
    for (int r = r0; r <= r1; ++r)
      for (int c = c0; c <= c1; ++c) PaintAttr(tk, r, c, sc);
  };
  bool sideAllowed = true;
  if (sh != 0) {
    // The bands are shifted like a cast shadow. For 0-based rows 5 to 10 and columns 10 to 20, a
    // shadow of width 2 and height 1 below right covers row 11, columns 12 to 22, and then columns
    // 21 to 22, rows 6 to 11.
    int r0 = onTop ? top - sh : bottom + 1, r1 = r0 + sh - 1;
    int c0 = left + shift, c1 = right + shift;
    if (onScreen(r0, r1, c0, c1))
      paint(r0, r1, c0, c1);
    else if (onTop && r0 < 0)
      sideAllowed = false;
  }
  if (sw != 0 && sideAllowed && height > 1) {
    int c0 = onLeft ? left - sw : right + 1, c1 = c0 + sw - 1;
    int r0 = top + (onTop ? -sh : sh), r1 = bottom + (onTop ? -sh : sh);
    if (onScreen(r0, r1, c0, c1)) paint(r0, r1, c0, c1);
  }
}

std::string ReadScreenText(Toolkit& tk, const UiBlock& b) {
  std::string out;
  if (b.length <= 0) return out;
  const int perCell = b.auxA == 0 ? 2 : 1;
  long cells = b.length;
  if (cells * perCell > 1024) {
    // 600 cells with attributes would take 1200 bytes and are cut to 512 cells. The error word is
    // set, yet the shortened text is still returned.
    cells = 1024 / perCell;
    tk.lastError = kUiBadArgument;
  }
  const int cols = std::min<int>(b.screenCols > 0 ? b.screenCols : Cols(tk), Cols(tk));
  long addr = long(b.top - 1) * cols + (b.left - 1);
  // Cells before the screen's start read as spaces with attribute 7, so the result keeps its
  // length.
  for (long i = 0; i < cells; ++i, ++addr) {
    platform::Cell c =
        addr >= 0 ? tk.m.screen.at(int(addr / cols), int(addr % cols)) : platform::Cell{' ', 0x07};
    if (b.auxA != 2) out.push_back(char(c.ch));
    if (b.auxA != 1) out.push_back(char(c.attr));
  }
  return out;
}

uint8_t ReadScreenChar(Toolkit& tk, int row, int col) {
  return tk.m.screen.at(row - 1, col - 1).ch;
}
uint8_t ReadScreenAttr(Toolkit& tk, int row, int col) {
  return tk.m.screen.at(row - 1, col - 1).attr;
}

std::string Trim(std::string_view text) {
  // The explicit length 3 keeps the NUL in the set; without it the literal would end there.
  return std::string(platform::TrimBlanks(text, std::string_view(" \t\0", 3)));
}

}  // namespace ui
