#!/usr/bin/env bash
# orlx --wait on a faked clock that every process of the test shares: the
# clock is an offset from the real one, read from a file on each reading
# (libfaketime's FAKETIME_TIMESTAMP_FILE with FAKETIME_NO_CACHE), so a test
# starts the wait seconds before a start, sets the clock forward or back
# while the wait sleeps, and reads with date(1) where the clock stood when
# the wait ended. The log and a small schedule: the wait ends at the start
# and --before MIN minutes before it, past midnight on day codes 8 and 9;
# the bell on a terminal only; the dummy rig tuned at the start with
# --tune; a clock set past the start is "missed" (exit 1), one set back
# is waited out; SIGTERM and SIGINT end it with 143 and 130 and no output;
# nothing in 7 days is exit 1 at once.
set -u
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_need_command python3 timeout
e2e_need_faked_clock
export LC_ALL=C

CLOCK=$E2E_DIR/clock
HERE=$(cd "$(dirname "$0")" && pwd)
LIBFAKETIME=$("$E2E_FAKED_CLOCK" --library)

# clock_at 'YYYY-MM-DD hh:mm:ss': the shared clock reads that UTC instant now.
clock_at() {
  echo "+$(($(date -ud "$1" +%s) - $(date +%s)))" >"$CLOCK"
}
# The words that run a command on the shared clock.
FAKED=(env $E2E_CLEAN_CLOCK FAKETIME_TIMESTAMP_FILE="$CLOCK" FAKETIME_NO_CACHE=1
  LD_PRELOAD="$LIBFAKETIME"
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0")
# hhmm of the shared clock, read through faketime as the program reads it.
clock_hhmm() { "${FAKED[@]}" date -u +%H%M; }  # FAKED: libfaketime on the shared clock
clock_at "2027-01-06 13:00:00"
[[ $(clock_hhmm) == 1300 ]] || e2e_skip "faketime does not read its clock from a file here"

# The log: Wednesday 2027-01-06 and around it.
{
  e2e_record 10 1400 "CHN - China Radio Int." "13710 15590"
  e2e_record 8 1400 "G - BBC" "9580"
  e2e_record 10 1405 "D - DW" "6075"
  e2e_record 9 0000 "F - Weekend Night" "7205"
  e2e_record 8 0000 "F - Weekday Night" "7210"
  e2e_record 1 0900 "B - Sunday" "11780"
} >"$E2E_WORK/ORLX.LOG"
cat >"$E2E_WORK/sked.csv" <<'CSV'
kHz:75;Time(UTC):93;Days:59;ITU:49;Station:201;Lng:49;Target:62;Remarks:135;P:35;Start:60;Stop:60;
9580;1400-1500;;AUS;Radio Australia;E;Pac;;1;;
6180;1400-1430;;G;BBC;E;Eu;;1;;
11780;1405-1500;;D;DW;E;Eu;;1;;
CSV

# wait_run ARGS...: the wait in the work folder on the shared clock, in
# the foreground; $out, $err, $code.
wait_run() {
  (cd "$E2E_WORK" && timeout 60 "${FAKED[@]}" "$E2E_BIN" "$@" >"$E2E_DIR/out" 2>"$E2E_DIR/err" \
    </dev/null)
  code=$?
  out=$(cat "$E2E_DIR/out")
  err=$(cat "$E2E_DIR/err")
}
# wait_start ARGS...: the same in the background, SIGINT taken as by a
# program started from a terminal; $WAIT_PID. wait_end: $code, $out, $err.
WAIT_PID=""
wait_start() {
  cd "$E2E_WORK" || exit 1
  "${FAKED[@]}" python3 -c 'import os, signal, sys
signal.signal(signal.SIGINT, signal.SIG_DFL)
os.execvp(sys.argv[1], sys.argv[1:])' "$E2E_BIN" "$@" >"$E2E_DIR/out" 2>"$E2E_DIR/err" </dev/null &
  WAIT_PID=$!
  cd - >/dev/null || exit 1
}
# Gone, or a zombie for the shell to reap.
ended() { [[ ! -e /proc/$WAIT_PID/stat ]] || grep -q '^[0-9]* (.*) Z' "/proc/$WAIT_PID/stat"; }
wait_end() {
  e2e_wait_until "the wait ended" ended
  wait "$WAIT_PID"
  code=$?
  WAIT_PID=""
  out=$(cat "$E2E_DIR/out")
  err=$(cat "$E2E_DIR/err")
}
stop_wait() { if [[ -n $WAIT_PID ]]; then kill "$WAIT_PID" 2>/dev/null; fi; }
E2E_AT_EXIT+=(stop_wait)
# Until the wait sleeps in the kernel on its instant.
asleep() { grep -q nanosleep "/proc/$WAIT_PID/wchan" 2>/dev/null; }
wait_asleep() { e2e_wait_until "the wait asleep" asleep; }

# --- The log: at the start, every entry of that minute, F3's lines.
clock_at "2027-01-06 13:59:57"
wait_run --wait
e2e_assert_eq "$code" 0 "log: exit"
e2e_assert_eq "$(clock_hhmm)" 1400 "log: the wait ends at the start"
e2e_assert_eq "$out" "$(printf '%s\n' \
  "Daily     1400 CHN - China Radio Int.         13710 15590" \
  "Weekdays  1400 G - BBC                        9580")" "log: the lines"
if grep -q $'\a' "$E2E_DIR/out"; then e2e_fail "a bell into a file"; fi
e2e_pass "log: at the start"

clock_at "2027-01-06 13:54:57"
wait_run --wait --before 5 --find china
e2e_assert_eq "$code/$(clock_hhmm)" 0/1355 "log: --before 5 ends five minutes ahead"
e2e_assert_eq "$out" "Daily     1400 CHN - China Radio Int.         13710 15590" "log: --before's line"
e2e_pass "log: --before"

# Friday's midnight: the Weekends entry (9), not the Weekdays one (8).
clock_at "2027-01-08 23:59:58"
wait_run --wait --find night
e2e_assert_eq "$code/$(clock_hhmm)" 0/0000 "past midnight: exit and clock"
e2e_assert_eq "$out" "Weekends  0000 F - Weekend Night              7205" "Saturday's line"
# Thursday's: the Weekdays one.
clock_at "2027-01-07 23:59:58"
wait_run --wait --find night
e2e_assert_eq "$out" "Weekdays  0000 F - Weekday Night              7210" "Friday's line"
e2e_pass "past midnight, day codes 8 and 9"

# --- The schedule, as --next prints it.
clock_at "2027-01-06 14:00:00"
wait_run --sked sked.csv --next 1 --lang E
next=$out
clock_at "2027-01-06 13:59:57"
wait_run --sked sked.csv --wait --lang E
e2e_assert_eq "$code/$(clock_hhmm)" 0/1400 "schedule: exit and clock"
e2e_assert_eq "$out" "$next" "schedule: the lines as --next prints them"
[[ $out == *6180*9580* ]] || e2e_fail "schedule: both 1400 lines by kHz: $out"
clock_at "2027-01-06 13:59:57"
wait_run --sked sked.csv --wait --before 5 --target Eu
e2e_assert_eq "$code/$(clock_hhmm)" 0/1400 "schedule --before 5: 1400's notice past, 1405's"
[[ $out == *11780*DW* ]] || e2e_fail "schedule --before 5: the 1405 line: $out"
e2e_pass "schedule: at the start and --before"

# --- The bell, on a terminal only.
clock_at "2027-01-06 13:59:58"
(cd "$E2E_WORK" && "${FAKED[@]}" python3 "$HERE/pty_run.py" "$E2E_DIR/pty" -- \
  "$E2E_BIN" --wait --find bbc)
e2e_assert_eq "$?" 0 "terminal: exit"
grep -q "BBC" "$E2E_DIR/pty" || e2e_fail "terminal: no line"
grep -q $'\a' "$E2E_DIR/pty" || e2e_fail "terminal: no bell"
e2e_pass "the bell on a terminal"

# --- The clock set forward past the start while the wait sleeps: missed.
clock_at "2027-01-06 13:59:56"
wait_start --wait
wait_asleep
clock_at "2027-01-06 14:12:00"
wait_end
e2e_assert_eq "$code" 1 "set forward: exit"
e2e_assert_eq "$out" "" "set forward: nothing announced"
e2e_assert_eq "$err" "orlx: missed the start at 1400 by 12 minutes" "set forward: said"
e2e_pass "clock set forward: missed"

# Set back while it sleeps: it sleeps on to the start of the clock as set.
clock_at "2027-01-06 13:59:58"
wait_start --wait --find china
wait_asleep
clock_at "2027-01-06 13:59:55"
wait_end
e2e_assert_eq "$code/$(clock_hhmm)" 0/1400 "set back: exit, and the end at the clock's 1400"
e2e_assert_eq "$out" "Daily     1400 CHN - China Radio Int.         13710 15590" "set back: line"
e2e_pass "clock set back: waited out"

# --- SIGTERM and SIGINT: at once, no output.
for sig in TERM:143 INT:130; do
  clock_at "2027-01-06 13:00:00"
  wait_start --wait
  wait_asleep
  kill -s "${sig%:*}" "$WAIT_PID"
  wait_end
  e2e_assert_eq "$code" "${sig#*:}" "SIG${sig%:*}: exit"
  e2e_assert_eq "$out$err" "" "SIG${sig%:*}: output"
done
e2e_pass "SIGTERM 143, SIGINT 130"

# --- Nothing within 7 days: at once.
clock_at "2027-01-06 13:00:00"
wait_run --wait --find sunday --day mon
e2e_assert_eq "$code" 1 "nothing: exit"
e2e_assert_eq "$err" "orlx: nothing of the log starts within the next 7 days" "nothing: said"
e2e_assert_eq "$(clock_hhmm)" 1300 "nothing: no wait"
e2e_pass "nothing within 7 days"

# --- The dummy rig, tuned at the start (not at --before's notice).
if e2e_part_needs "the dummy rig" rigctld rigctl; then
  PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  rigctld -m 1 -T 127.0.0.1 -t "$PORT" >"$E2E_DIR/rigctld.log" 2>&1 &
  RIGD_PID=$!
  E2E_AT_EXIT+=('kill $RIGD_PID 2>/dev/null; wait $RIGD_PID 2>/dev/null')
  rig() { timeout 5 rigctl -m 2 -r "127.0.0.1:$PORT" "$@"; }
  rig_up() { rig f >/dev/null 2>&1; }
  e2e_wait_until "rigctld on port $PORT" rig_up
  rig F 6000000
  RIG=(--tune --rig-model 2 --rig-port "127.0.0.1:$PORT")
  # A clock ten times as fast, so that the minute from the notice to the
  # start passes in six seconds; Hamlib's waits for the rig run on it too,
  # so it may not run much faster.
  FAST=(env $E2E_CLEAN_CLOCK FAKETIME="@2027-01-06 13:58:58 x10" FAKETIME_DONT_FAKE_MONOTONIC=1
    LD_PRELOAD="$LIBFAKETIME"
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0")
  (cd "$E2E_WORK" && exec "${FAST[@]}" "$E2E_BIN" --wait --before 1 --find china "${RIG[@]}" \
    >"$E2E_DIR/out" 2>"$E2E_DIR/err" </dev/null) &
  WAIT_PID=$!
  e2e_wait_until "the notice" grep -q China "$E2E_DIR/out"
  e2e_assert_eq "$(rig f)" 6000000 "not tuned at the notice"
  wait_end
  e2e_assert_eq "$code/$err" "0/Tuned 13710 kHz" "log --tune: exit and words"
  e2e_assert_eq "$(rig f)" 13710000 "log --tune: the rig's frequency"
  clock_at "2027-01-06 13:59:58"
  wait_run --sked sked.csv --wait --target Eu "${RIG[@]}"
  e2e_assert_eq "$code/$err/$(rig f)" "0/Tuned 6180 kHz/6180000" "schedule --tune"
  kill "$RIGD_PID"
  wait "$RIGD_PID" 2>/dev/null
  clock_at "2027-01-06 13:59:58"
  wait_run --wait --find china "${RIG[@]}"
  e2e_assert_eq "$code" 3 "a rig gone: exit"
  [[ $err == "orlx: not tuned to 13710 kHz: "* ]] || e2e_fail "a rig gone: $err"
  e2e_pass "the dummy rig tuned at the start"
fi
