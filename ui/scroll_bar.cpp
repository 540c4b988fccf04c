#include "ui/scroll_bar.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "ui/input_poll.h"
#include "ui/screen_output.h"

namespace ui {

namespace {

// Code page 437 characters of the bar.
constexpr uint8_t kTrackChar = 176, kThumbChar = 178;
struct ArrowChars {
  uint8_t first, second;
};
constexpr ArrowChars kHorizontalArrows{27, 26}, kVerticalArrows{24, 25};

// An arrow held down steps once a timer tick.
constexpr uint64_t kArrowWaitMs = 55;

// The bar's mouse rectangles, by index.
enum BarRect : int { kNoRect = 0, kTrackRect = 1, kFirstArrowRect = 2, kSecondArrowRect = 3 };

// position -> thumb cell, and thumb cell -> position, in single precision
// with halves going to the even neighbour (the default rounding mode).
int ThumbCellOf(int position, float ratio, int trackLength) {
  const int p = std::abs(position);
  const int cell = p == 1 ? 1 : int(std::nearbyint(float(p) / ratio));
  return std::clamp(cell, 1, trackLength);
}

int PositionOfCell(int cell, float ratio, int trackLength, int count) {
  if (cell <= 1) return 1;
  if (cell >= trackLength) return count;
  return std::clamp(int(std::nearbyint(float(cell) * ratio)), 1, count);
}

class Bar {
 public:
  Bar(Toolkit& tk, UiBlock& b, int barType) : tk_(tk), b_(b) {
    vertical_ = barType == kBarLeftColumn || barType == kBarRightColumn;
    arrows_ = vertical_ ? kVerticalArrows : kHorizontalArrows;
    switch (barType) {
      case kBarTopRow:
        line_ = b.top;
        break;
      case kBarBottomRow:
        line_ = b.bottom;
        break;
      case kBarLeftColumn:
        line_ = b.left;
        break;
      default:
        line_ = b.right;
        break;
    }
    first_ = vertical_ ? b.top + 1 : b.left + 1;
    cells_ = (vertical_ ? b.bottom - b.top : b.right - b.left) - 1;
  }

  int cells() const { return cells_; }
  int trackLength() const { return cells_ - 2; }
  bool hasTrack() const { return trackLength() > 0; }

  // The three rectangles: the track across the whole screen, so that a drag
  // may stray off the bar; the two arrows. Without a track the first
  // rectangle is empty, which ends every hit test on the bar.
  std::vector<HitRect> rects() const {
    std::vector<HitRect> r(3);
    if (hasTrack()) {
      const int16_t from = int16_t(first_ + 1), to = int16_t(first_ + trackLength());
      r[0] = vertical_ ? HitRect{from, to, 1, b_.screenCols} : HitRect{1, b_.screenRows, from, to};
    }
    r[1] = cellRect(0);
    r[2] = cellRect(cells_ - 1);
    return r;
  }

  // Draws the arrows and the track, unless a vertical bar is already there;
  // returns the thumb cell found on the screen (0 = none).
  int drawBar() {
    if (vertical_ && ReadScreenChar(tk_, row(0), col(0)) == arrows_.first) {
      for (int cell = 1; cell <= trackLength(); ++cell)
        if (ReadScreenChar(tk_, row(cell), col(cell)) == kThumbChar) return cell;
      return 0;
    }
    put(0, arrows_.first, b_.highlightColor);
    for (int cell = 1; cell <= trackLength(); ++cell) put(cell, kTrackChar, b_.highlightColor);
    put(cells_ - 1, arrows_.second, b_.highlightColor);
    return 0;
  }

  void moveThumb(int& shown, int cell) {
    if (cell == shown) return;
    if (shown != 0) put(shown, kTrackChar, b_.highlightColor);
    put(cell, kThumbChar, b_.tagColor);
    shown = cell;
  }

  // Track cell under the mouse, from the mouse fields of the block.
  int cellUnderMouse() const {
    const int along = vertical_ ? b_.keyChar : b_.keyScan;
    return std::clamp(along - first_, 1, trackLength());
  }

 private:
  int row(int cell) const { return vertical_ ? first_ + cell : line_; }
  int col(int cell) const { return vertical_ ? line_ : first_ + cell; }
  HitRect cellRect(int cell) const {
    return {int16_t(row(cell)), int16_t(row(cell)), int16_t(col(cell)), int16_t(col(cell))};
  }
  void put(int cell, uint8_t ch, int16_t colour) {
    UiBlock pen = b_;
    pen.top = int16_t(row(cell));
    pen.left = int16_t(col(cell));
    pen.textColor = colour;
    HidePointer(tk_);
    PrintAt(tk_, std::string(1, char(ch)), pen);
    ShowPointer(tk_);
  }

  Toolkit& tk_;
  UiBlock& b_;
  bool vertical_ = false;
  ArrowChars arrows_{};
  int line_ = 0, first_ = 0, cells_ = 0;
};

class BarRun {
 public:
  BarRun(Toolkit& tk, UiBlock& b, int barType, int count, int& position)
      : tk_(tk), b_(b), bar_(tk, b, barType), count_(std::max(count, 1)), position_(position) {}

  void run() {
    if (bar_.cells() < 2) return;
    rects_ = bar_.rects();
    if (bar_.hasTrack()) {
      ratio_ = float(count_) / float(bar_.trackLength());
      if (ratio_ == 0.0f) ratio_ = 1.0f;
      if (std::abs(position_) > count_) position_ = position_ < 0 ? -count_ : count_;
    }
    thumb_ = bar_.drawBar();
    placeThumb();
    if (position_ >= 0 && b_.mouseButtons > 0) followMouse();
  }

 private:
  void placeThumb() {
    if (bar_.hasTrack()) bar_.moveThumb(thumb_, ThumbCellOf(position_, ratio_, bar_.trackLength()));
  }

  void followMouse() {
    // Only the button as it is now counts: a click made before is not a step.
    tk_.m.mouse.forgetPresses();
    bool clicked = false;
    do {
      readMouse();
      if (!b_.leftButton && b_.rightButton) return;  // the secondary button alone: no step
      if (b_.leftButton) {
        clicked = true;
        handleClick();
      }
    } while (b_.leftButton || b_.rightButton);
    if (!clicked) return;
    readMouse();
    const int hit = handleClick();
    b_.mouseRaw = 0;
    if (hit == kFirstArrowRect) {
      if (position_ > 1) --position_;
      b_.mouseRaw = -1;
    } else if (hit == kSecondArrowRect) {
      if (position_ < count_) ++position_;
      b_.mouseRaw = 1;
    }
    placeThumb();
  }

  int handleClick() {
    b_.auxA = 1;
    b_.lastRect = 3;
    const int hit = HitTest(tk_, rects_, b_);
    if (hit == kTrackRect) {
      const int cell = bar_.cellUnderMouse();
      position_ = PositionOfCell(cell, ratio_, bar_.trackLength(), count_);
      bar_.moveThumb(thumb_, cell);
    } else if (hit == kFirstArrowRect || hit == kSecondArrowRect) {
      waitOnArrow();
    }
    return hit;
  }

  // Waits until the mouse leaves the arrow's cell, the button goes up or a
  // tick has passed; the last two end the following loop.
  void waitOnArrow() {
    const int col = b_.keyScan, row = b_.keyChar;
    const uint64_t start = tk_.m.milliseconds();
    bool timedOut = false;
    while (b_.leftButton && b_.keyScan == col && b_.keyChar == row) {
      if (tk_.m.milliseconds() - start >= kArrowWaitMs) {
        timedOut = true;
        break;
      }
      readMouse();
    }
    if (timedOut || !b_.leftButton) b_.leftButton = b_.rightButton = 0;
  }

  // A mouse read gives the processor back only while no key is waiting, so
  // with a key queued the loops here wait for the host themselves.
  void readMouse() {
    if (!tk_.m.keyboard.empty()) tk_.m.host.pump(tk_.m, platform::Machine::kIdleWaitMs);
    ReadMouse(tk_, b_);
  }

  Toolkit& tk_;
  UiBlock& b_;
  Bar bar_;
  int count_;
  int& position_;
  float ratio_ = 1.0f;
  int thumb_ = 0;
  std::vector<HitRect> rects_;
};

}  // namespace

void ScrollBar(Toolkit& tk, UiBlock& b, int barType, int count, int& position) {
  if (barType < kBarTopRow || barType > kBarRightColumn) return;
  ShowPointer(tk);
  BarRun(tk, b, barType, count, position).run();
  HidePointer(tk);
}

}  // namespace ui
