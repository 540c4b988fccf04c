#include "platform/text_parts.h"

#include <cstdint>

namespace platform {

std::string_view TrimBlanks(std::string_view s, std::string_view blanks) {
  return TrimTrailingBlanks(TrimLeadingBlanks(s, blanks), blanks);
}

std::string_view TrimLeadingBlanks(std::string_view s, std::string_view blanks) {
  const size_t a = s.find_first_not_of(blanks);
  return a == std::string_view::npos ? std::string_view() : s.substr(a);
}

std::string_view TrimTrailingBlanks(std::string_view s, std::string_view blanks) {
  const size_t e = s.find_last_not_of(blanks);
  return e == std::string_view::npos ? std::string_view() : s.substr(0, e + 1);
}

std::vector<std::string_view> Split(std::string_view s, char by) {
  std::vector<std::string_view> parts;
  for (size_t at = 0;;) {
    const size_t end = s.find(by, at);
    parts.push_back(s.substr(at, end == std::string_view::npos ? end : end - at));
    if (end == std::string_view::npos) return parts;
    at = end + 1;
  }
}

std::vector<std::string_view> SplitLines(std::string_view s) {
  std::vector<std::string_view> lines;
  for (size_t at = 0;;) {
    const size_t end = s.find_first_of("\r\n", at);
    lines.push_back(s.substr(at, end == std::string_view::npos ? end : end - at));
    if (end == std::string_view::npos) return lines;
    at = end + (s[end] == '\r' && end + 1 < s.size() && s[end + 1] == '\n' ? 2 : 1);
  }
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
  const size_t len = b >= 0xC2 && b <= 0xDF   ? 2
                     : b >= 0xE0 && b <= 0xEF ? 3
                     : b >= 0xF0 && b <= 0xF4 ? 4
                                              : 0;
  if (len == 0) return {Utf8Char::kInvalid, 0, 1};
  char32_t u = b & (0x7F >> len);
  for (size_t n = 1; n < len; ++n) {
    if (n >= s.size()) return {Utf8Char::kIncomplete, 0, s.size()};
    const uint8_t c = uint8_t(s[n]);
    if ((c & 0xC0) != 0x80) return {Utf8Char::kInvalid, 0, n};
    u = u << 6 | (c & 0x3F);
  }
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

}  // namespace platform
