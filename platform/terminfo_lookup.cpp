/*
 * Asks the terminfo library about string, number and flag capabilities through its global
 * cur_term. TerminfoLoad sets that entry and TerminfoUnload frees it; the lookups in use between
 * them answer "absent" while it is null.
 */
#include "platform/terminfo_lookup.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <cstring>

namespace platform {

namespace {

// tigetstr's answer for a capability the entry cancels or the library
// does not know as a string.
bool Present(const char* s) {
  return s != nullptr && s != reinterpret_cast<const char*>(-1);
}

}  // namespace

bool TerminfoHasString(const char* term, const char* name) {
  if (!term || !*term) return false;
  TERMINAL* before = cur_term;
  int status = 0;
  // Passing &status makes setupterm return an error for an unknown type; with a null pointer it
  // would print a message and exit.
  if (setupterm(term, STDOUT_FILENO, &status) != OK) {
    set_curterm(before);
    return false;
  }
  const bool has = Present(tigetstr(name));
  // set_curterm puts the earlier entry back and returns the temporary one, so only that one is
  // freed.
  del_curterm(set_curterm(before));
  return has;
}

bool TerminfoLoad() {
  int status = 0;
  return setupterm(nullptr, STDOUT_FILENO, &status) == OK;
}

void TerminfoUnload() {
  if (cur_term) del_curterm(set_curterm(nullptr));
}

const char* TerminfoString(const char* name) {
  if (!cur_term) return nullptr;
  const char* s = tigetstr(name);
  return Present(s) ? s : nullptr;
}

int TerminfoNumber(const char* name) {
  if (!cur_term) return -1;
  const int n = tigetnum(name);
  return n >= 0 ? n : -1;
}

bool TerminfoFlag(const char* name) {
  return cur_term && tigetflag(name) > 0;
}

std::string TerminfoFilled(const char* text, int p1, int p2) {
  std::string out;
  if (text) AppendWithoutPadding(&out, tiparm(text, p1, p2));
  return out;
}

void AppendWithoutPadding(std::string* to, const char* s) {
  if (!s) return;
  for (; *s; ++s) {
    if (s[0] == '$' && s[1] == '<') {
      const char* end = std::strchr(s, '>');
      if (end) {
        // The loop's ++s then steps past the '>': "a$<5>b" gives "ab".
        s = end;
        continue;
      }
    }
    to->push_back(*s);
  }
}

}  // namespace platform
