#!/usr/bin/env bash
# A kill at each file system call of `orlx --import` adding 40 broadcasts to
# a 2,100-entry log: once written beside the log and renamed, once in place
# behind a journal (the log with a second hard link). The next import
# (a dry run, which tidies up first) finds the old log or the new one, byte
# for byte, with a journal the kill left finished or dropped, and the import
# after it makes the new log.
set -u
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/crash_lib.sh"
crash_init 2100 "$@"
log=$E2E_WORK/ORLX.LOG
sked=$E2E_DIR/sked.csv
{
  echo 'kHz:75;Time(UTC):93;Days:59;ITU:49;Station:201;Lng:49;Target:62;Remarks:135;P:35;Start:60;Stop:60;'
  for ((i = 1; i <= 40; i++)); do
    printf '%d;%02d%02d-%02d%02d;;XYZ;Crash Test Station %d;E;Eu;;1;;\r\n' \
      $((5900 + i * 5)) $((i % 24)) $((i % 60)) $(((i + 1) % 24)) $((i % 60)) "$i"
  done
} >"$sked"

# import [WRAPPER] [ARGS...]: orlx --import of the schedule in the log's
# folder, under the strace words of WRAPPER; the exit code in $code.
import() {
  local wrapper=$1
  shift
  (cd "$E2E_WORK" && eval "$wrapper" '"$E2E_BIN"' --import '"$sked"' '"$@"' \
    >"$E2E_DIR/out" 2>"$E2E_DIR/err" </dev/null)
  code=$?
}

plain() { rm -f "$E2E_WORK"/*; cp "$E2E_DIR/old.log" "$log"; }
linked() { plain; ln "$log" "$E2E_WORK/SECOND.LOG"; }

for prepare in plain linked; do
  what="the import"
  [[ $prepare == linked ]] && what="the import in place"
  $prepare
  crash_watch
  CRASH_WATCH+=(-P "$sked")
  import "$(crash_strace "$E2E_DIR/record.trace")"
  e2e_assert_eq "$code" 0 "exit code of $what under strace"
  cp "$log" "$E2E_DIR/new.log"
  cmp -s "$log" "$E2E_DIR/old.log" && e2e_fail "$what did not change the log"
  # The rewrite: what comes after the schedule is opened.
  from=$(crash_time_of "$E2E_DIR/record.trace" "\"$sked\"")
  [[ -n $from ]] || e2e_fail "$what: the trace has no open of the schedule"
  crash_boundaries "$E2E_DIR/record.trace" "$from" >"$E2E_DIR/boundaries"
  [[ -s $E2E_DIR/boundaries ]] || e2e_fail "$what: strace saw no call of the rewrite"
  crash_check_order "$E2E_DIR/boundaries" "$what"
  echo "$what: the rewrite's calls: $(awk '{ printf "%s ", $1 }' "$E2E_DIR/boundaries")"

  tried=0 landed=0 old=0 new=0 left=0 finished=0 dropped=0 outcomes=""
  while read -r -u 3 name ordinal sig; do
    tried=$((tried + 1))
    at="$what, kill $tried at $name #$ordinal: $sig"
    $prepare
    crash_watch
    CRASH_WATCH+=(-P "$sked")
    import "$(crash_strace "$E2E_DIR/trial.trace" -e "inject=$name:signal=KILL:when=$ordinal")"
    if crash_killed_at "$E2E_DIR/trial.trace" "$name" "$ordinal" "$sig"; then
      landed=$((landed + 1))
    else
      echo "$at: the kill did not land there (exit code $code); the trace ends with:" >&2
      tail -n 3 "$E2E_DIR/trial.trace" >&2
    fi
    before_next=""
    journal=$(crash_journal_state "$log" "$E2E_DIR/new.log")
    if ((journal)); then
      left=$((left + 1))
    else
      before_next=$(e2e_old_or_new "$log" "$E2E_DIR/old.log" "$E2E_DIR/new.log" "$at, before the next import") || exit 1
    fi
    import "" --dry-run
    e2e_assert_eq "$code" 0 "$at: exit code of the next import (a dry run); it said $(cat "$E2E_DIR/err")"
    said_finished=$(crash_said "$CRASH_SAYS_FINISHED" "$E2E_DIR/err")
    said_dropped=$(crash_said "$CRASH_SAYS_DROPPED" "$E2E_DIR/err")
    if [[ $prepare == linked ]] && ! cmp -s "$log" "$E2E_WORK/SECOND.LOG"; then
      e2e_fail "$at: the two links of the log differ after the next import"
    fi
    which=$(crash_judge "$at" "$journal" "$said_finished" "$said_dropped" "$log" \
      "$E2E_DIR/old.log" "$E2E_DIR/new.log") || exit 1
    [[ -z $before_next || $which == "$before_next" ]] ||
      e2e_fail "$at: the log was the $before_next one after the kill, the $which one after the next import"
    if [[ $which == old ]]; then old=$((old + 1)); else new=$((new + 1)); fi
    ((journal && said_finished)) && finished=$((finished + 1))
    ((journal && !said_finished)) && dropped=$((dropped + 1))
    outcomes+=" $which"
    # And the import after that one adds what the kill cut short.
    import ""
    e2e_assert_eq "$code" 0 "$at: exit code of the import after the kill; it said $(cat "$E2E_DIR/err")"
    cmp -s "$log" "$E2E_DIR/new.log" || e2e_fail "$at: the import after the kill did not make the new log"
  done 3<"$E2E_DIR/boundaries"
  summary="$what: $tried calls of the rewrite, $landed kills landed at their call;"
  summary+=" $old left the old log, $new the new one; $left left a journal ($finished finished, $dropped dropped)"
  ((landed > 0 && landed == tried)) || e2e_fail "$summary; only $landed of $tried kills landed inside the rewrite"
  crash_monotone "$outcomes" "$what"
  e2e_pass "$summary; none a mixture"
done
