/*
 * Loads the named terminal's entry just long enough to look up one string, with the previous
 * cur_term set aside meanwhile.
 */
#include "platform/terminfo_lookup.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

namespace platform {

bool TerminfoHasString(const char* term, const char* name) {
  if (!term || !*term) return false;
  TERMINAL* before = cur_term;
  int status = 0;
  if (setupterm(term, STDOUT_FILENO, &status) != OK) {
    set_curterm(before);
    return false;
  }
  const char* s = tigetstr(name);
  const bool has = s != nullptr && s != reinterpret_cast<const char*>(-1);
  // set_curterm returns the entry it replaces, so this restores the old one and frees the new.
  del_curterm(set_curterm(before));
  return has;
}

}  // namespace platform
