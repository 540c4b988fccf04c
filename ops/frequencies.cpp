#include "ops/frequencies.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace ops {

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Where the number that starts at field[start], a digit, ends: its digits,
// then a point and more digits when a digit follows the point.
size_t NumberEnd(std::string_view field, size_t start) {
  size_t i = start;
  while (i < field.size() && IsDigit(field[i])) ++i;
  if (i + 1 < field.size() && field[i] == '.' && IsDigit(field[i + 1])) {
    ++i;
    while (i < field.size() && IsDigit(field[i])) ++i;
  }
  return i;
}

// The value of a number NumberEnd found: a whole number of up to 15
// digits is its own exact value, any other goes through strtod (of digits
// and one point, it always converts whole), with no allocation for one of
// a usual length.
double KhzOf(std::string_view number) {
  if (number.size() <= 15 && number.find('.') == std::string_view::npos) {
    double whole = 0;
    for (const char c : number) whole = whole * 10 + (c - '0');
    return whole;
  }
  char text[64];
  if (number.size() >= sizeof text) return std::strtod(std::string(number).c_str(), nullptr);
  std::memcpy(text, number.data(), number.size());
  text[number.size()] = 0;
  return std::strtod(text, nullptr);
}

// Calls found(number) for each number of the field, left to right, until
// it returns true; whether one did.
template <class Found>
bool EachNumber(std::string_view field, Found found) {
  for (size_t i = 0; i < field.size();) {
    if (!IsDigit(field[i])) {
      ++i;
      continue;
    }
    const size_t end = NumberEnd(field, i);
    if (found(field.substr(i, end - i))) return true;
    i = end;
  }
  return false;
}

}  // namespace

std::vector<Frequency> FrequenciesOf(std::string_view field) {
  std::vector<Frequency> out;
  EachNumber(field, [&out](std::string_view number) {
    out.push_back({std::string(number), KhzOf(number)});
    return false;
  });
  return out;
}

bool ListsFrequency(std::string_view field, double khz) {
  return ListsFrequencyWithin(field, {khz, khz});
}

bool ListsFrequencyWithin(std::string_view field, KhzRange range) {
  return EachNumber(field, [&range](std::string_view number) {
    const double khz = KhzOf(number);
    return range.low <= khz && khz <= range.high;
  });
}

std::vector<std::string> FrequencyFields(std::span<const Frequency> frequencies, size_t width) {
  std::vector<std::string> fields;
  for (const Frequency& f : frequencies) {
    const std::string_view text = std::string_view(f.text).substr(0, width);
    if (fields.empty() || fields.back().size() + 1 + text.size() > width) {
      fields.emplace_back(text);
    } else {
      fields.back() += ' ';
      fields.back() += text;
    }
  }
  return fields;
}

KhzRange WithinOneKhz(int64_t hz) {
  // Each end divided once, so that it is the very double a schedule's or
  // an entry's text of that kHz parses to.
  return {double(hz - 1000) / 1000, double(hz + 1000) / 1000};
}

}  // namespace ops
