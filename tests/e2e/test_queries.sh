#!/usr/bin/env bash
# The queries from the shell on a small log with accented stations: each
# one's lines and exit status, --now on the true UTC under a machine set to
# another zone (faketime), --csv read back by a CSV reader, the lines in an
# ISO-8859-1 locale, a query while ORLX runs in the folder, and the log's
# bytes unchanged, with nothing else made in the folder.
set -u
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_need_command python3
export LC_ALL=C
log=$E2E_WORK/ORLX.LOG

# Code page 437: á 0xA0, ô 0x93, É 0x90, é 0x82. Ø is not in it: the import
# stores "?".
{
  e2e_record 10 "0200" $'B - R\xa0dio Nacional Amaz\x93nia' "9580 11945"
  e2e_record 4 "0205" 'G - BBC, "London"' "19580"
  e2e_record 2 "0200" $'F - \x90mission sp\x82ciale' "9580"
  e2e_record 10 "    " "N - Bj?rn?ya Radio" "6000"
} >"$log"
cp "$log" "$E2E_DIR/before.log"

# query [NAME=value...] -- args...: output in $out, errors in $err, exit
# status in $code; in the work folder, in a UTF-8 locale unless told, the
# program run by the words of the array wrap (none by default).
wrap=()
query() {
  local -a envs=()
  while [[ $1 != -- ]]; do envs+=("$1"); shift; done
  shift
  (cd "$E2E_WORK" && env LANG=C.UTF-8 LC_ALL=C.UTF-8 "${envs[@]}" "${wrap[@]}" "$E2E_BIN" "$@" \
    >"$E2E_DIR/out" 2>"$E2E_DIR/err" </dev/null)
  code=$?
  out=$(cat "$E2E_DIR/out")
  err=$(cat "$E2E_DIR/err")
}
line_amazonia='Daily     0200 B - Rádio Nacional Amazônia    9580 11945'
line_bbc='Wednesday 0205 G - BBC, "London"              19580'
line_emission='Monday    0200 F - Émission spéciale          9580'
line_norway='Daily          N - Bj?rn?ya Radio             6000'

query -- --list
e2e_assert_eq "$code" 0 "exit status of --list"
e2e_assert_eq "$out" "$line_amazonia"$'\n'"$line_bbc"$'\n'"$line_emission"$'\n'"$line_norway" "--list"
grep -q ' $' "$E2E_DIR/out" && e2e_fail "--list left trailing blanks"
e2e_pass "--list: every entry, in UTF-8, without trailing blanks"

# words (an _ in a word is a blank) | exit status | the lines
while IFS='|' read -r words status expected; do
  read -ra args <<<"${words}"
  args=("${args[@]//_/ }")
  query -- "${args[@]}"
  eval "expected=\"$expected\""
  e2e_assert_eq "$code" "$status" "exit status of $words"
  e2e_assert_eq "$out" "${expected//\\n/$'\n'}" "$words"
  e2e_assert_eq "$err" "" "errors of $words"
  e2e_pass "$words: exit $status"
done <<'CASES'
--find radio_nacional_amazonia|0|$line_amazonia
--find EMISSION|0|$line_emission
--find bjornoya|1|
--find Bj?rn|0|$line_norway
--khz 9580|0|$line_amazonia\n$line_emission
--khz 958|1|
--at 0209 --day wed|0|$line_amazonia\n$line_bbc
--at 0200 --day Monday --khz 9580|0|$line_amazonia\n$line_emission
--at 0200 --day sat --find bbc|1|
CASES

"$E2E_BIN" --help >"$E2E_DIR/help" || e2e_fail "--help failed"
for text in "[--now | --at HHMM [--day DAY]]" "--find TEXT      whose station" "--khz N          whose" \
  "with --import, --khz is" "--csv            CSV" "Exit status: 0 when an entry was shown"; do
  grep -qF -- "$text" "$E2E_DIR/help" || e2e_fail "--help does not say \"$text\""
done
e2e_pass "--help tells the queries"

# Usage errors: exit 2 and the reason.
for words in "--at 2400" "--at 0930 --day Funday" "--day mon" "--khz 5900-6200" "--list PST"; do
  read -ra args <<<"$words"
  query -- "${args[@]}"
  e2e_assert_eq "$code" 2 "exit status of $words"
  [[ $err == "orlx: "*"; orlx --help tells the usage" && -z $out ]] || e2e_fail "$words said: $err"
done
e2e_pass "usage errors exit 2 with the reason"

# --now on the true UTC: Wednesday 2026-12-16 02:08 UTC, the machine in Tokyo
# (already Wednesday 11:08 there) and in Los Angeles (still Tuesday).
if "$E2E_FAKED_CLOCK" --library >/dev/null 2>&1 ||
  { e2e_skip_part "--now on a faked clock (not installed: libfaketime)"; false; }; then
  for tz in Asia/Tokyo America/Los_Angeles UTC; do
    # shellcheck disable=SC2206
    wrap=("$E2E_FAKED_CLOCK" '2026-12-16 02:08:00 UTC')
    query TZ=$tz FAKETIME_DONT_FAKE_MONOTONIC=1 \
      ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" -- --now
    wrap=()
    e2e_assert_eq "$code" 0 "exit status of --now with TZ=$tz (stderr: $err)"
    e2e_assert_eq "$out" "$line_amazonia"$'\n'"$line_bbc" "--now with TZ=$tz"
    e2e_pass "--now lists the UTC slot 0200 of a Wednesday with TZ=$tz"
  done
fi

query -- --csv
e2e_assert_eq "$code" 0 "exit status of --csv"
python3 - "$E2E_DIR/out" <<'PY' || e2e_fail "the CSV does not read back: $(od -c "$E2E_DIR/out" | head -20)"
import csv, sys
raw = open(sys.argv[1], "rb").read()
assert raw.endswith(b"\r\n") and raw.count(b"\r\n") == raw.count(b"\n"), "CR LF line ends"
rows = list(csv.reader(raw.decode("utf-8").splitlines(keepends=True), strict=True))
want = [
    ["day", "time", "station", "khz"],
    ["Daily", "0200", "B - Rádio Nacional Amazônia", "9580 11945"],
    ["Wednesday", "0205", 'G - BBC, "London"', "19580"],
    ["Monday", "0200", "F - Émission spéciale", "9580"],
    ["Daily", "", "N - Bj?rn?ya Radio", "6000"],
]
assert rows == want, rows
PY
e2e_pass "--csv reads back as the entries, in UTF-8 with CR LF"

# An ISO-8859-1 terminal gets its own bytes, and types them.
if e2e_latin1_locale "the ISO-8859-1 query"; then
  query LOCPATH="$E2E_LOCALES" LANG=en_US.ISO-8859-1 LC_ALL=en_US.ISO-8859-1 -- --find $'\xc9mission'
  e2e_assert_eq "$code" 0 "exit status in ISO-8859-1"
  e2e_assert_eq "$(od -An -c "$E2E_DIR/out" | tr -s ' \n' ' ')" \
    "$(printf 'Monday    0200 F - \xc9mission sp\xe9ciale          9580\n' | od -An -c | tr -s ' \n' ' ')" \
    "the line in ISO-8859-1"
  e2e_pass "a query in an ISO-8859-1 locale"
fi

# While ORLX runs in the folder, a query answers as usual (no lock), and
# the running program is not disturbed.
e2e_start
e2e_wait_menu
query -- --khz 19580
e2e_assert_eq "$code" 0 "exit status of a query while ORLX runs"
e2e_assert_eq "$out" "$line_bbc" "a query while ORLX runs"
e2e_assert_running "after the query"
e2e_quit
e2e_assert_eq "$E2E_EXIT" 0 "exit code of ORLX"
e2e_pass "a query while ORLX runs in the folder"

cmp "$E2E_DIR/before.log" "$log" || e2e_fail "the queries changed ORLX.LOG"
e2e_assert_eq "$(ls -A "$E2E_WORK")" "ORLX.LOG" "files in the folder"
rm "$log"
query -- --list
e2e_assert_eq "$code" 2 "exit status without a log"
e2e_assert_eq "$err" "orlx: no ORLX.LOG in this folder" "what a query without a log says"
[[ ! -e $log ]] || e2e_fail "a query made ORLX.LOG"
e2e_pass "the log is only read; a missing one is not made"
