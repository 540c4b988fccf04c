#!/usr/bin/env bash
# F4 on a 5,000-entry log from the broadcast schedule: after each criterion
# ORLX.LOG holds the same entries in that order; an edit after a sort lands
# on the entry shown; F6 exports the log in its new order.
set -u
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
export LC_ALL=C
tool=$(dirname "$E2E_BIN")/orlx_log_tool
log=$E2E_WORK/ORLX.LOG

"$tool" make 5000 "$E2E_DIR/original.log" || e2e_fail "no sample log"
cp "$E2E_DIR/original.log" "$log"

e2e_start
e2e_wait_menu
e2e_assert_shows "Records : 5000" 4
downs=("" "Down" "Down Down")
keys=(days time station)
for i in 0 1 2; do
  e2e_keys F4
  e2e_wait_for "Select Sort Criteria" 18
  # shellcheck disable=SC2086
  [[ -n ${downs[i]} ]] && e2e_keys ${downs[i]}
  e2e_keys Enter
  e2e_wait_menu
  "$tool" sorted "$log" "${keys[i]}" >&2 || e2e_fail "ORLX.LOG is not in ${keys[i]} order"
  "$tool" same "$log" "$E2E_DIR/original.log" || e2e_fail "the ${keys[i]} sort lost or changed entries"
  e2e_pass "F4 by ${keys[i]} wrote the log in that order"
done
e2e_assert_eq "$(ls "$E2E_WORK")" "ORLX.LOG" "files left in the folder"

# The last entry of the sorted log, edited through F3, lands on record 5000.
cp "$log" "$E2E_DIR/sorted.log"
e2e_keys F3
e2e_wait_for "Left/Right=500 recs" 25
e2e_keys Enter
e2e_wait_for "F1 = Validate   ESC = Abort" 18
e2e_keys Enter Enter C-End
e2e_type "Edited after the sort"
e2e_keys F1
e2e_wait_menu
cmp -n $((4999 * 66)) "$log" "$E2E_DIR/sorted.log" || e2e_fail "the edit changed another entry"
station=$(tail -c 66 "$log" | head -c 36 | tail -c 30)
e2e_assert_eq "$station" "Edited after the sort         " "station of record 5000"
e2e_pass "an edit after the sort lands on its entry"

e2e_keys F6
e2e_wait_menu
"$tool" text "$log" >"$E2E_DIR/expected.txt"
cmp "$E2E_WORK/ORLX.TXT" "$E2E_DIR/expected.txt" || e2e_fail "ORLX.TXT is not the log in its order"
e2e_pass "F6 exports the sorted order"
e2e_quit
e2e_assert_eq "$E2E_EXIT" 0 "exit code after F8"
