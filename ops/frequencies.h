// The frequencies of an entry: the numbers its free-text frequency field
// lists, in kHz as the listener wrote them. Tuning the receiver and the
// command-line queries read the field through this one rule.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ops {

struct Frequency {
  std::string text;  // the number as written: "6180", "16.3"
  double khz;        // its value in kHz
};

// The numbers of a frequency field, left to right. A number is a run of
// digits, with at most one decimal point followed by more digits ("16.3");
// everything else (blanks, commas, slashes, dashes, words) separates
// numbers and is skipped. A point not between two digits separates too, so
// "12." is 12 and ".5" is 5. Never fails; a field without digits gives none.
std::vector<Frequency> FrequenciesOf(std::string_view field);

// Whether the field lists `khz` as one of its numbers, compared by value:
// 9580 matches "9580 11945" and "9580.0", not "19580" or "958".
bool ListsFrequency(std::string_view field, double khz);

// The frequency fields of `width` characters (1 or more) that together
// list every one of `frequencies` (their texts, in the order given,
// blank-separated): each field takes the next ones as long as they fit,
// so that each is as full as the width allows in that order. A text
// longer than the width is cut to fill a field of its own. None for none.
std::vector<std::string> FrequencyFields(std::span<const Frequency> frequencies, size_t width);

// kHz from low to high, both included.
struct KhzRange {
  double low = 0, high = 0;
};

// Whether the field lists a number within the range, by value as
// ListsFrequency compares ("9579.5 11945" is within 9579.5 to 9581.5).
bool ListsFrequencyWithin(std::string_view field, KhzRange range);

// The kHz within 1 kHz of a frequency of hz (0 or more), both ends
// included: 9579 to 9581 for 9580000; for 9580123, 9579.123 to 9581.123,
// each end the value its text parses to, so that a number written so is
// within.
KhzRange WithinOneKhz(int64_t hz);

}  // namespace ops
