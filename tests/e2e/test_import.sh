#!/usr/bin/env bash
# orlx --import on the shared broadcast schedule, filtered to English: a
# dry run writes nothing; the import fills the log, which ORLX then counts
# on its status line, lists in F3 and shows in Track Mode; a second import
# adds nothing; an import while ORLX runs in the folder is refused, and one
# that cannot write leaves the log as it was.
set -u
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_need_command iconv faketime
export LC_ALL=C
tool=$(dirname "$E2E_BIN")/orlx_log_tool
data=${ORLX_TEST_DATA:-$(dirname "$0")/../../../shared/data}
sked=$(cd "$data" 2>/dev/null && pwd)/sked-a25.csv
[[ -r $sked ]] || e2e_skip "no shared schedule at $sked"
log=$E2E_WORK/ORLX.LOG

import() {  # args...: exit code in $code, output in $E2E_DIR/out and err
  (cd "$E2E_WORK" && "$E2E_BIN" --import "$sked" "$@" >"$E2E_DIR/out" 2>"$E2E_DIR/err" </dev/null)
  code=$?
}
count() {  # the number on the report's line with this label
  sed -n "s/^  $1  *\([0-9]*\)$/\1/p" "$E2E_DIR/out"
}

import --lang E --dry-run
e2e_assert_eq "$code" 0 "exit code of the dry run"
[[ ! -e $log ]] || e2e_fail "the dry run wrote ORLX.LOG"
grep -qF "The first 10 of the entries to add:" "$E2E_DIR/out" || e2e_fail "no entries shown: $(cat "$E2E_DIR/out")"
planned=$(count "entries to add")
e2e_pass "a dry run tells $planned entries and writes nothing"

import --lang E
e2e_assert_eq "$code" 0 "exit code of the import"
cat "$E2E_DIR/out"
added=$(count "entries added")
e2e_assert_eq "$added" "$planned" "entries added"
e2e_assert_eq "$(count "lines read")" 9750 "lines read"
(($(stat -c %s "$log") == added * 66)) || e2e_fail "ORLX.LOG is not $added records"
e2e_assert_eq "$(ls -A "$E2E_WORK")" "ORLX.LOG" "files in the folder"
cp "$log" "$E2E_DIR/imported.log"
e2e_pass "the import added $added entries"

e2e_start -e TZ=EST5 -- EST
e2e_wait_menu
e2e_assert_shows "Records : $added " 4

# While ORLX runs here, an import is refused and touches nothing.
import --lang F
e2e_assert_eq "$code" 1 "exit code of an import while ORLX runs"
grep -qF "ORLX is already running in this directory" "$E2E_DIR/err" ||
  e2e_fail "the refusal says \"$(cat "$E2E_DIR/err")\""
cmp -s "$log" "$E2E_DIR/imported.log" || e2e_fail "a refused import changed ORLX.LOG"
e2e_pass "an import while ORLX runs is refused"

# F3 lists the imported entries, ending with the last one. The log tool
# writes the code page; the screen shows UTF-8.
"$tool" text "$log" | iconv -f CP437 -t UTF-8 | tr -d '\r' | sed 's/ *$//' >"$E2E_DIR/entries.txt"
e2e_keys F3
e2e_wait_for "Left/Right=500 recs"
e2e_wait_for "$(tail -n 1 "$E2E_DIR/entries.txt")"
e2e_assert_shows "$(tail -n 2 "$E2E_DIR/entries.txt" | head -n 1)"
e2e_keys Escape
e2e_wait_menu
e2e_quit
e2e_assert_eq "$E2E_EXIT" 0 "exit code after F8"
e2e_pass "F3 lists the imported entries"

# Track Mode shows the imported entries of the current UTC slot and day, on
# a clock set to a fixed instant: a quarter to two, when the last entry on
# the air has an accented station, and five past ten in the evening.
on_air() {  # the entries of the slot $1 (hhm) on UTC weekday $2 (Monday ...)
  local weekdays=""
  case $2 in Saturday | Sunday) weekdays=Weekends ;; *) weekdays=Weekdays ;; esac
  awk -v s="$1" -v d="$2" -v w="$weekdays" \
    '{ day = substr($0, 1, 9); sub(/ +$/, "", day) }
     substr($0, 11, 3) == s && (day == d || day == w || day == "Daily")' "$E2E_DIR/entries.txt"
}
# instant | its slot (hhm) | its UTC weekday
while IFS='|' read -r instant slot weekday; do
  expected=$(on_air "$slot" "$weekday" | tail -n 1)
  [[ -n $expected ]] || e2e_fail "no imported entry on the air at $instant UTC"
  e2e_start -e TZ=EST5 -w "$(e2e_clock_at "$instant")" -- EST
  e2e_wait_menu
  e2e_keys F5
  e2e_wait_for "$expected"
  e2e_keys Escape
  e2e_wait_menu
  e2e_quit
  e2e_assert_eq "$E2E_EXIT" 0 "exit code after F8"
  e2e_pass "Track Mode at $instant UTC shows the imported entries on the air: $expected"
done <<'INSTANTS'
2026-12-16 01:55|015|Wednesday
2026-12-16 22:05|220|Wednesday
INSTANTS
cmp -s "$log" "$E2E_DIR/imported.log" || e2e_fail "the run changed ORLX.LOG"

# The same import again adds nothing.
import --lang E
e2e_assert_eq "$code" 0 "exit code of the second import"
e2e_assert_eq "$(count "entries added")" 0 "entries added by the second import"
e2e_assert_eq "$(count "already in the log")" "$added" "entries already in the log"
cmp -s "$log" "$E2E_DIR/imported.log" || e2e_fail "the second import changed ORLX.LOG"
e2e_pass "a second import adds nothing"

# A log that cannot be written stays as it was.
chmod a-w "$log"
import --lang F
chmod u+w "$log"
e2e_assert_eq "$code" 1 "exit code of an import into a read-only log"
grep -qF "cannot write ORLX.LOG: Permission denied" "$E2E_DIR/err" ||
  e2e_fail "the failure says \"$(cat "$E2E_DIR/err")\""
cmp -s "$log" "$E2E_DIR/imported.log" || e2e_fail "a failed import changed ORLX.LOG"
e2e_assert_eq "$(ls -A "$E2E_WORK")" "ORLX.LOG" "files in the folder after a failed import"
e2e_pass "a failed import leaves the log whole"

# A malformed line is reported with its number and skipped.
printf '%s\r\n' "kHz:75;Time(UTC):93;Days:59;ITU:49;Station:201;Lng:49;Target:62" \
  "6000;0100-0200;;CUB;R.Havana Cuba;S;CAm" "6070;1:00-2:00;;CAN;CFRX Toronto;E;NAm" \
  >"$E2E_DIR/small.csv"
(cd "$E2E_WORK" && "$E2E_BIN" --import "$E2E_DIR/small.csv" >"$E2E_DIR/out" 2>"$E2E_DIR/err")
e2e_assert_eq "$?" 0 "exit code with a malformed line"
grep -qF "small.csv line 3: the time \"1:00-2:00\" is not hhmm-hhmm; skipped" "$E2E_DIR/err" ||
  e2e_fail "the malformed line is reported as \"$(cat "$E2E_DIR/err")\""
e2e_assert_eq "$(count "entries added")" 1 "entries added from the small schedule"
e2e_pass "a malformed line is reported and skipped"
