#include "ops/frequencies.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace ops {

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

std::vector<Frequency> FrequenciesOf(std::string_view field) {
  std::vector<Frequency> out;
  size_t i = 0;
  while (i < field.size()) {
    if (!IsDigit(field[i])) {
      ++i;
      continue;
    }
    const size_t start = i;
    while (i < field.size() && IsDigit(field[i])) ++i;
    if (i + 1 < field.size() && field[i] == '.' && IsDigit(field[i + 1])) {
      ++i;
      while (i < field.size() && IsDigit(field[i])) ++i;
    }
    std::string text(field.substr(start, i - start));
    // strtod of digits and one point always converts whole.
    const double khz = std::strtod(text.c_str(), nullptr);
    out.push_back({std::move(text), khz});
  }
  return out;
}

bool ListsFrequency(std::string_view field, double khz) {
  return ListsFrequencyWithin(field, {khz, khz});
}

bool ListsFrequencyWithin(std::string_view field, KhzRange range) {
  const auto within = [&range](double khz) { return range.low <= khz && khz <= range.high; };
  // The numbers as FrequenciesOf finds them, read in place: a whole number
  // of up to 15 digits is its own exact value, any other goes through
  // strtod as there.
  size_t i = 0;
  while (i < field.size()) {
    if (!IsDigit(field[i])) {
      ++i;
      continue;
    }
    const size_t start = i;
    double whole = 0;
    while (i < field.size() && IsDigit(field[i])) whole = whole * 10 + (field[i++] - '0');
    bool exact = i - start <= 15;
    if (i + 1 < field.size() && field[i] == '.' && IsDigit(field[i + 1])) {
      ++i;
      while (i < field.size() && IsDigit(field[i])) ++i;
      exact = false;
    }
    if (exact) {
      if (within(whole)) return true;
      continue;
    }
    char text[64];
    const size_t n = std::min(i - start, sizeof text - 1);
    std::memcpy(text, field.data() + start, n);
    text[n] = 0;
    if (i - start < sizeof text && within(std::strtod(text, nullptr))) return true;
    if (i - start >= sizeof text &&
        within(std::strtod(std::string(field.substr(start, i - start)).c_str(), nullptr)))
      return true;
  }
  return false;
}

KhzRange WithinOneKhz(int64_t hz) {
  // Each end divided once, so that it is the very double a schedule's or
  // an entry's text of that kHz parses to.
  return {double(hz - 1000) / 1000, double(hz + 1000) / 1000};
}

std::string KhzText(int64_t hz) {
  std::string text = std::to_string(hz / 1000) + '.';
  const std::string hzPart = std::to_string(1000 + hz % 1000).substr(1);
  const size_t last = hzPart.find_last_not_of('0');
  return text + hzPart.substr(0, last == std::string::npos ? 1 : last + 1);
}

}  // namespace ops
