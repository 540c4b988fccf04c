#!/usr/bin/env bash
# A file that is not a log in ORLX.LOG's place (a README copied there, or
# random bytes) is refused by the start, after which the terminal is back,
# by every query, --sked and --import, each with its exit status and one
# line saying why; the file and the folder are left exactly as they were.
# A log with a few damaged records starts, and a sort keeps those records
# byte for byte.
set -u
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_need_command python3
export LC_ALL=C
tool=$(dirname "$E2E_BIN")/orlx_log_tool
log=$E2E_WORK/ORLX.LOG
sked=$E2E_DIR/sked.csv
printf 'kHz;Time(UTC);Days;ITU;Station;Lng;Target\n9580;0200-0300;;B;Nacional;P;SAm\n' >"$sked"
leftalone="it is left as it is (move it away to start a new log)"

cp "$(dirname "$0")/../../README.md" "$log" || e2e_fail "no README to copy"
cp "$log" "$E2E_DIR/before.log"
said="orlx: ORLX.LOG is not a log of ORLX: it is text; $leftalone"

e2e_start
e2e_wait_exit
e2e_assert_eq "$E2E_EXIT" 1 "exit code of a start on a README"
e2e_screen -J | grep -qxF -- "$said" || e2e_fail "the start does not say \"$said\""
e2e_assert_terminal_restored
cmp "$log" "$E2E_DIR/before.log" || e2e_fail "the start changed the README"
e2e_assert_eq "$(ls -A "$E2E_WORK")" "ORLX.LOG" "files in the folder after the start"
e2e_pass "the start refuses a README as ORLX.LOG and leaves it as it is"

# run EXPECTED-STATUS args...: the program in the work folder, nothing on
# standard output, the one line on standard error.
run() {
  local status=$1
  shift
  (cd "$E2E_WORK" && "$E2E_BIN" "$@" >"$E2E_DIR/out" 2>"$E2E_DIR/err" </dev/null)
  e2e_assert_eq "$?" "$status" "exit status of $*"
  [[ -s $E2E_DIR/out ]] && e2e_fail "$* printed \"$(head -c 200 "$E2E_DIR/out")\""
  e2e_assert_eq "$(cat "$E2E_DIR/err")" "$said" "what $* says"
  cmp "$log" "$E2E_DIR/before.log" || e2e_fail "$* changed the file"
  e2e_assert_eq "$(ls -A "$E2E_WORK")" "ORLX.LOG" "files in the folder after $*"
}
for words in --list --now "--find radio" "--khz 9580" --csv "--at 0200 --csv"; do
  # shellcheck disable=SC2086
  run 2 $words
done
run 2 --sked "$sked" --list
run 1 --import "$sked"
run 1 --import "$sked" --dry-run
e2e_pass "every query and --sked end with exit status 2, --import with 1, the file as it was"

# Random bytes: most records have a day code no log has.
python3 -c '
import random, sys
random.seed(33)
sys.stdout.buffer.write(bytes(random.randrange(256) for _ in range(66 * 100)))' >"$log"
cp "$log" "$E2E_DIR/before.log"
said="orlx: ORLX.LOG is not a log of ORLX: 100 of its 100 records have a day code outside 0 to 10; $leftalone"
run 2 --list
e2e_start
e2e_wait_exit
e2e_assert_eq "$E2E_EXIT" 1 "exit code of a start on random bytes"
e2e_screen -J | grep -qxF -- "$said" || e2e_fail "the start does not say \"$said\""
cmp "$log" "$E2E_DIR/before.log" || e2e_fail "the start changed the random bytes"
e2e_pass "random bytes are refused alike"

# A log of 200 entries, 3 of them damaged (day codes 11, -1 and any bytes).
"$tool" make 200 "$log" || e2e_fail "no sample log"
printf '\x0b\x00' | dd of="$log" bs=1 seek=$((10 * 66)) conv=notrunc status=none
printf '\xff\xff' | dd of="$log" bs=1 seek=$((90 * 66)) conv=notrunc status=none
head -c 66 "$E2E_DIR/before.log" | dd of="$log" bs=66 seek=150 conv=notrunc status=none
cp "$log" "$E2E_DIR/damaged.log"
e2e_start
e2e_wait_menu
e2e_assert_shows "Records : 200" 4
e2e_keys F4
e2e_wait_for "Select Sort Criteria" 18
e2e_keys Down Down Enter
e2e_wait_menu
"$tool" same "$log" "$E2E_DIR/damaged.log" || e2e_fail "the sort lost or changed records"
e2e_quit
e2e_assert_eq "$E2E_EXIT" 0 "exit code after F8"
e2e_pass "a log with a few damaged records starts, and the sort keeps them byte for byte"
