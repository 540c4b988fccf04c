#include "platform/charset.h"

#include <iconv.h>
#include <langinfo.h>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <map>
#include <optional>

#include "platform/cp437.h"
#include "platform/text_parts.h"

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
// The codeset of the C and POSIX locales.
constexpr char kAsciiCodeset[] = "ANSI_X3.4-1968";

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

// The character that a UTF-8 sequence at text[i] encodes, moving i past it;
// a byte that starts no valid sequence gives 0xFFFD and moves on by one.
char32_t NextUtf8(std::string_view text, size_t& i) {
  const Utf8Char c = DecodeUtf8Char(text.substr(i));
  i += c.kind == Utf8Char::kChar ? c.length : 1;
  return c.kind == Utf8Char::kChar ? c.ch : 0xFFFD;
}

bool LocaleIsUtf8() {
  const char* cs = nl_langinfo(CODESET);
  return cs && (std::strcmp(cs, "UTF-8") == 0 || std::strcmp(cs, "utf8") == 0);
}

// Whether u is a control character: C0, DEL or C1.
bool IsControl(char32_t u) {
  return u < 0x20 || (u >= 0x7F && u < 0xA0);
}

// The locales whose transliteration rules stand in for the C locale's, the
// first installed.
constexpr const char* kRulesLocales[] = {"C.UTF-8", "C.utf8", "en_US.UTF-8", "en_US.utf8"};

}  // namespace

Transliterator::Transliterator(Into into)
    : cd_(iconv_open(into == Into::kAscii ? "ASCII//TRANSLIT" : "CP437//TRANSLIT", "UTF-32LE")),
      ascii_(into == Into::kAscii) {
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  if (current && std::strcmp(current, "C") != 0 && std::strcmp(current, "POSIX") != 0) return;
  for (const char* name : kRulesLocales)
    if ((rules_ = newlocale(LC_CTYPE_MASK, name, locale_t(0))) != locale_t(0)) break;
}

Transliterator::~Transliterator() {
  if (cd_ != iconv_t(-1)) iconv_close(cd_);
  if (rules_ != locale_t(0)) freelocale(rules_);
}

std::string Transliterator::cp437Of(char32_t u) {
  if (IsControl(u)) return {};
  uint8_t code;
  if (UnicodeToCp437(u, &code) && !(ascii_ && (code >= 0x7F || code < 0x20)))
    return std::string(1, char(code));
  if (cd_ == iconv_t(-1) || u > 0x10FFFF) return {};
  char in[4] = {char(u & 0xFF), char((u >> 8) & 0xFF), char((u >> 16) & 0xFF), char(u >> 24)};
  char out[64];
  char* inp = in;
  char* outp = out;
  size_t inLeft = sizeof in, outLeft = sizeof out;
  // The rules are looked up while converting, in the thread's locale.
  const locale_t before = rules_ != locale_t(0) ? uselocale(rules_) : locale_t(0);
  iconv(cd_, nullptr, nullptr, nullptr, nullptr);
  const size_t done = iconv(cd_, &inp, &inLeft, &outp, &outLeft);
  if (before != locale_t(0)) uselocale(before);
  if (done == size_t(-1) || inLeft != 0) return {};
  std::string form(out, size_t(outp - out));
  // "?" is what the rules give a character they have no form for.
  if (form.empty() || form == "?") return {};
  for (const char c : form)
    if (uint8_t(c) < 0x20 || uint8_t(c) == 0x7F) return {};
  return form;
}

bool KeyCodeOf(char32_t u, uint8_t* code) {
  if (IsControl(u)) return false;
  if (UnicodeToCp437(u, code)) return true;
  Transliterator rules;
  const std::string form = rules.cp437Of(u);
  if (form.size() != 1) return false;
  *code = uint8_t(form[0]);
  return true;
}

Charset::Charset() {
  for (int c = 0; c < 256; ++c) out_[c] = Glyph{Glyph::kChar, Cp437ToUnicode(uint8_t(c)), 0, 0};
  in_.fill(-1);
  inSmall_.fill(-1);
}

Charset Charset::EightBit(const std::string& name) {
  Charset cs;
  cs.utf8_ = false;
  cs.name_ = name;
  const std::map<uint8_t, char32_t> high = HighBytes(name);
  std::map<char32_t, uint8_t> byteOf;
  Transliterator rules;
  for (const auto& [b, u] : high) {
    byteOf.emplace(u, b);
    uint8_t code;
    if (UnicodeToCp437(u, &code)) {
      cs.in_[b - 0x80] = code;
      continue;
    }
    if (UnicodeToCp437(Latin1Small(u), &code)) cs.inSmall_[b - 0x80] = code;
    cs.nearest_[b - 0x80] = rules.cp437Of(u);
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
  if (byte < 0x80) return false;
  if (in_[byte - 0x80] >= 0) {
    *code = uint8_t(in_[byte - 0x80]);
    return true;
  }
  const std::string& form = nearest_[byte - 0x80];
  if (form.size() != 1) return false;
  *code = uint8_t(form[0]);
  return true;
}

std::string Charset::text(std::string_view cp437) const {
  std::string out;
  out.reserve(cp437.size());
  for (const char byte : cp437) {
    const Glyph& g = out_[uint8_t(byte)];
    if (utf8_)
      AppendUtf8(out, g.ch);
    else
      out += g.kind == Glyph::kChar ? char(g.byte) : char(g.ch);
  }
  return out;
}

std::string Charset::cp437Of(std::string_view typed, bool smallForCapitals) const {
  std::string out;
  out.reserve(typed.size());
  std::optional<Transliterator> rules;  // opened at the first character that needs it
  for (size_t i = 0; i < typed.size();) {
    uint8_t code = uint8_t(kReplacementChar);
    std::string form;
    if (utf8_) {
      const char32_t u = NextUtf8(typed, i);
      if (u < 0x20 || u == 0x7F) {
        code = uint8_t(u);
      } else if (!UnicodeToCp437(u, &code) &&
                 !(smallForCapitals && UnicodeToCp437(Latin1Small(u), &code))) {
        code = uint8_t(kReplacementChar);
        if (u != 0xFFFD) {
          if (!rules) rules.emplace();
          form = rules->cp437Of(u);
        }
      }
    } else {
      const uint8_t b = uint8_t(typed[i++]);
      if (b < 0x80)
        code = b;
      else if (in_[b - 0x80] >= 0)
        code = uint8_t(in_[b - 0x80]);
      else if (smallForCapitals && inSmall_[b - 0x80] >= 0)
        code = uint8_t(inSmall_[b - 0x80]);
      else
        form = nearest_[b - 0x80];
    }
    if (!form.empty())
      out += form;
    else
      out += char(code);
  }
  return out;
}

bool Recode(std::string_view text, const char* from, const char* to, std::string* out) {
  out->clear();
  iconv_t cd = iconv_open(to, from);
  if (cd == iconv_t(-1)) return false;
  std::string buf(text.size() * 4 + 16, '\0');  // room for any one set's longest form
  char* inp = const_cast<char*>(text.data());
  size_t inLeft = text.size();
  bool ok = true;
  while (inLeft > 0) {
    char* outp = buf.data();
    size_t outLeft = buf.size();
    const size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
    out->append(buf.data(), buf.size() - outLeft);
    if (r != size_t(-1)) break;
    if (errno != E2BIG) {
      ok = false;
      break;
    }
  }
  iconv_close(cd);
  if (!ok) out->clear();
  return ok;
}

namespace {

// How many bytes at the start of s are ASCII: eight are tested at a time.
size_t AsciiRun(std::string_view s) {
  size_t at = 0;
  for (; at + 8 <= s.size(); at += 8) {
    uint64_t w;
    std::memcpy(&w, s.data() + at, sizeof w);
    if (w & 0x8080808080808080ull) break;
  }
  while (at < s.size() && uint8_t(s[at]) < 0x80) ++at;
  return at;
}

TextEncoding EncodingOf(std::string_view s) {
  bool beyondAscii = false;
  for (size_t at = AsciiRun(s); at < s.size(); at += AsciiRun(s.substr(at))) {
    const Utf8Char c = DecodeUtf8Char(s.substr(at));
    if (c.kind != Utf8Char::kChar) return TextEncoding::kLatin1;
    beyondAscii = true;
    at += c.length;
  }
  return beyondAscii ? TextEncoding::kUtf8 : TextEncoding::kAscii;
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

std::string TextAsUtf8(std::string_view bytes, TextEncoding* encoding) {
  const TextEncoding e = EncodingOf(bytes);
  if (encoding) *encoding = e;
  if (e == TextEncoding::kUtf8 && bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark)
    bytes.remove_prefix(kByteOrderMark.size());
  if (e != TextEncoding::kLatin1) return std::string(bytes);
  std::string utf8;
  utf8.reserve(bytes.size() + bytes.size() / 8);
  for (size_t at = 0; at < bytes.size();) {
    const size_t run = AsciiRun(bytes.substr(at));
    utf8.append(bytes.substr(at, run));
    at += run;
    if (at < bytes.size()) AppendUtf8(utf8, char32_t(uint8_t(bytes[at++])));
  }
  return utf8;
}

// The C and POSIX locales name no set of a terminal, nor does a locale that
// is not installed: those run as UTF-8, the set of today's terminals, when
// a UTF-8 locale is there to be had. Only the character type is set, so
// number formatting stays as the program expects.
Charset LocaleCharset() {
  std::setlocale(LC_CTYPE, "");
  if (LocaleIsUtf8()) return Charset();
  const char* cs = nl_langinfo(CODESET);
  const std::string name = cs ? cs : "";
  if (name != kAsciiCodeset) return Charset::EightBit(name);
  for (const char* utf8 : {"C.UTF-8", "C.utf8", "en_US.UTF-8"})
    if (std::setlocale(LC_CTYPE, utf8) && LocaleIsUtf8()) return Charset();
  return Charset::EightBit(name);
}

}  // namespace platform
