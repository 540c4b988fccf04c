// Small pieces of byte-string work that parsers across the program share:
// cutting blanks off, splitting at a separator or at line ends, the plain
// A-Z case change and the Latin-1 capital-to-small rule, UTF-8 read and
// written a character at a time, a character's width in columns, and
// outside text shown visibly in a message. Each caller names the bytes it counts
// as blanks, as the rules differ (a schedule field drops tabs, a record
// field only spaces). The query's accent rule and the transliteration of
// characters the code page lacks belong to their own units.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// s without the bytes of blanks at both ends (at the start, at the end);
// empty when s holds nothing else. A view into s: it lives as long as the
// text s looks at.
std::string_view TrimBlanks(std::string_view s, std::string_view blanks);
std::string_view TrimLeadingBlanks(std::string_view s, std::string_view blanks);
std::string_view TrimTrailingBlanks(std::string_view s, std::string_view blanks);

// The parts of s between the bytes `by`, empty ones kept: "a,,b" gives
// "a", "", "b"; "" gives one empty part; a trailing separator gives an
// empty last part. Views into s.
std::vector<std::string_view> Split(std::string_view s, char by);

// The lines of a text: each ends at LF, CR LF or a bare CR (old Mac
// files), so no line end is left inside a line. A text that ends with a
// line end has an empty last line; "" gives one empty line. Views into s.
std::vector<std::string_view> SplitLines(std::string_view s);

// How many bytes at the start of s are printable ASCII (0x20 to 0x7E):
// s.size() when all are. Eight bytes are tested at a time.
size_t PrintableAsciiRun(std::string_view s);

// Whether every byte of s is printable ASCII, as PrintableAsciiRun(s) ==
// s.size(), with no early way out: each word of eight bytes is tested, the
// last one ending at the end of s.
bool IsPrintableAscii(std::string_view s);

// s with A-Z made a-z (AsciiLower) or a-z made A-Z (AsciiUpper); every
// other byte, accented letters of any code page among them, stays as it is.
std::string AsciiLower(std::string_view s);
std::string AsciiUpper(std::string_view s);
// c with a-z made A-Z; every other byte as it is.
char AsciiUpperOf(char c);

// A-Z and the Latin-1 capitals (À to Þ but ×) made small (+0x20); every
// other character, small letters and ß among them, as it is.
char32_t Latin1Small(char32_t c);

// One UTF-8 character at the start of a text, and the bytes it takes.
struct Utf8Char {
  enum Kind {
    kChar,        // ch, in `length` bytes
    kInvalid,     // no character; `length` bytes to drop (below)
    kIncomplete,  // the text ends inside what may still be a character
  };
  Kind kind = kInvalid;
  char32_t ch = 0;
  size_t length = 1;
};

// Reads the character at the start of s, which is not empty. A lead byte
// must be 0x00-0x7F, 0xC2-0xDF, 0xE0-0xEF or 0xF0-0xF4, else kInvalid of
// length 1. A byte that should continue the character and does not gives
// kInvalid with the length of the bytes before it; a complete sequence
// that is an overlong form, a surrogate or past U+10FFFF gives kInvalid of
// its whole length. s ending before the character does, with every byte so
// far in place, gives kIncomplete with length s.size(). A caller that
// resynchronises byte by byte may step one byte past anything invalid.
Utf8Char DecodeUtf8Char(std::string_view s);

// Appends the UTF-8 form of u (at most U+10FFFF) to out.
void AppendUtf8(std::string& out, char32_t u);

// The columns a terminal gives a character, as most show them: 2 for the
// wide and full-width ones of East Asia (CJK, Hangul, full-width forms)
// and the emoji of the pictographs' blocks, 0 for a combining mark or a
// zero-width one, 1 for any other.
int CharWidth(char32_t u);

// Text from outside (a schedule's field) shown in a message, every byte
// of it visible and nothing cutting it short: UTF-8 characters as they
// are, but a backslash as \\, a tab as \t, any other C0 control or DEL as
// \xHH (a NUL \x00), a C1 control as \uHHHH (\u0085), and each byte that
// is no UTF-8 as \xHH.
std::string VisibleText(std::string_view text);

}  // namespace platform
