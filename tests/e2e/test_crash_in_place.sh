#!/usr/bin/env bash
# kill -9 at random moments of the full rewrites of a 5,000-entry log that
# has a second hard link, so that the sort (F4) and the deletion (F7)
# rewrite it in place behind a journal: after the next start, which
# finishes a complete journal and says so, ORLX.LOG is always the old log or
# the new one, byte for byte, the second link sees the same, and no journal
# is left.
#
# ORLX_CRASH_TRIALS sets the trials (8 by default, the two rewrites in
# turn); the long run is
#   ORLX_CRASH_TRIALS=50 bash tests/e2e/test_crash_in_place.sh build/orlx
set -u
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
export LC_ALL=C
tool=$(dirname "$E2E_BIN")/orlx_log_tool
log=$E2E_WORK/ORLX.LOG
trials=${ORLX_CRASH_TRIALS:-8}
menu="Select Main Menu Option using FUNCTION keys"
"$tool" make 5000 "$E2E_DIR/old.log" || e2e_fail "no sample log"

# Everything of an operation but its last key.
sort_keys() { e2e_keys F4; e2e_wait_for "Select Sort Criteria" 18; e2e_keys Down; }
delete_keys() {
  e2e_keys F7; e2e_wait_for "LOCATION-PROGRAM"; e2e_keys Down Enter
  e2e_wait_for "Enter TIME (hhmm) to search" 18; e2e_type "00"; e2e_keys Enter
  e2e_wait_for "Tag Items To DELETE" 25; e2e_keys Space
}

fresh() {  # the old log with a second link beside it
  rm -f "$E2E_WORK"/*
  cp "$E2E_DIR/old.log" "$log"
  ln "$log" "$E2E_WORK/SECOND.LOG"
}
journals() { ls "$E2E_WORK" | grep -c '\.journal$'; }
orlx_pid() { pgrep -P "$(e2e_pane_format '#{pane_pid}')" -x orlx; }

# The new logs, from runs that are not interrupted, in place.
for op in e2e_sort_by_time e2e_delete_one; do
  fresh
  inode=$(stat -c %i "$log")
  e2e_start
  e2e_wait_for "$menu" 18
  $op
  e2e_wait_for "$menu" 18
  cp "$log" "$E2E_DIR/$op.log"
  cmp -s "$log" "$E2E_DIR/old.log" && e2e_fail "$op did not change the log"
  e2e_assert_eq "$(stat -c %i "$log")" "$inode" "inode of the log after $op"
  cmp -s "$log" "$E2E_WORK/SECOND.LOG" || e2e_fail "$op split the hard links"
  e2e_assert_eq "$(journals)" 0 "journals left by $op"
done

old=0 new=0 left=0 finished=0
for ((t = 1; t <= trials; t++)); do
  if ((t % 2)); then op=e2e_sort_by_time keys=sort_keys; else op=e2e_delete_one keys=delete_keys; fi
  fresh
  e2e_start
  e2e_wait_menu
  pid=$(orlx_pid) || e2e_fail "no orlx process"
  $keys
  e2e_keys Enter
  # The sort and the rewrite take a few milliseconds: kill within them.
  sleep "0.00$((RANDOM % 10))$((RANDOM % 10))"
  kill -9 "$pid" 2>/dev/null
  while kill -0 "$pid" 2>/dev/null; do sleep 0.01; done
  (($(journals) > 0)) && left=$((left + 1))
  # The next start: it finishes a complete journal before the main menu.
  e2e_start
  e2e_wait_for "$menu" 18
  e2e_keys F8
  e2e_wait_exit
  e2e_assert_eq "$E2E_EXIT" 0 "exit code of the start after trial $t"
  if e2e_shows "finished the rewrite a run that ended half-way left"; then
    finished=$((finished + 1))
  fi
  e2e_assert_eq "$(journals)" 0 "journals after the start after trial $t"
  cmp -s "$log" "$E2E_WORK/SECOND.LOG" || e2e_fail "trial $t: the hard links differ"
  which=$(e2e_old_or_new "$log" "$E2E_DIR/old.log" "$E2E_DIR/$op.log" "$op trial $t") || exit 1
  if [[ $which == old ]]; then old=$((old + 1)); else new=$((new + 1)); fi
done
e2e_pass "$trials kills in place: $old left the old log, $new the new one; $left left a journal, $finished finished at the next start; none a mixture"
