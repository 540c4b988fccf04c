#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ops/frequencies.h"
#include "screen/rig_status.h"

namespace {

std::vector<std::string> Texts(std::string_view field) {
  std::vector<std::string> out;
  for (const ops::Frequency& f : ops::FrequenciesOf(field)) out.push_back(f.text);
  return out;
}

}  // namespace

TEST(FrequenciesOf, NumbersOfTheField) {
  // A number is a run of digits with at most one point, which needs digits on both sides: "12."
  // gives 12, ".5" gives 5, and "1.2.3" splits into 1.2 and 3. Letters, commas, slashes and
  // hyphens end a number.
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
  // Comparison is by value, so 9580.0 is 9580, and by whole number, so 19580 and 958 do not pass
  // for it.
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

// The kHz text of the tuning reports and of the receiver's reading: to the
// Hz, no trailing zeros, a whole kHz bare or with ".0".
TEST(KhzText, BareOrWithPointZero) {
  struct Case {
    int64_t hz;
    const char* bare;
    const char* pointZero;
  } cases[] = {
      {9580000, "9580", "9580.0"}, {16300, "16.3", "16.3"}, {9581049, "9581.049", "9581.049"},
      {500, "0.5", "0.5"},         {0, "0", "0.0"},         {1000001, "1000.001", "1000.001"}};
  for (const Case& c : cases) {
    EXPECT_EQ(screen::KhzText(c.hz), c.bare) << c.hz;
    EXPECT_EQ(screen::KhzText(c.hz, true), c.pointZero) << c.hz;
  }
}

// The range of --tuned: both ends are the values their texts parse to, so
// an entry written at an end is within, and one a Hz past it is not; the
// text to the Hz.
TEST(WithinOneKhz, EndsAndText) {
  struct Case {
    int64_t hz;
    const char* text;
    const char* low;
    const char* high;
    const char* below;
    const char* above;
  } cases[] = {
      {9580000, "9580.0", "9579", "9581", "9578.999", "9581.001"},
      {9580500, "9580.5", "9579.5", "9581.5", "9579.499", "9581.501"},
      {9580123, "9580.123", "9579.123", "9581.123", "9579.122", "9581.124"},
      {9581049, "9581.049", "9580.049", "9582.049", "9580.048", "9582.05"},
      {16300, "16.3", "15.3", "17.3", "15.299", "17.301"},
      // 2047.043 + 1 as doubles falls short of 2048.043.
      {2047043, "2047.043", "2046.043", "2048.043", "2046.042", "2048.044"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(screen::KhzText(c.hz, true), c.text);
    const ops::KhzRange r = ops::WithinOneKhz(c.hz);
    EXPECT_TRUE(ops::ListsFrequencyWithin(std::string("x ") + c.low, r)) << c.text;
    EXPECT_TRUE(ops::ListsFrequencyWithin(std::string(c.high) + " x", r)) << c.text;
    EXPECT_FALSE(ops::ListsFrequencyWithin(std::string(c.below) + " " + c.above, r)) << c.text;
  }
}

// Each field as full as its width allows, in the order given, and every
// number in one of them.
TEST(FrequencyFields, EveryNumberInFieldsAsFullAsTheyGo) {
  struct Case {
    std::string numbers;  // blank-separated
    size_t width;
    std::vector<std::string> fields;
  } cases[] = {
      {"", 30, {}},
      {"6180", 30, {"6180"}},
      {"5900 5910 5920 5930 5940 59501", 30, {"5900 5910 5920 5930 5940 59501"}},
      {"5900 5910 5920 5930 5940 5950 5960", 30, {"5900 5910 5920 5930 5940 5950", "5960"}},
      {"16.3 531 576 693 783 891 927 1089 1215 9580 11945 15120",
       30,
       {"16.3 531 576 693 783 891 927", "1089 1215 9580 11945 15120"}},
      {"12345 1 2", 5, {"12345", "1 2"}},
      {"1 123456 2", 5, {"1", "12345", "2"}},  // longer than the width: cut, on its own
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.numbers);
    const std::vector<ops::Frequency> numbers = ops::FrequenciesOf(c.numbers);
    const std::vector<std::string> fields = ops::FrequencyFields(numbers, c.width);
    EXPECT_EQ(fields, c.fields);
  }
}
