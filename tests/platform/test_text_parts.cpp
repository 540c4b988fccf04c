#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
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
// in the words of eight bytes the test reads, and at the end of the text;
// a text is printable ASCII only without such a byte, at any length.
TEST(TextParts, PrintableAsciiRunEndsAtTheFirstOtherByte) {
  for (size_t size = 0; size < 26; ++size) {
    std::string text(size, ' ');
    for (size_t i = 0; i < text.size(); ++i) text[i] = i % 2 ? '~' : ' ';  // 0x7E and 0x20
    EXPECT_TRUE(IsPrintableAscii(text)) << size;
    for (const char stop : {'\x00', '\x1F', '\x7F', '\x80', '\xE9', '\xFF'}) {
      for (size_t at = 0; at < size; ++at) {
        std::string stopped = text;
        stopped[at] = stop;
        EXPECT_EQ(PrintableAsciiRun(stopped), at) << int(uint8_t(stop)) << " at " << at;
        EXPECT_FALSE(IsPrintableAscii(stopped))
            << int(uint8_t(stop)) << " at " << at << " of " << size;
      }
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

// Each way a sequence goes wrong has its own length to drop, so a stream
// decoder and a byte-by-byte one both find the next character.
TEST(TextParts, Utf8CharTellsEachKindOfSequenceAndItsLength) {
  using K = Utf8Char::Kind;
  const struct {
    std::string bytes;
    K kind;
    char32_t ch;
    size_t length;
  } cases[] = {
      {"A!", K::kChar, 'A', 1},
      {"\0"s, K::kChar, 0, 1},
      {"\xC3\xA9x", K::kChar, 0xE9, 2},            // é
      {"\xE2\x82\xAC", K::kChar, 0x20AC, 3},       // €
      {"\xF0\x9F\x93\xBB", K::kChar, 0x1F4FB, 4},  // the radio
      {"\xF4\x8F\xBF\xBF", K::kChar, 0x10FFFF, 4},
      {"\x80", K::kInvalid, 0, 1},  // a continuation byte as a lead
      {"\xC0\x80", K::kInvalid, 0, 1},
      {"\xC1\xBF", K::kInvalid, 0, 1},
      {"\xF5\x80\x80\x80", K::kInvalid, 0, 1},
      {"\xFF", K::kInvalid, 0, 1},
      {"\xC3"
       "A",
       K::kInvalid, 0, 1},  // broken off: the bytes before the break
      {"\xE2\x82"
       "A",
       K::kInvalid, 0, 2},
      {"\xF0\x9F\x93"
       "A",
       K::kInvalid, 0, 3},
      {"\xE0\x80\x80", K::kInvalid, 0, 3},  // overlong: the whole form
      {"\xF0\x8F\xBF\xBF", K::kInvalid, 0, 4},
      {"\xED\xA0\x80", K::kInvalid, 0, 3},      // a surrogate
      {"\xF4\x90\x80\x80", K::kInvalid, 0, 4},  // past U+10FFFF
      {"\xC3", K::kIncomplete, 0, 1},
      {"\xF0\x9F\x93", K::kIncomplete, 0, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    const Utf8Char u = DecodeUtf8Char(c.bytes);
    EXPECT_EQ(u.kind, c.kind);
    EXPECT_EQ(u.length, c.length);
    if (c.kind == K::kChar) {
      EXPECT_EQ(uint32_t(u.ch), uint32_t(c.ch));
    }
  }
}

// Every length of form, at both ends of its range, reads back as written.
TEST(TextParts, AppendUtf8WritesWhatDecodeUtf8CharReads) {
  for (const char32_t u :
       {0x00u, 0x7Fu, 0x80u, 0x7FFu, 0x800u, 0xFFFDu, 0xFFFFu, 0x10000u, 0x10FFFFu}) {
    SCOPED_TRACE(uint32_t(u));
    std::string out = "x";
    AppendUtf8(out, u);
    const Utf8Char back = DecodeUtf8Char(std::string_view(out).substr(1));
    EXPECT_EQ(back.kind, Utf8Char::kChar);
    EXPECT_EQ(uint32_t(back.ch), uint32_t(u));
    EXPECT_EQ(back.length, out.size() - 1);
  }
}

// The capitals are A-Z and À to Þ; ×, the small letters, ß and ÿ stay.
TEST(TextParts, Latin1SmallMakesOnlyCapitalsSmall) {
  const std::pair<char32_t, char32_t> cases[] = {
      {'A', 'a'},   {'Z', 'z'},   {0xC0, 0xE0}, {0xC9, 0xE9},  {0xDE, 0xFE},
      {0xD7, 0xD7}, {'a', 'a'},   {'@', '@'},   {'[', '['},    {0xDF, 0xDF},
      {0xE9, 0xE9}, {0xFF, 0xFF}, {0xBF, 0xBF}, {0x178, 0x178}};
  for (const auto& [in, out] : cases)
    EXPECT_EQ(uint32_t(Latin1Small(in)), uint32_t(out)) << uint32_t(in);
  EXPECT_EQ(AsciiUpperOf('a'), 'A');
  EXPECT_EQ(AsciiUpperOf('z'), 'Z');
  EXPECT_EQ(AsciiUpperOf('_'), '_');
  EXPECT_EQ(AsciiUpperOf('\xE9'), '\xE9');
}

// A message shows every byte of a field: nothing cuts it short or moves
// the terminal, and a backslash of the text cannot pass for an escape.
TEST(TextParts, VisibleTextShowsEveryByte) {
  const struct {
    std::string text, shown;
  } cases[] = {
      {"5910", "5910"},
      {"59\0"
       "10"s,
       "59\\x0010"},
      {"\0"s, "\\x00"},
      {"a\tb", "a\\tb"},
      {"\x1B[2J\x7F", "\\x1B[2J\\x7F"},
      {"C:\\dir", "C:\\\\dir"},
      {"Bogot\xC3\xA1 \xE2\x82\xAC", "Bogot\xC3\xA1 \xE2\x82\xAC"},
      {"\xC2\x85\xC2\x9B", "\\u0085\\u009B"},
      {"Bogot\xE1", "Bogot\\xE1"},
      {"\xC3", "\\xC3"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    EXPECT_EQ(VisibleText(c.text), c.shown);
  }
}

// Columns as a terminal gives them: CJK and full-width forms two, a
// combining accent none, the rest of the letters one.
TEST(TextParts, CharWidthCountsColumns) {
  const struct {
    char32_t u;
    int width;
  } cases[] = {
      {U'a', 1},      {U'\u00E1', 1}, {U'\u0141', 1},     {U'\u0436', 1}, {U'\u20AC', 1},
      {U'\u0301', 0}, {U'\u200B', 0}, {U'\uFEFF', 0},     {U'\u4E2D', 2}, {U'\uAC00', 2},
      {U'\u3042', 2}, {U'\uFF21', 2}, {U'\U0001F4FB', 2}, {U'\u303F', 1}, {U'\uFF61', 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(uint32_t(c.u));
    EXPECT_EQ(CharWidth(c.u), c.width);
  }
}

}  // namespace
}  // namespace platform
