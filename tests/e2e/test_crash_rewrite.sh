#!/usr/bin/env bash
# kill -9 at random moments of the full rewrites of a 5,000-entry log (the
# write-back after F4 and the rewrite of F7): ORLX.LOG is afterwards always
# the old log or the new one, byte for byte, never a mixture.
#
# ORLX_CRASH_TRIALS sets the trials per operation (12 by default); the long
# run is   ORLX_CRASH_TRIALS=100 bash tests/e2e/test_crash_rewrite.sh build/orlx
set -u
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
export LC_ALL=C
tool=$(dirname "$E2E_BIN")/orlx_log_tool
log=$E2E_WORK/ORLX.LOG
trials=${ORLX_CRASH_TRIALS:-12}
"$tool" make 5000 "$E2E_DIR/old.log" || e2e_fail "no sample log"


orlx_pid() { pgrep -P "$(e2e_pane_format '#{pane_pid}')" -x orlx; }

for op in e2e_sort_by_time e2e_delete_one; do
  # The new log, from one run that is not interrupted.
  cp "$E2E_DIR/old.log" "$log"
  e2e_start
  e2e_wait_menu
  $op
  e2e_wait_menu
  cp "$log" "$E2E_DIR/new.log"
  cmp -s "$E2E_DIR/new.log" "$E2E_DIR/old.log" && e2e_fail "$op did not change the log"

  old=0 new=0 during=0
  for ((t = 1; t <= trials; t++)); do
    cp "$E2E_DIR/old.log" "$log"
    rm -f "$E2E_WORK"/ORLX.LOG.*
    e2e_start
    e2e_wait_menu
    pid=$(orlx_pid) || e2e_fail "no orlx process"
    if [[ $op == e2e_delete_one ]]; then
      # Everything up to the last key, then the kill after it.
      e2e_keys F7; e2e_wait_for "LOCATION-PROGRAM"; e2e_keys Down Enter
      e2e_wait_for "Enter TIME (hhmm) to search" 18; e2e_type "00"; e2e_keys Enter
      e2e_wait_for "Tag Items To DELETE" 25; e2e_keys Space
      e2e_keys Enter
    else
      e2e_keys F4; e2e_wait_for "Select Sort Criteria" 18; e2e_keys Down
      e2e_keys Enter
    fi
    # The sort and the rewrite take a few milliseconds: kill within them.
    sleep "0.00$((RANDOM % 10))$((RANDOM % 10))"
    kill -9 "$pid" 2>/dev/null
    while kill -0 "$pid" 2>/dev/null; do sleep 0.01; done
    # A temporary file left behind: the kill came while the new log was written.
    [[ -e $log.new ]] && during=$((during + 1))
    which=$(e2e_old_or_new "$log" "$E2E_DIR/old.log" "$E2E_DIR/new.log" "$op trial $t") || exit 1
    if [[ $which == old ]]; then old=$((old + 1)); else new=$((new + 1)); fi
  done
  e2e_pass "$op: $trials kills, $old left the old log, $new the new one ($during during the write), none a mixture"
done

# A temporary file a kill left behind does not stop the next run.
e2e_start
e2e_wait_menu
e2e_delete_one
e2e_wait_menu
e2e_quit
e2e_assert_eq "$E2E_EXIT" 0 "exit code after F8"
e2e_pass "the next run rewrites the log after a crash"
