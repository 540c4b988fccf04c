#include "platform/charset.h"

#include <iconv.h>

#include <map>

#include "platform/cp437.h"

namespace platform {

namespace {

// Lines, corners, shades and blocks of the code page (0xB0 to 0xDF), as
// the VT100 line-drawing letters and as the nearest plain character. The
// line-drawing set has single lines only, so double lines take those.
constexpr char kLineLetters[] =
    "aaaxuuukkuxkjjjk"   // 0xB0 ░▒▓│┤╡╢╖╕╣║╗╝╜╛┐
    "mvwtqnttmlvwtqnv"   // 0xC0 └┴┬├─┼╞╟╚╔╩╦╠═╬╧
    "vwwmmllnnjl00000";  // 0xD0 ╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀
constexpr char kLinePlain[] =
    ".:#|++++++|+++++"
    "++++-++++++++=++"
    "+++++++++++#####";
constexpr uint8_t kFirstLine = 0xB0, kLastLine = 0xDF;

// The arrows the scroll bar draws: ↑ ↓ → ←.
struct ArrowGlyph {
  uint8_t code;
  char letter, plain;
};
constexpr ArrowGlyph kArrows[] = {
    {0x18, '-', '^'}, {0x19, '.', 'v'}, {0x1A, '+', '>'}, {0x1B, ',', '<'}};

bool LineGlyph(uint8_t code, Glyph* g) {
  char letter = 0, plain = 0;
  if (code >= kFirstLine && code <= kLastLine) {
    letter = kLineLetters[code - kFirstLine];
    plain = kLinePlain[code - kFirstLine];
  }
  for (const ArrowGlyph& a : kArrows) {
    if (a.code == code) {
      letter = a.letter;
      plain = a.plain;
    }
  }
  if (!letter) return false;
  *g = Glyph{Glyph::kLine, char32_t(plain), uint8_t(plain), letter};
  return true;
}

// The characters that the bytes 0x80 to 0xFF stand for in the set; bytes
// that convert to nothing, to more than one character or to a C1 control
// are left out.
std::map<uint8_t, char32_t> HighBytes(const std::string& name) {
  std::map<uint8_t, char32_t> bytes;
  iconv_t cd = iconv_open("UTF-32LE", name.c_str());
  if (cd == iconv_t(-1)) return bytes;
  for (int b = 0x80; b <= 0xFF; ++b) {
    char in = char(b);
    unsigned char out[8] = {};
    char* inp = &in;
    char* outp = reinterpret_cast<char*>(out);
    size_t inLeft = 1, outLeft = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);  // initial state for each byte
    if (iconv(cd, &inp, &inLeft, &outp, &outLeft) == size_t(-1) || inLeft != 0 ||
        outLeft != sizeof out - 4)
      continue;
    char32_t u = char32_t(out[0] | out[1] << 8 | out[2] << 16 | uint32_t(out[3]) << 24);
    if (u < 0xA0) continue;
    bytes[uint8_t(b)] = u;
  }
  iconv_close(cd);
  return bytes;
}

}  // namespace

Charset::Charset() {
  for (int c = 0; c < 256; ++c) out_[c] = Glyph{Glyph::kChar, Cp437ToUnicode(uint8_t(c)), 0, 0};
  in_.fill(-1);
}

Charset Charset::EightBit(const std::string& name) {
  Charset cs;
  cs.utf8_ = false;
  cs.name_ = name;
  const std::map<uint8_t, char32_t> high = HighBytes(name);
  std::map<char32_t, uint8_t> byteOf;
  for (const auto& [b, u] : high) {
    byteOf.emplace(u, b);
    uint8_t code;
    if (UnicodeToCp437(u, &code)) cs.in_[b - 0x80] = code;
  }
  for (int c = 0; c < 256; ++c) {
    const char32_t u = Cp437ToUnicode(uint8_t(c));
    Glyph& g = cs.out_[c];
    if (u >= 0x20 && u < 0x7F) {
      g = Glyph{Glyph::kChar, u, uint8_t(u), 0};
    } else if (auto it = byteOf.find(u); it != byteOf.end()) {
      g = Glyph{Glyph::kChar, u, it->second, 0};
    } else if (!LineGlyph(uint8_t(c), &g)) {
      g = Glyph{Glyph::kReplacement, kReplacementChar, uint8_t(kReplacementChar), 0};
    }
  }
  return cs;
}

bool Charset::toCp437(uint8_t byte, uint8_t* code) const {
  if (byte < 0x80 || in_[byte - 0x80] < 0) return false;
  *code = uint8_t(in_[byte - 0x80]);
  return true;
}

}  // namespace platform
