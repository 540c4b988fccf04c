#!/usr/bin/env bash
# Where --import and --sked take a schedule from, and how they read it: a
# FIFO is read as its writer writes, before the import takes the log's
# lock, so that another import and a query go on while it waits; '-' is
# standard input; a folder or a device is refused at once. A file in UTF-8
# gives what its Latin-1 twin gives, and the dry run says how each was
# read. A NUL in a field shows in the message, which is not cut short. An
# import whose report cannot be written says what it wrote to the log.
set -u
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_need_command timeout iconv
export LC_ALL=C
log=$E2E_WORK/ORLX.LOG
columns='kHz:75;Time(UTC):93;Days:59;ITU:49;Station:201;Lng:49;Target:62;Remarks:135;P:35;Start:60;Stop:60;'

# The Latin-1 schedule, its UTF-8 twin, and an ASCII one.
{
  printf '%s\r\n' "$columns"
  printf '4775;2300-2400;;CLM;Bogot\xE1 Bj\xF8rn\xF8ya;S;SAm;;1;;\r\n'
  printf '9400;0100-0200;Mo-Fr;ISL;\xDEing \xC1sgar\xF0ur;E;Eu;;1;;\r\n'
} >"$E2E_DIR/latin1.csv"
iconv -f ISO-8859-1 -t UTF-8 "$E2E_DIR/latin1.csv" >"$E2E_DIR/utf8.csv"
printf '%s\r\n' "$columns" '5910;0100-0200;;CAN;VOA Greenville;E;NAm;;1;;' \
  '6000;0300-0400;;CAN;VOA Bethany;E;NAm;;1;;' >"$E2E_DIR/ascii.csv"

# orlx WORDS...: in the work folder, stdin from $input (/dev/null); exit
# code in $code, output in out and err.
input=/dev/null
orlx() {
  (cd "$E2E_WORK" && "$E2E_BIN" "$@" >"$E2E_DIR/out" 2>"$E2E_DIR/err" <"$input")
  code=$?
}
said() { cat "$E2E_DIR/err" "$E2E_DIR/out"; }

# The dry run says how the file was read where that matters.
for kind in utf8:"The schedule is read as UTF-8." \
  latin1:"The schedule is read as Latin-1: it is not valid UTF-8." ascii:; do
  orlx --import "$E2E_DIR/${kind%%:*}.csv" --dry-run
  e2e_assert_eq "$code" 0 "exit code of the dry run of ${kind%%:*}.csv"
  e2e_assert_eq "$(grep -c 'The schedule is read as' "$E2E_DIR/out")" "$([[ -n ${kind#*:} ]] && echo 1 || echo 0)" \
    "lines on the encoding in $(said)"
  [[ -z ${kind#*:} ]] || grep -qxF "${kind#*:}" "$E2E_DIR/out" || e2e_fail "said: $(said)"
  sed '/The schedule is read as/d; s/^Import of .* into/Import into/' "$E2E_DIR/out" >"$E2E_DIR/dry-${kind%%:*}.txt"
done
cmp "$E2E_DIR/dry-utf8.txt" "$E2E_DIR/dry-latin1.txt" || e2e_fail "the twins' dry runs differ"
grep -qF "Bogot" "$E2E_DIR/dry-utf8.txt" || e2e_fail "no entries shown: $(cat "$E2E_DIR/dry-utf8.txt")"
for kind in utf8 latin1; do
  orlx --import "$E2E_DIR/$kind.csv"
  e2e_assert_eq "$code" 0 "exit code of the import of $kind.csv"
  cp "$log" "$E2E_DIR/$kind.log"
  # Each line is marked: the log holds what the import made of it.
  orlx --sked "$E2E_DIR/$kind.csv" --list
  e2e_assert_eq "$code" 0 "exit code of --sked $kind.csv"
  e2e_assert_eq "$(grep -c '^\*' "$E2E_DIR/out")" 2 "marked lines of --sked $kind.csv: $(cat "$E2E_DIR/out")"
  mv "$E2E_DIR/out" "$E2E_DIR/sked-$kind.txt"
  rm "$log"
done
cmp "$E2E_DIR/utf8.log" "$E2E_DIR/latin1.log" || e2e_fail "the twins' logs differ"
cmp "$E2E_DIR/sked-utf8.txt" "$E2E_DIR/sked-latin1.txt" || e2e_fail "the twins' --sked lines differ"
grep -qF "Bogotá Bjørnøya" "$E2E_DIR/sked-utf8.txt" || e2e_fail "--sked shows: $(cat "$E2E_DIR/sked-utf8.txt")"
e2e_pass "a UTF-8 schedule gives its Latin-1 twin's entries and lines; the dry run says which it was"

# On an 8-bit terminal the lines come in its set: the twins alike, and a
# letter beyond Latin-1 as its nearest form.
if e2e_latin1_locale "the ISO-8859-1 lines"; then
  printf '%s\r\n6000;0100-0200;;POL;Polskie Radio \xC5\x81\xC3\xB3d\xC5\xBA;PL;Eu;;1;;\r\n' "$columns" \
    >"$E2E_DIR/beyond.csv"
  for kind in utf8 latin1 beyond; do
    (cd "$E2E_WORK" && LOCPATH="$E2E_LOCALES" LANG=en_US.ISO-8859-1 LC_ALL=en_US.ISO-8859-1 \
      "$E2E_BIN" --sked "$E2E_DIR/$kind.csv" --list >"$E2E_DIR/8bit-$kind.txt" 2>"$E2E_DIR/err" </dev/null)
    e2e_assert_eq "$?" 0 "exit code of --sked $kind.csv in ISO-8859-1: $(cat "$E2E_DIR/err")"
  done
  cmp "$E2E_DIR/8bit-utf8.txt" "$E2E_DIR/8bit-latin1.txt" || e2e_fail "the twins' ISO-8859-1 lines differ"
  grep -qF "$(printf 'Bogot\xE1 Bj\xF8rn\xF8ya')" "$E2E_DIR/8bit-utf8.txt" || e2e_fail "shows: $(cat -v "$E2E_DIR/8bit-utf8.txt")"
  grep -qF "$(printf 'Polskie Radio L\xF3dz')" "$E2E_DIR/8bit-beyond.txt" || e2e_fail "shows: $(cat -v "$E2E_DIR/8bit-beyond.txt")"
  e2e_pass "an 8-bit terminal gets a UTF-8 schedule's lines in its set"
fi

# Columns stay aligned past a station of wide characters.
printf '%s\r\n6000;0100-0200;;CHN;\xE4\xB8\xAD\xE5\x9B\xBD\xE5\x9B\xBD\xE9\x99\x85;C;FE;;1;;\r\n7000;0100-0200;;CHN;CRI;E;FE;;1;;\r\n' \
  "$columns" >"$E2E_DIR/wide.csv"
orlx --sked "$E2E_DIR/wide.csv" --list
e2e_assert_eq "$(cat "$E2E_DIR/out")" "$(printf '  6000  0100-0200  CHN  \xE4\xB8\xAD\xE5\x9B\xBD\xE5\x9B\xBD\xE9\x99\x85  C  FE\n  7000  0100-0200  CHN  CRI       E  FE')" \
  "--sked lines beside a wide station"
e2e_pass "a station of wide characters keeps the columns aligned"

# A NUL in a field is shown, and the message goes on to its end.
printf '%s\r\n59\00010;0100-0200;;CAN;VOA;E;NAm;;1;;\r\n' "$columns" >"$E2E_DIR/nul.csv"
for action in --import --sked; do
  orlx "$action" "$E2E_DIR/nul.csv"
  grep -qxF "orlx: $E2E_DIR/nul.csv line 2: the kHz \"59\\x0010\" is not a number; skipped" "$E2E_DIR/err" ||
    e2e_fail "$action said: $(cat -v "$E2E_DIR/err")"
done
e2e_pass "a NUL in a field shows as \\x00 in the whole message"

# '-' is standard input, for both.
input=$E2E_DIR/ascii.csv
orlx --import -
e2e_assert_eq "$code" 0 "exit code of --import -"
grep -qx "Import of standard input into ORLX.LOG" "$E2E_DIR/out" || e2e_fail "said: $(said)"
grep -qx "  entries added  *2" "$E2E_DIR/out" || e2e_fail "said: $(said)"
orlx --sked - --list
e2e_assert_eq "$code" 0 "exit code of --sked -"
e2e_assert_eq "$(cat "$E2E_DIR/out")" "* 5910  0100-0200  CAN  VOA Greenville  E  NAm
* 6000  0300-0400  CAN  VOA Bethany     E  NAm" "--sked - --list"
input=/dev/null
cp "$E2E_DIR/out" "$E2E_DIR/stdin-lines.txt"
orlx --sked <(cat "$E2E_DIR/ascii.csv") --list
e2e_assert_eq "$code" 0 "exit code of --sked <(cat ...)"
cmp "$E2E_DIR/out" "$E2E_DIR/stdin-lines.txt" || e2e_fail "--sked <(cat ...) gave: $(said)"
e2e_pass "'-' reads standard input for --import and --sked, and a pipe's name is read as one"

# A folder or a device named as the schedule is refused at once, unread.
for case in "--import .:folder" "--import /dev/null:device" "--sked /dev/zero:device" "--sked .:folder"; do
  read -r action file <<<"${case%:*}"
  timeout 20 bash -c 'cd "$1" && exec "$2" "$3" "$4" >/dev/null 2>"$5" </dev/null' _ \
    "$E2E_WORK" "$E2E_BIN" "$action" "$file" "$E2E_DIR/err"
  code=$?
  e2e_assert_eq "$code" "$([[ $action == --sked ]] && echo 2 || echo 1)" "exit code of $action $file"
  grep -qx "orlx: $file is a ${case##*:}, not a regular file" "$E2E_DIR/err" || e2e_fail "$action $file said: $(cat "$E2E_DIR/err")"
done
e2e_pass "a folder or a device named as the schedule is refused at once"

# A FIFO: the import opens it and waits for its writer without the lock.
# The writer's open returns once the import has the FIFO open, waiting on
# it; then another import and a query of the log run, and only then does
# the writer write.
rm -f "$log"
mkfifo "$E2E_DIR/sked.fifo"
(cd "$E2E_WORK" && exec "$E2E_BIN" --import "$E2E_DIR/sked.fifo" >"$E2E_DIR/fifo-out" 2>"$E2E_DIR/fifo-err" </dev/null) &
fifoImport=$!
E2E_AT_EXIT+=("kill $fifoImport 2>/dev/null")
timeout 60 bash -c '
  exec 3>"$1/sked.fifo"
  cd "$2" && "$3" --import "$1/ascii.csv" >"$1/second-out" 2>"$1/second-err" </dev/null || exit 11
  "$3" --list >"$1/query-out" 2>"$1/query-err" </dev/null || exit 12
  cat "$1/utf8.csv" >&3
' _ "$E2E_DIR" "$E2E_WORK" "$E2E_BIN"
writer=$?
((writer != 11)) || e2e_fail "another import while the FIFO import waited: $(cat "$E2E_DIR/second-err")"
((writer != 12)) || e2e_fail "a query while the FIFO import waited: $(cat "$E2E_DIR/query-err")"
e2e_assert_eq "$writer" 0 "exit code of the FIFO's writer"
grep -qF "VOA Greenville" "$E2E_DIR/query-out" || e2e_fail "the query showed: $(cat "$E2E_DIR/query-out")"
wait "$fifoImport"
e2e_assert_eq "$?" 0 "exit code of the import from the FIFO: $(cat "$E2E_DIR/fifo-err")"
grep -qx "  entries added  *2" "$E2E_DIR/fifo-out" || e2e_fail "said: $(cat "$E2E_DIR/fifo-out")"
e2e_assert_eq "$(stat -c %s "$log")" $((4 * 66)) "bytes of the log after both imports"
e2e_pass "an import from a FIFO waits for its writer without holding the log's lock"

# The report lost on a full standard output: what was written is said.
rm -f "$log"
lost() {  # WORDS...: the import with standard output on /dev/full
  (cd "$E2E_WORK" && "$E2E_BIN" --import "$E2E_DIR/ascii.csv" "$@" >/dev/full 2>"$E2E_DIR/err" </dev/null)
  code=$?
}
lost --dry-run
e2e_assert_eq "$code" 2 "exit code of a dry run onto /dev/full"
grep -qx "orlx: dry run: nothing was written to ORLX.LOG; the report could not be written to standard output" \
  "$E2E_DIR/err" || e2e_fail "said: $(cat "$E2E_DIR/err")"
[[ ! -e $log ]] || e2e_fail "the dry run wrote ORLX.LOG"
lost
e2e_assert_eq "$code" 2 "exit code of an import onto /dev/full"
grep -qx "orlx: import: 2 entries were added to ORLX.LOG, which holds 2; the report could not be written to standard output" \
  "$E2E_DIR/err" || e2e_fail "said: $(cat "$E2E_DIR/err")"
e2e_assert_eq "$(stat -c %s "$log")" $((2 * 66)) "bytes of the log"
lost
e2e_assert_eq "$code" 2 "exit code of a second import onto /dev/full"
grep -qx "orlx: import: nothing was written to ORLX.LOG; the report could not be written to standard output" \
  "$E2E_DIR/err" || e2e_fail "said: $(cat "$E2E_DIR/err")"
e2e_pass "an import onto a full standard output says what it wrote to the log"
