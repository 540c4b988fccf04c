#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "platform/charset.h"
#include "platform/cp437.h"
#include "platform/input_decoder.h"

namespace platform {
namespace {

Glyph Char(char32_t ch, uint8_t byte) {
  return Glyph{Glyph::kChar, ch, byte, 0};
}
Glyph Line(char letter, char plain) {
  return Glyph{Glyph::kLine, char32_t(plain), uint8_t(plain), letter};
}
const Glyph kReplaced{Glyph::kReplacement, '?', '?', 0};

TEST(Charset, Utf8ShowsTheWholeCodePage) {
  const Charset cs;
  EXPECT_TRUE(cs.utf8());
  EXPECT_EQ(cs.glyph(0xCD).ch, U'═');
  EXPECT_EQ(cs.glyph(0x82).ch, U'é');
  EXPECT_EQ(cs.glyph(0x01).ch, U'☺');
  EXPECT_EQ(cs.glyph(0).ch, U' ');
  for (int c = 0; c < 256; ++c) EXPECT_EQ(cs.glyph(uint8_t(c)).kind, Glyph::kChar) << c;
}

// Out: the screen's code page 437 character, per 8-bit set.
TEST(Charset, CodePageCharactersGoOutInTheTerminalsSet) {
  struct Case {
    const char* set;
    uint8_t code;
    Glyph out;
  };
  const Case cases[] = {
      {"ISO-8859-1", 'A', Char('A', 'A')},
      {"ISO-8859-1", 0x82, Char(U'é', 0xE9)},
      {"ISO-8859-1", 0x8F, Char(U'Å', 0xC5)},
      {"ISO-8859-1", 0xA0, Char(U'á', 0xE1)},
      {"ISO-8859-1", 0xAB, Char(U'½', 0xBD)},
      {"ISO-8859-1", 0xE1, Char(U'ß', 0xDF)},
      {"ISO-8859-1", 0xFF, Char(U'\u00A0', 0xA0)},
      {"ISO-8859-1", 0x15, Char(U'§', 0xA7)},
      {"ISO-8859-15", 0xAB, kReplaced},  // ½ gave way to œ
      {"ISO-8859-15", 0x82, Char(U'é', 0xE9)},
      {"KOI8-R", 0xCD, Char(U'═', 0xA0)},  // KOI8-R has its own lines
      {"KOI8-R", 0xC4, Char(U'─', 0x80)},
      {"KOI8-R", 0xB0, Char(U'░', 0x90)},
      {"KOI8-R", 0x82, kReplaced},
      // Lines and blocks a set lacks go through the line-drawing set.
      {"ISO-8859-1", 0xC4, Line('q', '-')},
      {"ISO-8859-1", 0xCD, Line('q', '=')},
      {"ISO-8859-1", 0xB3, Line('x', '|')},
      {"ISO-8859-1", 0xBA, Line('x', '|')},
      {"ISO-8859-1", 0xC9, Line('l', '+')},
      {"ISO-8859-1", 0xBB, Line('k', '+')},
      {"ISO-8859-1", 0xC8, Line('m', '+')},
      {"ISO-8859-1", 0xBC, Line('j', '+')},
      {"ISO-8859-1", 0xCC, Line('t', '+')},
      {"ISO-8859-1", 0xB9, Line('u', '+')},
      {"ISO-8859-1", 0xCB, Line('w', '+')},
      {"ISO-8859-1", 0xCA, Line('v', '+')},
      {"ISO-8859-1", 0xCE, Line('n', '+')},
      {"ISO-8859-1", 0xB0, Line('a', '.')},
      {"ISO-8859-1", 0xB2, Line('a', '#')},
      {"ISO-8859-1", 0xDB, Line('0', '#')},
      {"ISO-8859-1", 0x18, Line('-', '^')},
      {"ISO-8859-1", 0x19, Line('.', 'v')},
      // Neither side: the fixed replacement.
      {"ISO-8859-1", 0x01, kReplaced},
      {"ISO-8859-1", 0x7F, kReplaced},
      {"ISO-8859-1", 0xE0, kReplaced},  // α
      {"ANSI_X3.4-1968", 0x82, kReplaced},
      {"ANSI_X3.4-1968", 0xCD, Line('q', '=')},
      {"no such set", 0x82, kReplaced},
      {"no such set", 'z', Char('z', 'z')},
  };
  for (const Case& c : cases) {
    const Charset cs = Charset::EightBit(c.set);
    EXPECT_FALSE(cs.utf8());
    EXPECT_EQ(cs.glyph(c.code), c.out) << c.set << " code 0x" << std::hex << int(c.code);
  }
}

// Not one character of the code page goes out as a control byte: C0, DEL
// or (in ISO-8859-1, where 0x80 to 0x9F are controls) C1.
TEST(Charset, NoControlByteEverGoesOut) {
  for (const char* set : {"ISO-8859-1", "ANSI_X3.4-1968"}) {
    const Charset cs = Charset::EightBit(set);
    for (int c = 0; c < 256; ++c) {
      const uint8_t b = cs.glyph(uint8_t(c)).byte;
      EXPECT_TRUE((b >= 0x20 && b < 0x7F) || b >= 0xA0) << set << " code " << c;
    }
  }
}

// In: a byte an 8-bit terminal sends.
TEST(Charset, TypedBytesComeBackInTheCodePage) {
  struct Case {
    const char* set;
    uint8_t byte;
    int code;  // -1: the code page lacks it and it has no form of one character
  };
  const Case cases[] = {
      {"ISO-8859-1", 0xE9, 0x82},
      {"ISO-8859-1", 0xC5, 0x8F},
      {"ISO-8859-1", 0xE1, 0xA0},
      {"ISO-8859-1", 0xFC, 0x81},
      {"ISO-8859-1", 0xDF, 0xE1},
      {"ISO-8859-1", 0xA3, 0x9C},
      {"ISO-8859-1", 0xA4, -1},
      {"ISO-8859-1", 0x9B, -1},
      {"ISO-8859-15", 0xA4, -1},
      {"ISO-8859-15", 0xE9, 0x82},
      {"KOI8-R", 0xC1, -1},
      {"KOI8-R", 0xA0, 0xCD},
      {"KOI8-R", 0x9C, 0xF8},
      {"ANSI_X3.4-1968", 0xE9, -1},
      // Nearest forms of one character; a longer one (Þ "TH", œ "oe") is none.
      {"ISO-8859-1", 0xD8, 'O'},
      {"ISO-8859-1", 0xC1, 'A'},
      {"ISO-8859-1", 0xF8, 'o'},
      {"ISO-8859-1", 0xDE, -1},
      {"ISO-8859-15", 0xBD, -1},
  };
  for (const Case& c : cases) {
    const Charset cs = Charset::EightBit(c.set);
    uint8_t code = 0;
    const bool has = cs.toCp437(c.byte, &code);
    EXPECT_EQ(has ? int(code) : -1, c.code) << c.set << " byte 0x" << std::hex << int(c.byte);
  }
}

TEST(Charset, EveryCharacterThatGoesOutComesBack) {
  for (const char* set : {"ISO-8859-1", "ISO-8859-15", "KOI8-R"}) {
    const Charset cs = Charset::EightBit(set);
    for (int c = 0x80; c < 256; ++c) {
      const Glyph& g = cs.glyph(uint8_t(c));
      if (g.kind != Glyph::kChar || g.byte < 0x80) continue;
      uint8_t back = 0;
      EXPECT_TRUE(cs.toCp437(g.byte, &back) && back == c) << set << " code " << c;
    }
  }
}

TEST(Charset, DecoderTakesTheTerminalsSet) {
  std::vector<KeyEvent> got;
  auto keys = [&got](InputDecoder& d, std::string_view bytes) {
    got.clear();
    d.feed(bytes, 0);
    d.flush(1000);
    for (InputEvent e; d.next(&e);)
      if (e.type == InputEvent::kKey) got.push_back(e.key);
  };
  const Charset latin1 = Charset::EightBit("ISO-8859-1");
  InputDecoder d;
  d.setCharset(&latin1);
  keys(d, "Z\xe9\xa4r\x1b\xe9");  // ¤ is not in the code page (no key); Esc é is Alt+é
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0].ch, 'Z');
  EXPECT_EQ(got[1], (KeyEvent{0, 0x82, 0}));
  EXPECT_EQ(got[2].ch, 'r');
  EXPECT_EQ(got[3], (KeyEvent{0, 0x82, kAlt}));
  // UTF-8 as before: the two bytes of é are one character.
  InputDecoder utf8;
  keys(utf8, "\xc3\xa9");
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], (KeyEvent{0, 0x82, 0}));
}

// Text that is not the screen (a query's lines) in the set, and words typed
// in the set taken into the code page.
TEST(Charset, TextBothWays) {
  const Charset utf8;
  const Charset latin1 = Charset::EightBit("ISO-8859-1");
  // á 0xA0, ô 0x93, a line 0xC4, the house 0x7F, code 0.
  const char bytes[] =
      "R\xA0"
      "dio \x93 \xC4 \x7F \x00.";
  const std::string_view cp437(bytes, sizeof bytes - 1);
  EXPECT_EQ(utf8.text(cp437), "R\u00E1dio \u00F4 \u2500 \u2302  .");
  EXPECT_EQ(latin1.text(cp437),
            "R\xE1"
            "dio \xF4 - ?  .");  // the plain line; no house

  struct Case {
    const Charset* cs;
    std::string typed, code;
  } cases[] = {
      {&utf8, "R\u00E1dio \u00C9",
       "R\xA0"
       "dio \x90"},
      {&utf8, "\u00C2ncora \u00F8", "Ancora o"},  // neither is in the code page: nearest forms
      {&utf8, "\u20AC \u0153 \u00DE \u2603 \u0436", "EUR oe TH ? ?"},  // longer forms, none
      {&utf8, "a\xC3(b\xE9!", "a?(b?!"},   // broken UTF-8: "?" for each bad byte
      {&utf8, "\xF0\x9F\x98\x80!", "?!"},  // a whole character beyond the code page
      {&utf8, "\xC0\xAF", "??"},           // an overlong "/"
      {&latin1,
       "R\xE1"
       "dio \xC9 \xA4",
       "R\xA0"
       "dio \x90 ?"},
      {&latin1, "Bj\xF8rn \xDE", "Bjorn TH"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.cs->cp437Of(c.typed), c.code) << c.typed;
  // For a comparison that ignores case, capitals the code page lacks give
  // their small letters: Á á 0xA0, Ô ô 0x93; Ø has no small letter there
  // and gives its nearest form.
  EXPECT_EQ(utf8.cp437Of("\u00C1\u00D4\u00C9\u00D8", true), "\xA0\x93\x90O");
  EXPECT_EQ(latin1.cp437Of("\xC1\xD4\xC9\xD8", true), "\xA0\x93\x90O");
}

// The nearest forms are the C library's transliteration: the same in the
// C locale (which has no rules for accented letters, so those of C.UTF-8
// stand in) as in C.UTF-8 itself.
TEST(Charset, NearestFormsWhateverTheLocale) {
  struct Case {
    char32_t u;
    std::string form;  // "": none
    int key;           // the typed key's code; -1 refused
  };
  const Case cases[] = {
      {U'\u00C1', "A", 'A'},      // Á
      {U'\u00D3', "O", 'O'},      // Ó
      {U'\u00F8', "o", 'o'},      // ø
      {U'\u00D8', "O", 'O'},      // Ø
      {U'\u00F1', "\xA4", 0xA4},  // ñ is the code page's own
      {U'\u00E9', "\x82", 0x82},  // é too
      {U'\u20AC', "EUR", -1},     // €: longer than a cell
      {U'\u0153', "oe", -1},      // œ
      {U'\u00DE', "TH", -1},      // Þ
      {U'\u0142', "l", 'l'},      // ł
      {U'\u2603', "", -1},        // ☃: no form
      {U'\u0436', "", -1},        // ж
      {U'\u0085', "", -1},        // a C1 control
      {U'\u0007', "", -1},        // a C0 control
  };
  const std::string before = std::setlocale(LC_CTYPE, nullptr);
  for (const char* locale : {"C", "C.UTF-8"}) {
    if (!std::setlocale(LC_CTYPE, locale)) continue;
    Transliterator rules;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(locale) + " U+" + std::to_string(uint32_t(c.u)));
      EXPECT_EQ(rules.cp437Of(c.u), c.form);
      uint8_t code = 0;
      const bool typed = KeyCodeOf(c.u, &code);
      EXPECT_EQ(typed ? int(code) : -1, c.key);
    }
  }
  std::setlocale(LC_CTYPE, before.c_str());
}

// The forms come as the C library's code page 437 bytes, stored as they
// are: its table and the screen's must agree on every byte they can be.
TEST(Charset, TheLibrarysCodePageIsTheScreens) {
  for (int b = 0x20; b < 0x100; ++b) {
    if (b == 0x7F) continue;  // the house here, DEL there; never a form
    std::string utf32;
    ASSERT_TRUE(Recode(std::string(1, char(b)), "CP437", "UTF-32LE", &utf32)) << b;
    ASSERT_EQ(utf32.size(), 4u);
    const char32_t u = char32_t(uint8_t(utf32[0]) | uint8_t(utf32[1]) << 8 |
                                uint8_t(utf32[2]) << 16 | uint32_t(uint8_t(utf32[3])) << 24);
    EXPECT_EQ(u, Cp437ToUnicode(uint8_t(b))) << "byte " << b;
  }
}

// A text from outside is read one way as a whole: UTF-8 only when every
// byte belongs to a valid UTF-8 character and one is beyond ASCII; one
// byte that is no UTF-8 makes the whole text Latin-1, even beside valid
// sequences. Either way the result is valid UTF-8 with the line ends
// where they were, and a byte order mark before UTF-8 is dropped.
TEST(Charset, OutsideTextIsReadAsUtf8OrLatin1AsAWhole) {
  using E = TextEncoding;
  const struct {
    const char* name;
    std::string bytes;
    E encoding;
    std::string utf8;
  } cases[] = {
      {"ASCII", "kHz;Time\r\n5910;VOA\r\n", E::kAscii, "kHz;Time\r\n5910;VOA\r\n"},
      {"empty", "", E::kAscii, ""},
      {"NUL and controls are ASCII", std::string("a\0b\x7F", 4), E::kAscii,
       std::string("a\0b\x7F", 4)},
      {"UTF-8", "Bogot\xC3\xA1\nBj\xC3\xB8rn\xC3\xB8ya", E::kUtf8,
       "Bogot\xC3\xA1\nBj\xC3\xB8rn\xC3\xB8ya"},
      {"UTF-8 beyond Latin-1",
       "\xC5\x81\xC3\xB3"
       "d\xC5\xBA \xE2\x82\xAC \xF0\x9F\x93\xBB",
       E::kUtf8,
       "\xC5\x81\xC3\xB3"
       "d\xC5\xBA \xE2\x82\xAC \xF0\x9F\x93\xBB"},
      {"byte order mark", "\xEF\xBB\xBFkHz;\xC3\xA1", E::kUtf8, "kHz;\xC3\xA1"},
      {"Latin-1",
       "Bogot\xE1\r\nEspa\xF1"
       "a",
       E::kLatin1,
       "Bogot\xC3\xA1\r\nEspa\xC3\xB1"
       "a"},
      {"one stray byte after UTF-8",
       "Bogot\xC3\xA1\nEspa\xF1"
       "a",
       E::kLatin1,
       "Bogot\xC3\x83\xC2\xA1\nEspa\xC3\xB1"
       "a"},
      {"cut at the end", "ab\xC3", E::kLatin1, "ab\xC3\x83"},
      {"overlong", "\xC0\xAF", E::kLatin1, "\xC3\x80\xC2\xAF"},
      {"surrogate", "\xED\xA0\x80", E::kLatin1, "\xC3\xAD\xC2\xA0\xC2\x80"},
      {"C1 bytes", "\x85\x9F", E::kLatin1, "\xC2\x85\xC2\x9F"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TextEncoding e = TextEncoding(-1);
    EXPECT_EQ(TextAsUtf8(c.bytes, &e), c.utf8);
    EXPECT_EQ(e, c.encoding);
  }
}

}  // namespace
// Recode stops at the first character the target lacks or the first byte
// the source does not allow, and gives nothing back then.
TEST(Charset, RecodeIsAllOrNothing) {
  const struct {
    const char* what;
    std::string text;
    const char *from, *to;
    bool ok;
    std::string out;
  } cases[] = {
      {"plain ASCII", "Radio 1", "UTF-8", "ISO-8859-1", true, "Radio 1"},
      {"empty", "", "UTF-8", "ISO-8859-1", true, ""},
      {"Latin-1 letters", "Bogot\xC3\xA1 \xC3\x98ya \xC2\xA0", "UTF-8", "ISO-8859-1", true,
       "Bogot\xE1 \xD8ya \xA0"},
      {"beyond Latin-1", "\xE2\x82\xAC", "UTF-8", "ISO-8859-1", false, ""},
      {"a broken sequence", "a\xC3", "UTF-8", "ISO-8859-1", false, ""},
      {"an overlong form", "\xC1\xA1", "UTF-8", "ISO-8859-1", false, ""},
      {"a lone Latin-1 byte", "caf\xE9", "UTF-8", "ISO-8859-1", false, ""},
      {"the other way", "caf\xE9", "ISO-8859-1", "UTF-8", true, "caf\xC3\xA9"},
      {"a long text, past the first buffer", std::string(5000, '\xE9'), "ISO-8859-1", "UTF-8", true,
       [] {
         std::string s;
         for (int i = 0; i < 5000; ++i) s += "\xC3\xA9";
         return s;
       }()},
      {"no such set", "a", "UTF-8", "NO-SUCH-SET", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string out = "stale";
    EXPECT_EQ(Recode(c.text, c.from, c.to, &out), c.ok);
    EXPECT_EQ(out, c.out);
  }
}

}  // namespace platform
