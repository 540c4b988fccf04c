// Code page 437, the character set of the PC text screen, and Unicode.
#pragma once

#include <cstdint>

namespace platform {

// The Unicode character shown for a code page 437 byte. Codes 1 to 31 and
// 127 are the screen's glyphs (smileys, card suits, arrows, the house), not
// control characters; code 0 shows as a blank.
char32_t Cp437ToUnicode(uint8_t code);

// The code page 437 byte for a Unicode character; false when the code page
// lacks it. The blank maps to 0x20, never to code 0.
bool UnicodeToCp437(char32_t cp, uint8_t* code);

}  // namespace platform
