#!/usr/bin/env bash
# kill -9 at random moments of the full rewrites of a 5,000-entry log that
# has a second hard link, so that the sort (F4) and the deletion (F7)
# rewrite it in place behind a journal: after the next start, which
# finishes a complete journal and says so, ORLX.LOG is always the old log or
# the new one, byte for byte, the second link sees the same, and no journal
# is left. strace slows each call on the log and its journal down (a slow
# disk), so that the rewrite lasts long enough for the kills to come inside
# it, and tells where each kill came: the script fails when none came inside
# a rewrite.
#
# ORLX_CRASH_TRIALS sets the trials (8 by default, the two rewrites in
# turn); the long run is
#   ORLX_CRASH_TRIALS=50 bash tests/e2e/test_crash_in_place.sh build/orlx
set -u
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/crash_lib.sh"
crash_init 5000 "$@"
log=$E2E_WORK/ORLX.LOG
trace=$E2E_DIR/trace
trials=${ORLX_CRASH_TRIALS:-8}
menu="Select Main Menu Option using FUNCTION keys"
mapfile -t slowly < <(crash_slowly)

# Everything of an operation but its last key.
sort_keys() { e2e_sort_by_time_but_enter; }
delete_keys() { e2e_delete_one_but_enter; }

fresh() {  # the old log with a second link beside it
  rm -f "$E2E_WORK"/*
  cp "$E2E_DIR/old.log" "$log"
  ln "$log" "$E2E_WORK/SECOND.LOG"
}
journals() { ls "$E2E_WORK" | grep -c '\.journal$'; }

# The new logs, from runs that are not interrupted, in place; they tell how
# long each rewrite takes and how many calls it makes.
declare -A calls span
for keys in sort_keys delete_keys; do
  fresh
  inode=$(stat -c %i "$log")
  crash_watch
  e2e_start -w "$(crash_strace "$trace" "${slowly[@]}")"
  e2e_wait_for "$menu" 18
  $keys
  from=$EPOCHREALTIME
  e2e_keys Enter
  e2e_wait_menu 30
  to=$EPOCHREALTIME
  # Ended here: the next start's stop does not look for ORLX under strace.
  e2e_quit
  cp "$log" "$E2E_DIR/$keys.log"
  cmp -s "$log" "$E2E_DIR/old.log" && e2e_fail "$keys did not change the log"
  e2e_assert_eq "$(stat -c %i "$log")" "$inode" "inode of the log after $keys"
  cmp -s "$log" "$E2E_WORK/SECOND.LOG" || e2e_fail "$keys split the hard links"
  e2e_assert_eq "$(journals)" 0 "journals left by $keys"
  calls[$keys]=$(crash_boundaries "$trace" "$from" "$to" | wc -l)
  span[$keys]=$(crash_span "$trace" "$from")
  ((calls[$keys] > 0)) || e2e_fail "$keys: strace saw no call of the rewrite"
done

old=0 new=0 left=0 finished=0 inside=0
for ((t = 1; t <= trials; t++)); do
  if ((t % 2)); then keys=sort_keys; else keys=delete_keys; fi
  fresh
  crash_watch
  e2e_start -w "$(crash_strace "$trace" "${slowly[@]}")"
  e2e_wait_menu
  pid=$(crash_pid) || e2e_fail "no orlx process"
  $keys
  from=$EPOCHREALTIME
  e2e_keys Enter
  # A little longer than the rewrite took: some kills come after it.
  crash_kill_within "$(awk -v s="${span[$keys]}" 'BEGIN { print s * 1.25 + 0.01 }')" "$pid"
  e2e_wait_exit
  inside=$((inside + $(crash_landed "$trace" "$from" "${calls[$keys]}")))
  journal=$(crash_journal_state "$log" "$E2E_DIR/$keys.log")
  ((journal)) && left=$((left + 1))
  # The next start: it finishes a complete journal before the main menu.
  e2e_start
  e2e_wait_for "$menu" 18
  e2e_quit
  e2e_assert_eq "$E2E_EXIT" 0 "exit code of the start after trial $t"
  e2e_screen -J >"$E2E_DIR/said"
  said_finished=$(crash_said "$CRASH_SAYS_FINISHED" "$E2E_DIR/said")
  ((said_finished)) && finished=$((finished + 1))
  e2e_assert_eq "$(journals)" 0 "journals after the start after trial $t"
  cmp -s "$log" "$E2E_WORK/SECOND.LOG" || e2e_fail "trial $t: the hard links differ"
  which=$(crash_judge "$keys trial $t" "$journal" "$said_finished" \
    "$(crash_said "$CRASH_SAYS_DROPPED" "$E2E_DIR/said")" "$log" "$E2E_DIR/old.log" "$E2E_DIR/$keys.log") || exit 1
  if [[ $which == old ]]; then old=$((old + 1)); else new=$((new + 1)); fi
done
summary="$trials kills in place, $inside inside a rewrite: $old left the old log, $new the new one;"
summary+=" $left left a journal, $finished finished at the next start"
((inside > 0)) || e2e_fail "$summary; none of the kills came inside a rewrite"
e2e_pass "$summary; none a mixture"
