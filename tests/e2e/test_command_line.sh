#!/usr/bin/env bash
# --help and --version answer on standard output with exit code 0, without
# a terminal; an unknown option is an error on standard error with exit code
# 2, and is not taken as a time-zone name.
set -u
bin=$(cd "$(dirname "${1:?usage: $0 path/to/orlx}")" && pwd)/$(basename "$1")
dir=$(mktemp -d "${TMPDIR:-/tmp}/orlx-cli.XXXXXX")
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

run() {  # args...: exit code in $code, output in $dir/out and $dir/err
  (cd "$dir" && "$bin" "$@" >"$dir/out" 2>"$dir/err" </dev/null)
  code=$?
}

run --help
[[ $code == 0 ]] || fail "--help: exit code $code"
[[ ! -s $dir/err ]] || fail "--help wrote to standard error: $(cat "$dir/err")"
for text in "Usage: orlx [ZONE]" "EST  UTC-5, the default" "PST  UTC-8" "ORLX_EMS_PAGES" \
  "0 to 32767" "Below 7 pages" "ORLX.LOG" "ORLX.TXT" "F8 quit" "Ctrl+End" "Ins" "Space tags" \
  "--import FILE" "--lang CODES" "--dry-run" "orlx --import sked-a25.csv --lang E && orlx"; do
  grep -qF -- "$text" "$dir/out" || fail "--help does not say \"$text\""
done
echo "ok: --help"

run --version
[[ $code == 0 ]] || fail "--version: exit code $code"
grep -qE '^ORLX [0-9]+\.[0-9]+\.[0-9]+$' "$dir/out" || fail "--version says \"$(cat "$dir/out")\""
echo "ok: --version"

for bad in --foo -x "PST --zone"; do
  # shellcheck disable=SC2086
  run $bad
  [[ $code == 2 ]] || fail "$bad: exit code $code"
  [[ ! -s $dir/out ]] || fail "$bad wrote to standard output"
  grep -qF "unknown option" "$dir/err" || fail "$bad: standard error says \"$(cat "$dir/err")\""
done
[[ ! -e $dir/ORLX.LOG ]] || fail "a bad option started the program"
echo "ok: an unknown option is an error"

for bad in "--lang E" "--import" "--import sked.csv PST" "--import sked.csv --khz 9-1"; do
  # shellcheck disable=SC2086
  run $bad
  [[ $code == 2 ]] || fail "$bad: exit code $code"
  grep -qF "orlx --help tells the usage" "$dir/err" || fail "$bad: standard error says \"$(cat "$dir/err")\""
done
[[ ! -e $dir/ORLX.LOG ]] || fail "a bad use of --import wrote ORLX.LOG"
echo "ok: a bad use of --import is an error"

# A zone name still starts the program, which then wants a terminal.
run PST
[[ $code == 2 ]] && grep -qF "needs a terminal" "$dir/err" ||
  fail "orlx PST without a terminal: exit $code, \"$(cat "$dir/err")\""
echo "ok: a zone name is no option"
