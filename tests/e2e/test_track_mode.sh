#!/usr/bin/env bash
# F5 lists the entries of the current UTC slot at the bottom of the screen,
# drops other keys, and ESC puts the main screen back. Local time runs in a
# zone five hours behind UTC and the program is told "EST", so its UTC is
# the real one.
set -u
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
export LC_ALL=C

slot_at() {  # the UTC slot "hhm0" $1 minutes from now
  date -u -d "@$(($(date +%s) + $1 * 60))" +%H%M | sed 's/.$/0/'
}
now=$(slot_at 0)
next=$(slot_at 10)
{
  e2e_record 10 "$now" "Now on the air" "9410"
  e2e_record 10 "$next" "On in the next slot" "6195"
  e2e_record 10 "$(slot_at 300)" "Much later" "5955"
} >"$E2E_WORK/ORLX.LOG"

for size in 80x25 80x50; do
  e2e_start -s "$size" -e TZ=EST5 -- EST
  e2e_wait_for "Select Main Menu Option using FUNCTION keys"
  e2e_keys F5
  # Each line is followed by a line end: the newest sits just above the
  # bottom row, where the cursor waits.
  row=$((${size#*x} - 1))
  # The slot may move on while the test runs: either entry is right then.
  deadline=$(($(e2e_now_ms) + 10000))
  until e2e_shows "Now on the air" "$row" || e2e_shows "On in the next slot" "$row"; do
    (($(e2e_now_ms) < deadline)) || e2e_fail "no entry of the current slot on row $row"
    sleep 0.05
  done
  e2e_assert_not_shows "Much later"
  e2e_assert_not_shows "Beta"
  e2e_type "x"
  e2e_keys Enter F1
  sleep 0.3
  e2e_assert_not_shows "F1 = Validate"
  e2e_keys Escape
  e2e_wait_for "Beta"
  e2e_assert_shows "Select Main Menu Option using FUNCTION keys"
  e2e_assert_not_shows "Now on the air"
  e2e_keys F8
  e2e_wait_exit
  e2e_assert_eq "$E2E_EXIT" 0 "exit code after F8"
  e2e_pass "Track Mode on a $size terminal"
done
