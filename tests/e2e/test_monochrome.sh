#!/usr/bin/env bash
# On a terminal without colours (TERM=vt100), and with NO_COLOR set on one
# that has them, the screen is monochrome: the highlighted line of a list is
# in reverse video, the other lines are not, no colour goes out, and the
# cursor shows in the field being edited.
set -u
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
export LC_ALL=C

{
  e2e_record 1 1200 "BBC London" "9410"
  e2e_record 2 1300 "Radio Cuba" "6000"
} >"$E2E_WORK/ORLX.LOG"

# An SGR that turns reverse on, then any that do not turn it off, then TEXT.
reverse_before() { printf '\\e\\[(?:\\d+;)*7(?:;\\d+)*m(?:\\e\\[(?!0|m|27)[\\d;]*m)*%s' "$1"; }
in_reverse() {  # row text
  e2e_screen -e | sed -n "${1}p" | grep -qP "$(reverse_before "$2")"
}
assert_reverse() {  # row text
  in_reverse "$1" "$2" ||
    e2e_fail "\"$2\" on row $1 is not in reverse video: $(e2e_screen -e | sed -n "${1}p" | cat -v)"
}
assert_not_reverse() {
  if in_reverse "$1" "$2"; then e2e_fail "\"$2\" on row $1 is in reverse video"; fi
}
# The highlight on Sunday's line (row 2), no longer on Monday's (row 3).
highlight_on_sunday() { in_reverse 2 "Sunday    1200 BBC London" && ! in_reverse 3 "Monday"; }
cursor_is() { [[ $(e2e_pane_format '#{cursor_flag} #{cursor_y} #{cursor_x}') == "$1" ]]; }

for how in TERM=vt100 NO_COLOR=1; do
  if [[ $how == TERM=vt100 ]]; then E2E_TERM=vt100 e2e_start; else e2e_start -e "$how"; fi
  e2e_wait_menu

  e2e_keys F3
  e2e_wait_for "Left/Right=500 recs" 25
  assert_reverse 3 "Monday    1300 Radio Cuba"
  assert_not_reverse 2 "Sunday"
  e2e_keys Up
  e2e_wait_until "the highlight on Sunday's line ($how)" highlight_on_sunday
  assert_reverse 2 "Sunday    1200 BBC London"
  assert_not_reverse 3 "Monday"
  if e2e_screen -e | grep -qP '\e\[(?:\d+;)*(?:3[0-7]|4[0-7]|38;5|48;5)[;m]'; then
    e2e_fail "a colour went out ($how)"
  fi
  e2e_keys Escape
  e2e_wait_menu

  # The day chooser highlights the day in reverse; in the time field the
  # cursor shows on the field's first cell (row 11, column 27).
  e2e_keys F1
  e2e_wait_for "Sunday" 6
  assert_reverse 6 "Sunday"
  assert_not_reverse 7 "Monday"
  e2e_keys Enter
  e2e_wait_for "Day(s) Sunday" 9
  e2e_wait_until "the cursor in the time field ($how)" cursor_is "1 10 26"
  e2e_assert_eq "$(e2e_pane_format '#{cursor_flag} #{cursor_y} #{cursor_x}')" "1 10 26" \
    "cursor in the time field ($how)"
  e2e_keys Escape
  e2e_wait_menu
  e2e_quit
  e2e_assert_eq "$E2E_EXIT" 0 "exit code"
  e2e_pass "monochrome lists and field with $how"
done
