#!/usr/bin/env bash
# F2 edits two tagged search results, each written back at its own number;
# F7 deletes three tagged entries of ten, and ORLX.LOG then holds exactly the
# seven others in their old order.
set -u
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
export LC_ALL=C

days=(1 1 4 2 4 3 6 4 7 10)  # Wednesday (4): records 3, 5 and 8
log_with() {                 # the ten entries; $1 and $2 replace the times of 3 and 8
  local i t
  for i in $(seq 1 10); do
    t=$((1000 + i))
    [[ $i == 3 && -n ${1:-} ]] && t=$1
    [[ $i == 8 && -n ${2:-} ]] && t=$2
    e2e_record "${days[i - 1]}" "$t" "Station $i" "$((5000 + i))"
  done
}
log_with >"$E2E_WORK/ORLX.LOG"

search_wednesday() {  # from the main menu: criteria DAYS, day Wednesday
  e2e_wait_menu
  e2e_keys "$1"
  e2e_wait_for "LOCATION-PROGRAM"
  e2e_keys Enter
  e2e_wait_for "Select Day to search" 18
  e2e_keys Down Down Down Enter
}

e2e_start
search_wednesday F2
e2e_wait_for "Tag Items To Edit with SPACEBAR, then press ENTER  - ESC Aborts" 25
e2e_assert_shows "Wednesday 1008 Station 8" 4
e2e_keys Space Up Up Space Enter
e2e_wait_for "F1 = Validate   ESC = Abort" 18
e2e_wait_for "Station 3" 13
e2e_keys Enter
e2e_type "0303"
e2e_keys F1
e2e_wait_for "Station 8" 13
e2e_keys Enter
e2e_type "0808"
e2e_keys F1
e2e_wait_menu
log_with 0303 0808 >"$E2E_DIR/edited.log"
cmp "$E2E_WORK/ORLX.LOG" "$E2E_DIR/edited.log" >&2 || e2e_fail "F2 did not write both entries at their numbers"
e2e_pass "F2 edited two tagged entries in place"

search_wednesday F7
e2e_wait_for "Tag Items To DELETE with SPACEBAR, then press ENTER  - ESC Aborts" 25
e2e_keys Space Up Space Up Space Enter
e2e_wait_for "Records : 7 " 4
e2e_quit
e2e_assert_eq "$E2E_EXIT" 0 "exit code after F8"
# The expected bytes: records 1, 2, 4, 6, 7, 9, 10 of the edited log.
for n in 1 2 4 6 7 9 10; do
  dd if="$E2E_DIR/edited.log" bs=66 skip=$((n - 1)) count=1 status=none
done >"$E2E_DIR/deleted.log"
cmp "$E2E_WORK/ORLX.LOG" "$E2E_DIR/deleted.log" >&2 || e2e_fail "ORLX.LOG after F7 is not the seven kept entries"
e2e_assert_eq "$(stat -c %s "$E2E_WORK/ORLX.LOG")" 462 "ORLX.LOG size after F7"
e2e_assert_eq "$(ls "$E2E_WORK")" "ORLX.LOG" "files left in the folder"
e2e_pass "F7 deleted exactly the three tagged entries"
