#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ops/frequencies.h"

namespace {

std::vector<std::string> Texts(std::string_view field) {
  std::vector<std::string> out;
  for (const ops::Frequency& f : ops::FrequenciesOf(field)) out.push_back(f.text);
  return out;
}

}  // namespace

TEST(FrequenciesOf, NumbersOfTheField) {
  struct Case {
    std::string field;
    std::vector<std::string> numbers;
  } cases[] = {
      {"980 6180 11780                ", {"980", "6180", "11780"}},
      {"                              ", {}},
      {"AM only, see notes            ", {}},
      {"  6180,  9580/11945; 15.3-17  ", {"6180", "9580", "11945", "15.3", "17"}},
      {"16.3 kHz (VLF)                ", {"16.3"}},
      {"12. .5 1.2.3                  ", {"12", "5", "1.2", "3"}},
      {"approx 7200 LSB 3rd harmonic  ", {"7200", "3"}},
      // 30 characters full, the last number touching the end.
      {"5900 5910 5920 5930 5940 59501", {"5900", "5910", "5920", "5930", "5940", "59501"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Texts(c.field), c.numbers) << '"' << c.field << '"';
}

TEST(FrequenciesOf, ValuesInKhz) {
  auto f = ops::FrequenciesOf("16.3 9580 0.5");
  ASSERT_EQ(f.size(), 3u);
  EXPECT_DOUBLE_EQ(f[0].khz, 16.3);
  EXPECT_DOUBLE_EQ(f[1].khz, 9580);
  EXPECT_DOUBLE_EQ(f[2].khz, 0.5);
}

TEST(ListsFrequency, WholeNumbersOnly) {
  struct Case {
    std::string field;
    double khz;
    bool listed;
  } cases[] = {
      {"9580 11945", 9580, true},  {"19580", 9580, false},     {"958", 9580, false},
      {"9580.0 6000", 9580, true}, {"11945/9580", 9580, true}, {"", 9580, false},
      {"16.3", 16.3, true},        {"16.35", 16.3, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ops::ListsFrequency(c.field, c.khz), c.listed) << c.field << " ? " << c.khz;
}
