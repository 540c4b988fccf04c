#include "platform/text_parts.h"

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

std::string AsciiLower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

std::string AsciiUpper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return out;
}

}  // namespace platform
