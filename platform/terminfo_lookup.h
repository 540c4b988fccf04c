// Questions to the terminfo database about a terminal type, answered
// without taking the terminal (kept apart: <term.h> defines a macro for
// every capability name, which would clash with ordinary names elsewhere).
#pragma once

namespace platform {

// Whether terminfo's entry for terminal type term (a TERM value) has the
// string capability name: a standard one such as "kmous" or an extended
// one such as "XM". False for a null, empty or unknown type. Leaves the
// terminal ncurses may have loaded as it was.
bool TerminfoHasString(const char* term, const char* name);

}  // namespace platform
