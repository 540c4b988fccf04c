// The terminal's character set and the PC code page: how each character of
// the text screen goes out to the terminal, and how a byte the terminal
// sends comes back as a code page 437 character. A UTF-8 terminal shows the
// whole code page; an 8-bit one (ISO-8859-1, KOI8-R, ...) shows what its
// set has, draws lines and blocks with the terminal's line-drawing set, and
// shows the rest as a fixed replacement.
#pragma once

#include <iconv.h>
#include <locale.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// What the terminal is sent for one code page 437 character.
struct Glyph {
  enum Kind : uint8_t {
    kChar,         // ch, which the terminal's character set has (as byte)
    kLine,         // the line-drawing set's character `line`; ch where the terminal has none
    kReplacement,  // ch, kReplacementChar: neither side has the character
  };
  Kind kind = kReplacement;
  char32_t ch = '?';
  uint8_t byte = '?';  // kChar in an 8-bit set: the byte that carries ch
  char line = 0;       // kLine: the VT100 alternate-character letter ('q' is the line)
  bool operator==(const Glyph&) const = default;
};

constexpr char32_t kReplacementChar = '?';

// The nearest form code page 437 holds of a character it lacks, by the C
// library's transliteration (iconv's //TRANSLIT): Á gives "A", ø "o", Þ
// "TH", € "EUR", œ "oe". glibc transliterates after the LC_CTYPE of the
// calling thread: the rules are those of the program's LC_CTYPE, except in
// the C and POSIX locales, which have none for accented letters, where
// they are those of C.UTF-8 (else en_US.UTF-8; else none: "?"). A locale
// is opened only then, since glibc's newlocale leaks a little with LOCPATH
// set. Not copyable; one object serves many characters.
class Transliterator {
 public:
  // kAscii: forms within ASCII, code page 437's lower half, for text that
  // must be plain ASCII (é "e", Ç "C", ß "ss").
  enum class Into { kCp437, kAscii };
  explicit Transliterator(Into into = Into::kCp437);
  ~Transliterator();
  Transliterator(const Transliterator&) = delete;
  Transliterator& operator=(const Transliterator&) = delete;

  // The code page text for u: its own code where the code page holds it,
  // else its nearest form, one or more characters. Empty when there is
  // none: control characters (C0, DEL, C1), and what the rules leave
  // without a form (☃, Cyrillic, CJK). Never a control code.
  std::string cp437Of(char32_t u);

 private:
  iconv_t cd_ = iconv_t(-1);
  locale_t rules_ = locale_t(0);
  bool ascii_ = false;
};

// The one code page character typed key u stands for: its own code, or a
// nearest form of exactly one character (Á gives A). False for a longer
// form (€ gives "EUR") and for none: such a key is refused.
bool KeyCodeOf(char32_t u, uint8_t* code);

class Charset {
 public:
  // UTF-8: every character goes out as itself.
  Charset();
  // An 8-bit set by the name iconv knows (the locale's codeset). A name
  // iconv does not know, or a multi-byte set, is taken as ASCII.
  static Charset EightBit(const std::string& name);

  bool utf8() const { return utf8_; }
  const std::string& name() const { return name_; }

  const Glyph& glyph(uint8_t code) const { return out_[code]; }
  // The code page 437 character for a byte above 0x7F that an 8-bit
  // terminal sent: its own, or the nearest form of one character (Ø gives
  // O); false when the code page has neither. Not for UTF-8.
  bool toCp437(uint8_t byte, uint8_t* code) const;

  // Code page 437 text as a line of text in this set, for output that is
  // not the screen (a pipe, a file): UTF-8, or the set's bytes, with the
  // plain character for a line or block the set lacks and
  // kReplacementChar for anything else it lacks. Code 0 gives a blank.
  std::string text(std::string_view cp437) const;
  // Text typed in this set (a command-line word) as code page 437: a
  // character the code page lacks gives its nearest form (ø gives o, €
  // "EUR"; see Transliterator); one without a form, and each byte that is
  // not a valid character of the set (a broken UTF-8 sequence), gives
  // kReplacementChar. With smallForCapitals, for text compared without
  // regard to case, a capital letter the code page lacks gives its small
  // letter where the code page has that (Á gives á, Ô gives ô).
  std::string cp437Of(std::string_view typed, bool smallForCapitals = false) const;

 private:
  bool utf8_ = true;
  std::string name_ = "UTF-8";
  std::array<Glyph, 256> out_{};
  std::array<int16_t, 128> in_{};           // bytes 0x80..0xFF: code page 437 code, or -1
  std::array<int16_t, 128> inSmall_{};      // the same for a capital's small letter
  std::array<std::string, 128> nearest_{};  // a byte the code page lacks: its nearest form
};

// Text in the character set `from` as text in `to`, both by the names
// iconv knows ("UTF-8", "ISO-8859-1"). True with *out the converted text;
// false, with *out emptied, when the text is not valid in `from`, holds a
// character `to` lacks, or iconv knows no such conversion.
bool Recode(std::string_view text, const char* from, const char* to, std::string* out);

// How text from outside (a schedule's file, a word typed on an 8-bit
// terminal) is read: one decision for the whole text, never line by line.
enum class TextEncoding {
  kAscii,   // no byte beyond ASCII: both readings are the same
  kUtf8,    // valid UTF-8 with a character beyond ASCII
  kLatin1,  // anything else: each byte the character of its code
};

// The text in UTF-8 as that decision reads it, with *encoding (when not
// null) saying which reading it was: ASCII and UTF-8 as they are, but for
// a byte order mark at the start; Latin-1 each byte as the character of
// its code, so that every byte is kept and the result is always valid
// UTF-8. Line ends and every other ASCII byte stay where they were.
std::string TextAsUtf8(std::string_view bytes, TextEncoding* encoding);

// The terminal's character set as the locale names it (LC_ALL, LC_CTYPE,
// LANG), setting the program's LC_CTYPE from the environment. The C and
// POSIX locales, and a locale that is not installed, name no terminal's
// set: they give UTF-8 when a UTF-8 locale is to be had (which then
// becomes LC_CTYPE), else ASCII. Only LC_CTYPE changes.
Charset LocaleCharset();

}  // namespace platform
