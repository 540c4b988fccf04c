#!/usr/bin/env bash
# F1 adds two entries typed in the entry form, F3 lists them and edits the
# first; ORLX.LOG then holds exactly the two records as typed, with text
# outside ASCII stored as code page 437 bytes.
set -u
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
export LC_ALL=C


e2e_start
e2e_wait_menu

e2e_keys F1
e2e_wait_for "F1 = Validate   ESC = Abort" 18
e2e_wait_for "Sunday" 6
e2e_keys Down Enter            # Monday
e2e_type "0930"
e2e_keys Enter
e2e_type "Vatican - Radio"
e2e_keys Enter
e2e_type "9645 11625"
e2e_keys Enter                 # back in the day chooser
e2e_keys F1
e2e_wait_for "Records : 1 " 4
# The form opens again with the values just entered.
e2e_keys Down Enter            # Tuesday
e2e_type "1200"
e2e_keys Enter C-End
e2e_type "Ålesund - Radio"
e2e_keys F1
e2e_wait_for "Records : 2 " 4
e2e_keys Escape
e2e_wait_menu
e2e_pass "two entries added with F1"

e2e_keys F3
e2e_wait_for "Left/Right=500 recs" 25
e2e_assert_shows "Monday    0930 Vatican - Radio" 2
e2e_assert_shows "Tuesday   1200 Ålesund - Radio" 3
e2e_keys Up Enter              # the first entry
e2e_wait_for "F1 = Validate   ESC = Abort" 18
e2e_wait_for "Vatican - Radio" 13
e2e_keys Enter Enter C-End     # keep day and time; clear the station
e2e_type "Bogotá - Radio"
e2e_keys F1
e2e_wait_menu
e2e_assert_shows "Records : 2 " 4
e2e_pass "the first entry edited through F3"

e2e_quit
e2e_assert_eq "$E2E_EXIT" 0 "exit code after F8"

{
  e2e_record 2 0930 "Bogot$(printf '\240') - Radio" "9645 11625"
  e2e_record 3 1200 "$(printf '\217')lesund - Radio" "9645 11625"
} >"$E2E_DIR/expected.log"
cmp "$E2E_WORK/ORLX.LOG" "$E2E_DIR/expected.log" >&2 || {
  od -c "$E2E_WORK/ORLX.LOG" >&2
  e2e_fail "ORLX.LOG differs from the two records as typed"
}
e2e_pass "ORLX.LOG holds exactly the two records"
