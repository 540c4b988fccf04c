#include "platform/monochrome.h"

namespace platform {

namespace {

// Grey level of the 16 PC colours, 0 (black) to 8 (white).
constexpr int kGrey[16] = {0, 1, 4, 5, 2, 3, 4, 6, 3, 4, 6, 7, 5, 6, 7, 8};

constexpr uint8_t kBlack = 0, kBlue = 1, kDarkGrey = 8;

bool MiddleGround(uint8_t bg) {
  return bg >= 2 && bg <= 6;
}

}  // namespace

MonoLook MonochromeLook(uint8_t attr) {
  const uint8_t fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
  MonoLook look;
  look.blink = (attr & 0x80) != 0;
  look.hidden = fg == bg;
  look.reverse = kGrey[bg] > kGrey[fg];
  look.bold = (fg & 8) != 0 && fg != kDarkGrey;
  look.underline =
      ((fg & 7) == kBlue && bg == kBlack) || (MiddleGround(bg) && !look.reverse && !look.hidden);
  return look;
}

}  // namespace platform
