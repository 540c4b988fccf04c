#!/usr/bin/env bash
# The mouse wheel in the F3 list: SGR wheel reports (64 up, 65 down), as a
# terminal sends them in the mouse mode ORLX turns on, move the highlight
# three entries a notch, stop at the first entry, and Enter then edits the
# entry the wheel came to.
set -u
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
export LC_ALL=C

for i in $(seq 1 10); do e2e_record 1 "$((1010 + i))" "Station $i" "$((5000 + i))"; done \
  >"$E2E_WORK/ORLX.LOG"

wheel() { printf '\e[<%s;30;6M' "$1"; }  # a notch: 64 up, 65 down
# The highlight (white on red) is on entry N's line.
highlight_on() {
  e2e_screen -e | grep -qP "\\e\\[41m(?:\\e\\[[\\d;]*m)*Sunday    \\d{4} Station $1(?!\\d)"
}
wait_highlight() { e2e_wait_until "the highlight on Station $1 ($2)" highlight_on "$1"; }

e2e_start
e2e_wait_menu
e2e_keys F3
e2e_wait_for "Left/Right=500 recs" 25
wait_highlight 10 "the list opens on the last entry"
e2e_type "$(wheel 64)"
wait_highlight 7 "one notch up"
e2e_type "$(wheel 64)$(wheel 64)$(wheel 64)"
wait_highlight 1 "three notches up stop at the first entry"
e2e_type "$(wheel 65)$(wheel 65)"
wait_highlight 7 "two notches down"
e2e_keys Enter
e2e_wait_for "F1 = Validate   ESC = Abort" 18
e2e_wait_for "Station 7 " 13
e2e_pass "the wheel moves the F3 highlight and Enter edits that entry"
e2e_keys Escape
e2e_wait_menu
e2e_quit
e2e_assert_eq "$E2E_EXIT" 0 "exit code after F8"
