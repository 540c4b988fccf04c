// Small pieces of byte-string work that parsers across the program share:
// cutting blanks off, splitting at a separator or at line ends, and the
// plain A-Z case change. Each caller names the bytes it counts as blanks,
// as the rules differ (a schedule field drops tabs, a record field only
// spaces). Case folding that knows accented letters is not here: the
// schedule's Latin-1 rule and the query's accent rule belong to their own
// units.
#pragma once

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

// s with A-Z made a-z (AsciiLower) or a-z made A-Z (AsciiUpper); every
// other byte, accented letters of any code page among them, stays as it is.
std::string AsciiLower(std::string_view s);
std::string AsciiUpper(std::string_view s);

}  // namespace platform
