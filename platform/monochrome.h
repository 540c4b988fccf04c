// How a monochrome screen shows a PC colour attribute, in the looks that a
// terminal without colours has: normal, bright (bold), reverse, underline,
// blinking, or nothing at all.
#pragma once

#include <cstdint>

namespace platform {

struct MonoLook {
  bool bold = false, reverse = false, underline = false, blink = false;
  bool hidden = false;  // text in its own background colour: only the background shows
  bool operator==(const MonoLook&) const = default;
};

// The rules, from the colours' grey levels:
// - reverse when the background is lighter than the text (black on grey,
//   the highlight of every list);
// - underline for blue text on black, as on the PC's monochrome display,
//   and for text on a middle-grey ground (green, cyan, red, magenta, brown)
//   that is not reversed: that ground is the one thing a terminal cannot
//   show, and it is what marks tagged lines and the key labels;
// - bold for the bright colours, dark grey excepted;
// - blink for bit 7; hidden when text and background are the same colour.
MonoLook MonochromeLook(uint8_t attr);

// The look of one cell: as its attribute's, but a line-drawing, shade or
// block character (code page 437's 0xB0 to 0xDF) is never bold. Those
// glyphs reach the edges of their cell, and a terminal that draws bold by
// striking the glyph again a pixel to the right (xterm) leaves that pixel
// in the next cell when the glyph is replaced: rows of dots where a bold
// frame was. Frames and shades show plain, on every terminal alike.
MonoLook MonochromeCellLook(uint8_t ch, uint8_t attr);

}  // namespace platform
