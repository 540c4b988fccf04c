#include "ui/opener.h"

#include <algorithm>

#include "ui/screen_image.h"

namespace ui {

namespace {

constexpr int kTitleWaitMs = 2000;

// Screen area the transitions work on: the buffer's size, cut to the screen.
struct Area {
  int rows, cols;
};
Area TransitionArea(Toolkit& tk) {
  return {std::min(tk.m.screen.rows(), kTransitionRows),
          std::min(tk.m.screen.cols(), kTransitionCols)};
}

// Copies buffer cell (row, from) to screen cell (row, to), 0-based: a cell
// of two zero bytes is skipped, a zero attribute gives only the character.
void CopyCell(Toolkit& tk, const TransitionBuffer& b, int row, int from, int to) {
  const size_t i = (size_t(row) * kTransitionCols + size_t(from)) * 2;
  const uint8_t ch = b[i], attr = b[i + 1];
  if (ch == 0 && attr == 0) return;
  platform::Cell c = tk.m.screen.at(row, to);
  c.ch = ch;
  if (attr != 0) c.attr = attr;
  tk.m.screen.set(row, to, c);
}

// Waits for a key or the time; a key that ends the wait is dropped so that
// the main menu does not act on it.
void TitleWait(Toolkit& tk) {
  if (tk.m.waitForKey(kTitleWaitMs)) tk.m.keyboard.pop();
}

}  // namespace

TransitionBuffer MakeTransitionBuffer() {
  return TransitionBuffer(size_t(kTransitionCols * kTransitionRows + 1) * 2, 0);
}

// 4 ms a step opening and 8 ms closing: 160 ms and 312 ms in all, short
// enough not to hold anyone up and still seen as a slide.
int TransitionPace() {
  return 400;
}

void OpenTransition(Toolkit& tk, const TransitionBuffer& buffer, int pace) {
  const Area a = TransitionArea(tk);
  platform::TextScreen& scr = tk.m.screen;
  for (int s = a.cols / 2 - 1; s >= 0; --s) {
    const int w = a.cols - 2 * s;
    for (int r = 0; r < a.rows; ++r) {
      if (s > 0) {
        for (int c = 0; c < s; ++c) scr.set(r, c, scr.at(r, c + 1));
        for (int c = a.cols - 1; c > a.cols - 1 - s; --c) scr.set(r, c, scr.at(r, c - 1));
      }
      for (int c = s; c < s + w; ++c) CopyCell(tk, buffer, r, c, c);
    }
    tk.m.pause(pace / 100);
  }
}

void CloseTransition(Toolkit& tk, const TransitionBuffer& buffer, int pace) {
  const Area a = TransitionArea(tk);
  const int half = a.cols / 2;
  for (int k = 1; k <= half; ++k) {
    for (int r = 0; r < a.rows; ++r) {
      // Left half of the buffer slides in from the left edge, right half from the right.
      for (int c = 0; c < k; ++c) {
        CopyCell(tk, buffer, r, half - k + c, c);
        CopyCell(tk, buffer, r, half + c, a.cols - k + c);
      }
    }
    if (k < half) tk.m.pause(2 * pace / 100);
  }
  tk.m.present();
}

void OpeningEffect(Toolkit& tk, std::span<const uint8_t> titleImage,
                   std::span<const uint8_t> mainImage) {
  TransitionBuffer buffer = MakeTransitionBuffer();
  const int pace = TransitionPace();
  SetDrawTarget(tk, std::span<uint8_t>());
  ShowScreenImage(tk, titleImage, 0, 0);
  SetDrawTarget(tk, std::span<uint8_t>(buffer));
  ShowScreenImage(tk, mainImage, 0, 0);
  SetDrawTarget(tk, std::span<uint8_t>());
  TitleWait(tk);
  OpenTransition(tk, buffer, pace);
}

void ClosingEffect(Toolkit& tk, std::span<const uint8_t> titleImage) {
  TransitionBuffer buffer = MakeTransitionBuffer();
  const int pace = TransitionPace();
  SetDrawTarget(tk, std::span<uint8_t>(buffer));
  ShowScreenImage(tk, titleImage, 0, 0);
  SetDrawTarget(tk, std::span<uint8_t>());
  CloseTransition(tk, buffer, pace);
  TitleWait(tk);
}

}  // namespace ui
