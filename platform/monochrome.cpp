#include "platform/monochrome.h"

namespace platform {

namespace {

// Grey level of the 16 PC colours, 0 (black) to 8 (white).
constexpr int kGrey[16] = {0, 1, 4, 5, 2, 3, 4, 6, 3, 4, 6, 7, 5, 6, 7, 8};

constexpr uint8_t kBlack = 0, kBlue = 1, kDarkGrey = 8;
// Code page 437's shades, box lines and blocks.
constexpr uint8_t kFirstGraphic = 0xB0, kLastGraphic = 0xDF;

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

MonoLook MonochromeCellLook(uint8_t ch, uint8_t attr) {
  MonoLook look = MonochromeLook(attr);
  if (ch >= kFirstGraphic && ch <= kLastGraphic) look.bold = false;
  return look;
}

}  // namespace platform
