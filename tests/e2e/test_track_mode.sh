#!/usr/bin/env bash
# F5 lists the entries of the current UTC slot at the bottom of the screen,
# drops other keys, and ESC puts the main screen back. The program runs on a
# clock set to a fixed instant, in a fixed zone five hours behind UTC, and
# is told "EST": its UTC is that instant.
set -u
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_need_faked_clock
export LC_ALL=C

# size | UTC instant the clock starts at | its slot, the next one, one five hours on
cases=(
  "80x25|2026-12-16 01:55|0150|0200|0650"
  "80x50|2026-12-16 22:05|2200|2210|0300"
)
for c in "${cases[@]}"; do
  IFS='|' read -r size instant now next later <<<"$c"
  {
    e2e_record 10 "$next" "On in the next slot" "6195"
    e2e_record 10 "$now" "Now on the air" "9410"
    e2e_record 10 "$later" "Much later" "5955"
  } >"$E2E_WORK/ORLX.LOG"
  e2e_start -s "$size" -e TZ=EST5 -w "$(e2e_clock_at "$instant")" -- EST
  e2e_wait_menu
  e2e_keys F5
  # Each line is followed by a line end: the newest sits just above the
  # bottom row, where the cursor waits.
  e2e_wait_for "Now on the air" $((${size#*x} - 1))
  e2e_assert_not_shows "On in the next slot"
  e2e_assert_not_shows "Much later"
  e2e_assert_not_shows "Beta"
  # Keys other than Esc are dropped: the Esc sent after them (on its own,
  # so that they are drawn first) brings the main screen back, and up to
  # then nothing drew the entry screen.
  e2e_copy_output
  e2e_type "x"
  e2e_keys Enter F1
  e2e_keys Escape
  e2e_copied_until "Select Main Menu"
  if grep -qaF "F1 = Validate" "$E2E_DIR/output"; then e2e_fail "a key in Track Mode drew the entry screen"; fi
  e2e_wait_for "Beta"
  e2e_assert_shows "$E2E_MENU"
  e2e_assert_not_shows "Now on the air"
  e2e_quit
  e2e_assert_eq "$E2E_EXIT" 0 "exit code after F8"
  e2e_pass "Track Mode on a $size terminal at $instant UTC"
done
