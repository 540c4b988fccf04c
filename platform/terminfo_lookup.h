// The terminfo database, through the terminfo library: questions about a
// terminal type, and the entry of the terminal in use, whose strings the
// display sends (kept apart: <term.h> defines a macro for every capability
// name, which would clash with ordinary names elsewhere).
#pragma once

#include <string>

namespace platform {

// Whether terminfo's entry for terminal type term (a TERM value) has the
// string capability name: a standard one such as "kmous" or an extended
// one such as "XM". False for a null, empty or unknown type. Leaves the
// entry TerminfoLoad loaded as it was.
bool TerminfoHasString(const char* term, const char* name);

// Loads the entry of TERM's type as the one in use, for the terminal on
// standard output; nothing is sent to the terminal and its modes are left
// as they are. False when terminfo does not know the type.
bool TerminfoLoad();
// Lets the entry in use go (nothing when none is loaded).
void TerminfoUnload();

// The entry in use's string capability name (padding delays left in), or
// nullptr when it has none or none is loaded.
const char* TerminfoString(const char* name);
// Its numeric capability name, or -1 when it has none.
int TerminfoNumber(const char* name);
// Its boolean capability name; false when it has none.
bool TerminfoFlag(const char* name);
// A string capability's text (from TerminfoString) with its parameters
// filled in, padding delays ($<...>) left out; empty for a null text.
std::string TerminfoFilled(const char* text, int p1, int p2 = 0);

// Appends capability text s without its padding delays; nothing for a
// null s.
void AppendWithoutPadding(std::string* to, const char* s);

}  // namespace platform
