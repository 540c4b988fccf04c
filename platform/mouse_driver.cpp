#include "platform/mouse_driver.h"

#include <algorithm>

namespace platform {

uint16_t MouseDriver::reset(uint16_t* buttons) {
  visible_ = false;
  down_ = latched_ = reported_ = 0;
  wheel_ = 0;
  if (!available_) {
    if (buttons) *buttons = 0;
    return 0;
  }
  if (buttons) *buttons = uint16_t(buttons_);
  x_ = (minX_ + maxX_) / 2 / 8 * 8;
  y_ = (minY_ + maxY_) / 2 / 8 * 8;
  return 0xFFFF;
}

uint16_t MouseDriver::position(int* x, int* y, int* wheel) {
  if (wheel) {
    *wheel = available_ ? wheel_ : 0;
    wheel_ = 0;
  }
  // A button already let go is reported where it went down; one still held
  // follows the pointer, so a drag keeps its moves.
  const bool released = (latched_ & ~down_) != 0;
  if (x) *x = released ? pressX_ : x_;
  if (y) *y = released ? pressY_ : y_;
  const uint16_t bits = uint16_t(down_ | latched_);
  latched_ = 0;
  reported_ = available_ ? bits : 0;
  return reported_;
}

void MouseDriver::setHorizontalRange(int minX, int maxX) {
  minX_ = std::min(minX, maxX);
  maxX_ = std::max(minX, maxX);
  x_ = std::clamp(x_, minX_, maxX_);
}

void MouseDriver::setVerticalRange(int minY, int maxY) {
  minY_ = std::min(minY, maxY);
  maxY_ = std::max(minY, maxY);
  y_ = std::clamp(y_, minY_, maxY_);
}

void MouseDriver::turnWheel(int notches) {
  // A counter of the driver's own width: a wheel spun a long way unread
  // stops at its limit instead of wrapping round.
  if (available_) wheel_ = std::clamp(wheel_ + notches, -kWheelLimit, kWheelLimit);
}

void MouseDriver::report(int col, int row, uint16_t buttons) {
  if (!available_) return;
  x_ = std::clamp(col * 8, minX_, maxX_);
  y_ = std::clamp(row * 8, minY_, maxY_);
  if (const uint16_t pressed = uint16_t(buttons & ~down_)) {
    latched_ |= pressed;
    pressX_ = x_;
    pressY_ = y_;
  }
  down_ = buttons;
}

}  // namespace platform
