#!/usr/bin/env bash
# The terminal resized while ORLX runs, in the middle of typing an entry:
# under 80 x 25 (narrower, shorter, much smaller) the screen gives way to
# the notice that names the size needed and the size there is, word-wrapped
# to a narrow terminal, and keys typed meanwhile are dropped; back at
# 80 x 25 the entry form is there again as it was and takes the rest of the
# entry; a larger terminal shows the screen centred and goes on working.
set -u
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
export LC_ALL=C
log=$E2E_WORK/ORLX.LOG

NOTICE="ORLX needs a terminal of at least 80 x 25 characters"

# wait_row_matches ROW REGEX WHAT: until row ROW matches the extended
# regular expression.
wait_row_matches() {
  local deadline=$(($(e2e_now_ms) + E2E_TIMEOUT * 1000))
  until e2e_row "$1" | grep -qE -- "$2"; do
    if (($(e2e_now_ms) > deadline)); then
      e2e_fail "$3: row $1 is \"$(e2e_row "$1")\", not /$2/"
    fi
    sleep 0.05
  done
}

# The PC screen's frame with its top-left corner at terminal row TOP and
# column LEFT (1-based), the rows above it and the columns left of it blank.
wait_frame_at() {
  local top=$1 left=$2 pad bottom=$(($1 + 24))
  pad=$(printf '%*s' $((left - 1)) '')
  wait_row_matches "$top" "^$pad╔(═){78}╗" "frame's top at row $top, column $left"
  wait_row_matches "$bottom" "^$pad╚(═){78}╝" "frame's bottom at row $bottom, column $left"
  local r
  for ((r = 1; r < top; r++)); do
    e2e_assert_eq "$(e2e_row "$r" | tr -d ' ')" "" "row $r above the screen"
  done
}

e2e_start
e2e_wait_menu
wait_frame_at 1 1
# F1, the day taken, half of the time typed.
e2e_keys F1
e2e_wait_for "Sunday" 6
e2e_keys Enter
e2e_type "12"
e2e_wait_for "Time   12  UTC" 11

# size  lines of the notice (| between them)
small=(
  "79x25 $NOTICE|(this one has 79 x 25)"
  "80x24 $NOTICE|(this one has 80 x 24)"
  "30x10 ORLX needs a terminal of at|least 80 x 25 characters|(this one has 30 x 10)"
)
for c in "${small[@]}"; do
  size=${c%% *}
  IFS='|' read -r -a lines <<<"${c#* }"
  e2e_resize "$size"
  for line in "${lines[@]}"; do e2e_wait_for "$line"; done
  e2e_assert_not_shows "Time   12"
  e2e_assert_not_shows "Records"
  # Dropped, not kept for later: an Esc would abort the entry, a 9 would
  # go into the time.
  e2e_keys Escape
  e2e_type "9"
  e2e_pass "$size: the notice instead of the screen"
done

e2e_resize 80x25
wait_frame_at 1 1
e2e_wait_for "Time   12  UTC" 11
e2e_assert_not_shows "$NOTICE"
# The keys typed while too small did nothing: the form takes the rest of
# the time where it was.
e2e_type "34"
e2e_wait_for "Time   1234UTC" 11
e2e_pass "80x25 again: the entry form as it was, the keys typed meanwhile dropped"

# Larger: centred, the odd cell to the right and below; input goes on.
e2e_resize 101x32
wait_frame_at 4 11
e2e_wait_for "Time   1234UTC" 14
e2e_keys Enter
e2e_type "Resized"
e2e_keys Enter
e2e_type "9999"
e2e_keys Enter F1
e2e_wait_for "Records : 1 " 7
e2e_keys Escape
e2e_wait_menu
wait_row_matches 21 "^ {10}║╔(═){4}╗ +Select Main Menu Option" "the menu's prompt centred"
e2e_pass "101x32: the screen centred at row 4, column 11, and the entry made"

e2e_resize 80x25
wait_frame_at 1 1
e2e_quit
e2e_assert_eq "$E2E_EXIT" 0 "exit code after F8"
e2e_assert_terminal_restored
e2e_record 1 1234 "Resized" 9999 >"$E2E_DIR/expected.log"
cmp -s "$log" "$E2E_DIR/expected.log" || e2e_fail "ORLX.LOG is not the one entry typed"
e2e_pass "the log holds the entry typed across the resizes"
