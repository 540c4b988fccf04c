#!/usr/bin/env bash
# The main screen with a prepared log: the status line shows the record
# count, the maximum and the time zone; F6 writes ORLX.TXT byte for byte and
# leaves ORLX.LOG as it was.
set -u
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
export LC_ALL=C

# Its line in ORLX.TXT: day name in 9 columns, the fields, CR LF.
line() {  # dayname time station frequencies
  printf '%-9s %-4s %-30s %-30s\r\n' "$1" "$2" "$3" "$4"
}

log=$E2E_WORK/ORLX.LOG
{
  e2e_record 10 0100 "Vatican - Radio" "9645 11625"
  e2e_record 4 2330 "123456789012345678901234567890" "6195"
  # A station byte outside ASCII goes out unconverted.
  printf '\001\000    Caf\202%26s%-30s' '' "7"
} >"$log"
cp "$log" "$E2E_DIR/log.before"
{
  line Daily 0100 "Vatican - Radio" "9645 11625"
  line Wednesday 2330 "123456789012345678901234567890" "6195"
  printf 'Sunday         Caf\202%26s %-30s\r\n' '' "7"
} >"$E2E_DIR/expected.txt"

e2e_start
e2e_wait_for "Records : 3 " 4
e2e_assert_shows "Max Records : 5000" 4
e2e_assert_shows "Time Zone : EST" 6
e2e_wait_menu
e2e_pass "status line of a log of 3 records"

e2e_keys F6
deadline=$(($(e2e_now_ms) + E2E_TIMEOUT * 1000))
until [[ -f $E2E_WORK/ORLX.TXT ]]; do
  (($(e2e_now_ms) > deadline)) && e2e_fail "F6 wrote no ORLX.TXT"
  sleep 0.05
done
cmp "$E2E_WORK/ORLX.TXT" "$E2E_DIR/expected.txt" >&2 || e2e_fail "ORLX.TXT differs from the expected bytes"
cmp "$log" "$E2E_DIR/log.before" >&2 || e2e_fail "F6 changed ORLX.LOG"
e2e_assert_eq "$(wc -c <"$E2E_WORK/ORLX.TXT")" 234 "ORLX.TXT length"
e2e_wait_menu
e2e_assert_running "after F6"
e2e_pass "F6 writes ORLX.TXT exactly and leaves ORLX.LOG unchanged"

e2e_quit
e2e_assert_eq "$E2E_EXIT" 0 "exit code after F8"

# Less expanded memory lowers the maximum; the command tail names the zone.
e2e_start -e ORLX_EMS_PAGES=7 -- pst
e2e_wait_for "Max Records : 1147" 4
e2e_assert_shows "Records : 3 " 4
e2e_assert_shows "Time Zone : PST" 6
e2e_quit
e2e_pass "7 free pages give 1147 records; the zone from the command tail"
