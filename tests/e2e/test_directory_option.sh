#!/usr/bin/env bash
# -C DIR (--directory=DIR): every mode works as if started in DIR. The
# full-screen run makes and writes DIR/ORLX.LOG, an import fills it (its
# relative FILE counting from DIR, as make and git take later paths), a
# query reads it; the folder started in gets nothing. A DIR that cannot be
# entered is exit 2 with the reason, and a query in a folder without a
# log is exit 2, not the "nothing found" of exit 1.
set -u
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
export LC_ALL=C
start=$E2E_WORK/start
logs=$E2E_WORK/logs
mkdir -p "$start" "$logs/sub"

# run ARGS...: the program in $start without a terminal; out, err, code.
run() {
  (cd "$start" && env LC_ALL=C.UTF-8 "$E2E_BIN" "$@" >"$E2E_DIR/out" 2>"$E2E_DIR/err" </dev/null)
  code=$?
  out=$(cat "$E2E_DIR/out")
  err=$(cat "$E2E_DIR/err")
}

run --list
e2e_assert_eq "$code" 2 "exit status of a query without ORLX.LOG"
e2e_assert_eq "$err" "orlx: no ORLX.LOG in this folder" "what it says"
e2e_assert_eq "$out" "" "what it prints"
for bad in "$E2E_WORK/none" "$start/../none"; do
  run -C "$bad" --list
  e2e_assert_eq "$code" 2 "exit status of -C $bad"
  e2e_assert_eq "$err" "orlx: cannot enter $bad: No such file or directory" "what -C $bad says"
done
: >"$E2E_WORK/file"
run --directory="$E2E_WORK/file"
e2e_assert_eq "$err" "orlx: cannot enter $E2E_WORK/file: Not a directory" "what -C FILE says"
e2e_assert_eq "$code" 2 "exit status of -C FILE"
e2e_pass "no log and a folder that cannot be entered are exit 2 with the reason"

# The full-screen run, started elsewhere: its log is made in DIR.
e2e_start -d "$start" -- -C ../logs
e2e_wait_menu
e2e_add_entry 0100 "Made in DIR" "9410" 1
e2e_quit
e2e_assert_eq "$E2E_EXIT" 0 "exit code after F8"
e2e_record 1 0100 "Made in DIR" "9410" >"$E2E_DIR/expected.log"
cmp "$logs/ORLX.LOG" "$E2E_DIR/expected.log" || e2e_fail "the full-screen run did not write DIR/ORLX.LOG"
e2e_pass "the full-screen run works in DIR"

# The import: FILE counts from DIR (sub/sked.csv is in DIR, not in $start).
printf 'kHz;Time(UTC);Days;ITU;Station;Lng;Target;Remarks;P;Start;Stop;\n6000;0200-0300;;G;Imported;E;Eu;;1;;\n' \
  >"$logs/sub/sked.csv"
run -C ../logs --import sub/sked.csv
e2e_assert_eq "$code" 0 "exit status of the import in DIR"
grep -qxF "Import of sub/sked.csv into ORLX.LOG" <<<"$out" || e2e_fail "the import's report: $out $err"
grep -qxF "ORLX.LOG holds 2 entries; Max Records 5000." <<<"$out" || e2e_fail "the import's report: $out"
e2e_pass "the import works in DIR, its FILE counting from there"

# The queries, each form of the option; two -C go one into the other.
for words in "-C ../logs --list" "-C../logs --list" "--directory=../logs --list" \
  "--directory ../logs --csv" "-C .. -C logs --find imp"; do
  read -ra args <<<"$words"
  run "${args[@]}"
  e2e_assert_eq "$code" 0 "exit status of orlx $words"
  case $words in
    *--csv) want=$'day,time,station,khz\r\nSunday,0100,Made in DIR,9410\r\nDaily,0200,G - Imported,6000\r' ;;
    *--find*) want="Daily     0200 G - Imported                   6000" ;;
    *) want="Sunday    0100 Made in DIR                    9410
Daily     0200 G - Imported                   6000" ;;
  esac
  e2e_assert_eq "$out" "$want" "what orlx $words prints"
done
e2e_assert_eq "$(ls -A "$start")" "" "files made in the folder started in"
e2e_pass "the queries work in DIR"
