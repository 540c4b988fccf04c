#!/usr/bin/env bash
# kill -9 at random moments of the full rewrites of a 5,000-entry log (the
# write-back after F4 and the rewrite of F7): ORLX.LOG is afterwards always
# the old log or the new one, byte for byte, never a mixture. strace slows
# each call on the log and its temporary down (a slow disk), so that the
# rewrite lasts long enough for the kills to come inside it, and tells where
# each kill came: the script fails when none came inside a rewrite.
#
# ORLX_CRASH_TRIALS sets the trials per operation (12 by default); the long
# run is   ORLX_CRASH_TRIALS=100 bash tests/e2e/test_crash_rewrite.sh build/orlx
set -u
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/crash_lib.sh"
crash_init 5000 "$@"
log=$E2E_WORK/ORLX.LOG
trace=$E2E_DIR/trace
trials=${ORLX_CRASH_TRIALS:-12}
mapfile -t slowly < <(crash_slowly)

# Everything of an operation but its last key, Enter.
sort_keys() { e2e_sort_by_time_but_enter; }
delete_keys() { e2e_delete_one_but_enter; }

for keys in sort_keys delete_keys; do
  what="the sort"
  [[ $keys == delete_keys ]] && what="the deletion"
  # The new log, from one run that is not interrupted; it tells how long
  # the rewrite takes and how many calls it makes.
  cp "$E2E_DIR/old.log" "$log"
  crash_watch
  e2e_start -w "$(crash_strace "$trace" "${slowly[@]}")"
  e2e_wait_menu
  $keys
  from=$EPOCHREALTIME
  e2e_keys Enter
  e2e_wait_menu 30
  to=$EPOCHREALTIME
  # Ended here: the next start's stop does not look for ORLX under strace.
  e2e_quit
  cp "$log" "$E2E_DIR/new.log"
  cmp -s "$E2E_DIR/new.log" "$E2E_DIR/old.log" && e2e_fail "$what did not change the log"
  calls=$(crash_boundaries "$trace" "$from" "$to" | wc -l)
  span=$(crash_span "$trace" "$from")
  ((calls > 0)) || e2e_fail "$what: strace saw no call of the rewrite"

  old=0 new=0 during=0 inside=0
  for ((t = 1; t <= trials; t++)); do
    cp "$E2E_DIR/old.log" "$log"
    rm -f "$E2E_WORK"/ORLX.LOG.*
    crash_watch
    e2e_start -w "$(crash_strace "$trace" "${slowly[@]}")"
    e2e_wait_menu
    pid=$(crash_pid) || e2e_fail "no orlx process"
    $keys
    from=$EPOCHREALTIME
    e2e_keys Enter
    # A little longer than the rewrite took: some kills come after it.
    crash_kill_within "$(awk -v s="$span" 'BEGIN { print s * 1.25 + 0.01 }')" "$pid"
    e2e_wait_exit
    inside=$((inside + $(crash_landed "$trace" "$from" "$calls")))
    # A temporary file left behind: the kill came while the new log was written.
    [[ -e $log.new ]] && during=$((during + 1))
    which=$(e2e_old_or_new "$log" "$E2E_DIR/old.log" "$E2E_DIR/new.log" "$what, trial $t") || exit 1
    if [[ $which == old ]]; then old=$((old + 1)); else new=$((new + 1)); fi
  done
  summary="$what: $trials kills, $inside inside the rewrite of $calls calls ($during during the write);"
  summary+=" $old left the old log, $new the new one"
  ((inside > 0)) || e2e_fail "$summary; none of the kills came inside the rewrite"
  e2e_pass "$summary; none a mixture"
done

# A temporary file a kill left behind does not stop the next run.
e2e_start
e2e_wait_menu
e2e_delete_one
e2e_wait_menu
e2e_quit
e2e_assert_eq "$E2E_EXIT" 0 "exit code after F8"
e2e_pass "the next run rewrites the log after a crash"
