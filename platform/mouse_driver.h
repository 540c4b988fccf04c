// The mouse driver: position in virtual pixels (8 x 8 to a text cell),
// button bits, pointer visibility and limits. The host feeds it from the
// terminal's mouse reports.
#pragma once

#include <cstdint>

namespace platform {

enum MouseButtons : uint16_t { kPrimaryButton = 1, kSecondaryButton = 2, kMiddleButton = 4 };

class MouseDriver {
 public:
  // Whether the terminal can report a mouse; set by the host before reset.
  void setAvailable(bool available, int buttons = 3) {
    available_ = available;
    buttons_ = buttons;
  }

  // Reset service: 0xFFFF when a mouse is installed (buttons in *buttons),
  // else 0. The pointer ends up hidden and in the middle of the limits.
  uint16_t reset(uint16_t* buttons);
  void showPointer() {
    if (available_) visible_ = true;
  }
  void hidePointer() { visible_ = false; }
  bool pointerVisible() const { return visible_; }
  // Position and buttons service. A press stays latched until one call has
  // reported it, as a PC driver counts presses: a click whose release came
  // in with its press still reads as the button down once, at the press.
  // With wheel, also the wheel's notches since the last call that asked
  // (negative up, positive down), which that call takes; a call without
  // wheel leaves them for the next one that asks, as a wheel driver keeps
  // its counter for the program that reads it.
  uint16_t position(int* x, int* y, int* wheel = nullptr);
  // Drops latched presses and wheel notches: clicks and turns made before
  // a caller began to look.
  void forgetPresses() { latched_ = wheel_ = 0; }
  void setHorizontalRange(int minX, int maxX);
  void setVerticalRange(int minY, int maxY);

  // Host side: the terminal reported the pointer at a cell (0-based) with
  // these buttons down.
  void report(int col, int row, uint16_t buttons);
  bool available() const { return available_; }
  // Buttons down now, as the terminal last reported them.
  uint16_t buttonsHeld() const { return available_ ? down_ : 0; }
  // The buttons changed since the last position call reported them (a
  // latched press, or the release of a click reported as down): a caller
  // looking again sees something new at once.
  // Wheel notches not yet taken count as a change too.
  bool changePending() const {
    return available_ && (latched_ != 0 || reported_ != down_ || wheel_ != 0);
  }
  // Host side: the wheel turned by notches (negative up), counted until a
  // position call takes them.
  void turnWheel(int notches);

 private:
  bool available_ = false;
  int buttons_ = 3;
  bool visible_ = false;
  int x_ = 0, y_ = 0;
  uint16_t down_ = 0;
  uint16_t latched_ = 0;  // pressed since the last position call
  static constexpr int kWheelLimit = 127;
  int wheel_ = 0;                // notches not yet taken
  uint16_t reported_ = 0;        // what the last position call reported
  int pressX_ = 0, pressY_ = 0;  // where the latest of those presses was
  int minX_ = 0, maxX_ = 639, minY_ = 0, maxY_ = 199;
};

}  // namespace platform
