#include "ops/frequencies.h"

#include <cstdlib>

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
  for (const Frequency& f : FrequenciesOf(field))
    if (f.khz == khz) return true;
  return false;
}

}  // namespace ops
