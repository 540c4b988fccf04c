/*
 * Checks the two lookups between code page 437 bytes and Unicode characters, Cp437ToUnicode and
 * UnicodeToCp437, against each other and against literal characters. A sweep over the codes shows
 * that the mapping can be undone, the literal tables pin which characters it yields, and the last
 * test covers input with no code.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/cp437.h"

namespace platform {
namespace {

TEST(Cp437, EveryCodeHasItsOwnCharacterAndMapsBack) {
  std::set<char32_t> seen;
  // Starts at 1 because code 0 gives the same blank as 0x20 and would fail the uniqueness check.
  for (int c = 1; c <= 255; ++c) {
    char32_t u = Cp437ToUnicode(uint8_t(c));
    EXPECT_TRUE(seen.insert(u).second) << "code " << c << " shares U+" << std::hex << uint32_t(u);
    uint8_t back = 0;
    ASSERT_TRUE(UnicodeToCp437(u, &back)) << "code " << c;
    EXPECT_EQ(back, c);
  }
  // Code 0 shows as a blank, and the blank goes back to 0x20.
  EXPECT_EQ(Cp437ToUnicode(0), U' ');
  uint8_t blank = 0;
  ASSERT_TRUE(UnicodeToCp437(U' ', &blank));
  EXPECT_EQ(blank, 0x20);
}

TEST(Cp437, GlyphsOfTheControlCodes) {
  const std::u32string glyphs = U"☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼";
  // Guards the indexing below: code 1 reads glyphs[0] and code 31 reads glyphs[30].
  ASSERT_EQ(glyphs.size(), 31u);
  for (int c = 1; c <= 31; ++c)
    EXPECT_EQ(Cp437ToUnicode(uint8_t(c)), glyphs[c - 1]) << "code " << c;
  EXPECT_EQ(Cp437ToUnicode(127), U'⌂');
}

TEST(Cp437, SpotChecks) {
  struct Case {
    uint8_t code;
    char32_t u;
  };
  const Case cases[] = {
      {'A', U'A'},  {'~', U'~'},  {0x18, U'↑'}, {0x19, U'↓'}, {0x1A, U'→'},
      {0x1B, U'←'}, {0xB0, U'░'}, {0xB1, U'▒'}, {0xB2, U'▓'}, {0xB3, U'│'},
      {0xBA, U'║'}, {0xBB, U'╗'}, {0xC4, U'─'}, {0xC9, U'╔'}, {0xCD, U'═'},
      {0xD9, U'┘'}, {0xDA, U'┌'}, {0xDB, U'█'}, {0x82, U'é'}, {0x86, U'å'},
      {0x8F, U'Å'}, {0x94, U'ö'}, {0xA0, U'á'}, {0xE1, U'ß'}, {0xFF, U'\u00A0'},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Cp437ToUnicode(c.code), c.u) << "code " << int(c.code);
    uint8_t back = 0;
    EXPECT_TRUE(UnicodeToCp437(c.u, &back) && back == c.code) << "code " << int(c.code);
  }
}

TEST(Cp437, CharactersThePageLacks) {
  // Newline and DEL are refused because codes 10 and 127 stand for ◙ and ⌂; 0x110000 is one past
  // Unicode's last code point.
  for (char32_t u : {U'€', U'Ā', U'\n', U'\x7f', char32_t(0x1F600), char32_t(0x110000)}) {
    uint8_t code = 0x55;
    EXPECT_FALSE(UnicodeToCp437(u, &code)) << "U+" << std::hex << uint32_t(u);
  }
}

}  // namespace
}  // namespace platform
