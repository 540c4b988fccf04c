#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/text_parts.h"

namespace platform {
namespace {

using namespace std::string_literals;
using Parts = std::vector<std::string_view>;

// Each caller's own set of blanks is taken as given: a NUL or a tab is a
// blank only where the caller says so.
TEST(TextParts, TrimCutsOnlyTheNamedBlanksAtEachEnd) {
  const struct {
    std::string text, blanks;
    std::string both, leading, trailing;
  } cases[] = {
      {"  a b  ", " ", "a b", "a b  ", "  a b"},
      {"", " ", "", "", ""},
      {"    ", " ", "", "", ""},
      {"\t a \t", " ", "\t a \t", "\t a \t", "\t a \t"},
      {"\t a \t", " \t", "a", "a \t", "\t a"},
      {"a\0\0"s, " \t\0"s, "a", "a\0\0"s, "a"},
      {"a\0\0"s, " \t", "a\0\0"s, "a\0\0"s, "a\0\0"s},
      {"x \r", " \t\r", "x", "x \r", "x"},
      {"\xE9 ", " ", "\xE9", "\xE9 ", "\xE9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    EXPECT_EQ(TrimBlanks(c.text, c.blanks), c.both);
    EXPECT_EQ(TrimLeadingBlanks(c.text, c.blanks), c.leading);
    EXPECT_EQ(TrimTrailingBlanks(c.text, c.blanks), c.trailing);
  }
}

TEST(TextParts, SplitKeepsEveryPartEmptyOnesToo) {
  const struct {
    std::string_view text;
    Parts parts;
  } cases[] = {
      {"", {""}},
      {"a", {"a"}},
      {"a,b", {"a", "b"}},
      {"a,,b", {"a", "", "b"}},
      {",a,", {"", "a", ""}},
      {" a , b ", {" a ", " b "}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Split(c.text, ','), c.parts);
  }
}

// LF, CR LF and a bare CR each end one line; CR LF is never two.
TEST(TextParts, SplitLinesEndsLinesAtEveryKindOfLineEnd) {
  const struct {
    std::string_view text;
    Parts lines;
  } cases[] = {
      {"", {""}},
      {"a", {"a"}},
      {"a\nb", {"a", "b"}},
      {"a\r\nb\r\n", {"a", "b", ""}},
      {"a\rb", {"a", "b"}},
      {"a\n\rb", {"a", "", "b"}},
      {"a\r\r\nb", {"a", "", "b"}},
      {"\r", {"", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
    EXPECT_EQ(SplitLines(c.text), c.lines);
  }
}

// The run ends at the first byte outside 0x20 to 0x7E, wherever it stands
// in the words of eight bytes the test reads, and at the end of the text.
TEST(TextParts, PrintableAsciiRunEndsAtTheFirstOtherByte) {
  for (const char stop : {'\x00', '\x1F', '\x7F', '\x80', '\xE9', '\xFF'}) {
    for (size_t at = 0; at < 18; ++at) {
      std::string text(18, ' ');
      for (size_t i = 0; i < text.size(); ++i) text[i] = i % 2 ? '~' : ' ';  // 0x7E and 0x20
      text[at] = stop;
      EXPECT_EQ(PrintableAsciiRun(text), at) << int(uint8_t(stop)) << " at " << at;
    }
  }
  EXPECT_EQ(PrintableAsciiRun("Radio 1 ~ [x]; ok"), 17u);
  EXPECT_EQ(PrintableAsciiRun(""), 0u);
}

// Only A-Z and a-z change: accented letters of Latin-1 or code page 437
// and the bytes beside the letter ranges ('@', '[', '`', '{') stay.
TEST(TextParts, AsciiCaseChangesOnlyTheTwentySixLetters) {
  EXPECT_EQ(AsciiLower("AZaz@[`{09 \xC9\x90"), "azaz@[`{09 \xC9\x90");
  EXPECT_EQ(AsciiUpper("AZaz@[`{09 \xE9\x82"), "AZAZ@[`{09 \xE9\x82");
  EXPECT_EQ(AsciiLower(""), "");
}

}  // namespace
}  // namespace platform
