/*
 * Works on byte strings without any shared state. Trimming and splitting return views into the
 * caller's text, while case changes and VisibleText build new strings. A test of eight bytes at a
 * time underlies both printable-ASCII checks. VisibleText ties the parts together: it copies
 * printable runs found by PrintableAsciiRun and hands whatever stops a run to DecodeUtf8Char to
 * choose between copying and escaping.
 */
#include "platform/text_parts.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>

namespace platform {

namespace {

// Whether c is one of the blanks, compared byte by byte: the sets are a
// byte or two, and a search of the set for each byte of the text costs a
// call where a comparison will do.
bool IsBlank(char c, std::string_view blanks) {
  for (const char b : blanks)
    if (c == b) return true;
  return false;
}

// Where the byte c comes next in s from `at`; s.size() when it does not.
size_t NextOf(std::string_view s, size_t at, char c) {
  // The bound check keeps memchr from being called at the end of the text, where `at` lands after
  // a trailing line end, or on an empty view whose data may be null.
  const void* p = at < s.size() ? std::memchr(s.data() + at, c, s.size() - at) : nullptr;
  return p ? size_t(static_cast<const char*>(p) - s.data()) : s.size();
}

}  // namespace

std::string_view TrimBlanks(std::string_view s, std::string_view blanks) {
  return TrimTrailingBlanks(TrimLeadingBlanks(s, blanks), blanks);
}

std::string_view TrimLeadingBlanks(std::string_view s, std::string_view blanks) {
  size_t a = 0;
  while (a < s.size() && IsBlank(s[a], blanks)) ++a;
  return a == s.size() ? std::string_view() : s.substr(a);
}

std::string_view TrimTrailingBlanks(std::string_view s, std::string_view blanks) {
  size_t e = s.size();
  while (e > 0 && IsBlank(s[e - 1], blanks)) --e;
  return e == 0 ? std::string_view() : s.substr(0, e);
}

std::vector<std::string_view> Split(std::string_view s, char by) {
  std::vector<std::string_view> parts;
  for (size_t at = 0;;) {
    const size_t end = s.find(by, at);
    // After a trailing separator `at` equals s.size(), which substr accepts, so "a," yields "a"
    // and then an empty part.
    parts.push_back(s.substr(at, end == std::string_view::npos ? end : end - at));
    if (end == std::string_view::npos) return parts;
    at = end + 1;
  }
}

std::vector<std::string_view> SplitLines(std::string_view s) {
  std::vector<std::string_view> lines;
  // The next LF and the next CR, each looked for again only once passed:
  // a file without CR is searched for one CR once.
  size_t lf = NextOf(s, 0, '\n'), cr = NextOf(s, 0, '\r');
  for (size_t at = 0;;) {
    // A position already passed is stale and searched for again. "Not found" is s.size(), which
    // `at` never exceeds, so it is never searched for twice.
    if (lf < at) lf = NextOf(s, at, '\n');
    if (cr < at) cr = NextOf(s, at, '\r');
    const size_t end = std::min(lf, cr);
    lines.push_back(s.substr(at, end - at));
    if (end == s.size()) return lines;
    // CR LF counts as one line end: in "a\r\nb" the CR is at 1, so the next line starts at 3 and
    // the LF at 2 is skipped as passed.
    at = end + (s[end] == '\r' && end + 1 < s.size() && s[end + 1] == '\n' ? 2 : 1);
  }
}

namespace {

constexpr uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;

// Zero exactly when every byte of w is printable ASCII: with no high bit
// set, a byte below 0x20 borrows into its own high bit when 0x20 is taken
// away, and 0x7F carries into it when 1 is added.
uint64_t NotPrintable(uint64_t w) {
  // A borrow or carry can spill into the neighbouring byte, but only out of a byte that is itself
  // not printable. The result therefore tells whether the word holds a bad byte, not which one it
  // is.
  return (w & kHighs) | ((w - 0x20 * kOnes) & kHighs) | ((w + kOnes) & kHighs);
}

bool IsPrintableByte(char c) {
  return uint8_t(c) >= 0x20 && uint8_t(c) < 0x7F;
}

}  // namespace

size_t PrintableAsciiRun(std::string_view s) {
  size_t at = 0;
  for (; at + 8 <= s.size(); at += 8) {
    uint64_t w;
    std::memcpy(&w, s.data() + at, sizeof w);
    // The byte loop below finds the exact place within this word; it also handles the last bytes
    // when fewer than eight remain.
    if (NotPrintable(w) != 0) break;
  }
  while (at < s.size() && IsPrintableByte(s[at])) ++at;
  return at;
}

bool IsPrintableAscii(std::string_view s) {
  if (s.size() < 8) return std::all_of(s.begin(), s.end(), IsPrintableByte);
  uint64_t w, bad = 0;
  for (size_t at = 0; at + 8 < s.size(); at += 8) {
    std::memcpy(&w, s.data() + at, sizeof w);
    bad |= NotPrintable(w);
  }
  // The last word may overlap one already tested: with 13 bytes the loop tests 0 to 7 and this
  // reads 5 to 12. With exactly 8 the loop does not run and this is the only test.
  std::memcpy(&w, s.data() + s.size() - 8, sizeof w);
  return (bad | NotPrintable(w)) == 0;
}

char AsciiUpperOf(char c) {
  return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

std::string AsciiLower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

std::string AsciiUpper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = AsciiUpperOf(c);
  return out;
}

char32_t Latin1Small(char32_t c) {
  const bool capital = (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7);
  return capital ? c + 0x20 : c;
}

Utf8Char DecodeUtf8Char(std::string_view s) {
  const uint8_t b = uint8_t(s[0]);
  if (b < 0x80) return {Utf8Char::kChar, b, 1};
  // Continuation bytes (0x80-0xBF), 0xC0, 0xC1 and anything above 0xF4 cannot start a character
  // and get 0.
  const size_t len = b >= 0xC2 && b <= 0xDF   ? 2
                     : b >= 0xE0 && b <= 0xEF ? 3
                     : b >= 0xF0 && b <= 0xF4 ? 4
                                              : 0;
  if (len == 0) return {Utf8Char::kInvalid, 0, 1};
  // The shift leaves the lead byte's payload bits: 5, 4 or 3 for lengths 2, 3 and 4. For C3 A9
  // this gives 3, and the loop makes 3 << 6 | 0x29 = 0xE9.
  char32_t u = b & (0x7F >> len);
  for (size_t n = 1; n < len; ++n) {
    if (n >= s.size()) return {Utf8Char::kIncomplete, 0, s.size()};
    const uint8_t c = uint8_t(s[n]);
    // The offending byte is left out of the length so that it can start the next character: E2 41
    // gives length 1, and 41 is then read as 'A'.
    if ((c & 0xC0) != 0x80) return {Utf8Char::kInvalid, 0, n};
    u = u << 6 | (c & 0x3F);
  }
  // The smallest value that needs each length, indexed by len. E0 80 80 decodes to 0, below 0x800,
  // and so is refused as overlong.
  static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  const bool valid = u >= kLeast[len] && u <= 0x10FFFF && (u < 0xD800 || u > 0xDFFF);
  return {valid ? Utf8Char::kChar : Utf8Char::kInvalid, valid ? u : 0, len};
}

void AppendUtf8(std::string& out, char32_t u) {
  if (u < 0x80) {
    out += char(u);
  } else if (u < 0x800) {
    out += char(0xC0 | (u >> 6));
    out += char(0x80 | (u & 0x3F));
  } else if (u < 0x10000) {
    // For example U+20AC becomes E2 82 AC: the top 4 bits, then two groups of 6.
    out += char(0xE0 | (u >> 12));
    out += char(0x80 | ((u >> 6) & 0x3F));
    out += char(0x80 | (u & 0x3F));
  } else {
    out += char(0xF0 | (u >> 18));
    out += char(0x80 | ((u >> 12) & 0x3F));
    out += char(0x80 | ((u >> 6) & 0x3F));
    out += char(0x80 | (u & 0x3F));
  }
}

namespace {

struct CharRange {
  char32_t first, last;
};
constexpr CharRange kZeroWidth[] = {
    {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x0610, 0x061A},
    {0x064B, 0x065F}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x200B, 0x200F},
    {0x20D0, 0x20FF}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F}, {0xFEFF, 0xFEFF},
};
constexpr CharRange kDoubleWidth[] = {
    {0x1100, 0x115F},   {0x2E80, 0x303E},   {0x3041, 0x33FF},   {0x3400, 0x4DBF},
    {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},
    {0xFE10, 0xFE19},   {0xFE30, 0xFE6F},   {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},
    {0x1F300, 0x1F64F}, {0x1F900, 0x1F9FF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
};

// Both ends of a range belong to it.
bool InRanges(char32_t u, std::span<const CharRange> ranges) {
  return std::any_of(ranges.begin(), ranges.end(),
                     [u](const CharRange& r) { return u >= r.first && u <= r.last; });
}

}  // namespace

int CharWidth(char32_t u) {
  // Neither table holds anything below 0x300, so this skips both scans for common text. Control
  // characters also come out as 1 here.
  if (u < 0x300) return 1;
  if (InRanges(u, kZeroWidth)) return 0;
  return InRanges(u, kDoubleWidth) ? 2 : 1;
}

std::string VisibleText(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    const size_t run = PrintableAsciiRun(text.substr(at));
    for (const char c : text.substr(at, run)) {
      // Doubling a backslash from the text keeps it distinct from the escapes written below.
      if (c == '\\') out += '\\';
      out += c;
    }
    at += run;
    // Past this point text[at] exists and is not printable ASCII, which meets DecodeUtf8Char's
    // need for a non-empty text.
    if (at == text.size()) break;
    const Utf8Char c = DecodeUtf8Char(text.substr(at));
    if (c.kind == Utf8Char::kChar && c.ch >= 0xA0) {
      out.append(text.substr(at, c.length));
      at += c.length;
    } else if (c.kind == Utf8Char::kChar && c.ch >= 0x80) {
      // Only 0x80 to 0x9F reach this branch, so two hex digits after the fixed "00" are enough.
      out += "\\u00";
      out += kHex[c.ch >> 4];
      out += kHex[c.ch & 0xF];
      at += c.length;
    } else if (text[at] == '\t') {
      out += "\\t";
      ++at;
    } else {
      // Steps one byte, whatever length the decoder gave, so that each bad byte is shown: a text
      // ending in E2 82 gives \xE2 and then \x82. The unsigned type keeps b >> 4 within the 16
      // digits.
      const uint8_t b = uint8_t(text[at++]);
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 0xF];
    }
  }
  return out;
}

}  // namespace platform
