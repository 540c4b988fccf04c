#!/usr/bin/env bash
# --import at the limits of what it may read and write: a file size limit
# (ulimit -f) is a full disk, said as such, with the log as it was and no
# temporary or journal left, on a plain log (rename) and a hard-linked one
# (journal); a schedule over 64 MB, or an endless one (/dev/zero on
# standard input), is refused with its size before anything is read into
# memory or written; a device named as the schedule is refused unread.
set -u
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
export LC_ALL=C
e2e_need_command truncate
data=${ORLX_TEST_DATA:-$(dirname "$0")/../../../shared/data}
sked=$(cd "$data" 2>/dev/null && pwd)/sked-a25.csv
[[ -r $sked ]] || e2e_skip "no shared schedule at $sked"
tool=$(dirname "$E2E_BIN")/orlx_log_tool
log=$E2E_WORK/ORLX.LOG
"$tool" make 20 "$log" || e2e_fail "cannot make a log"
cp "$log" "$E2E_DIR/before.log"

# import BEFORE SCHEDULE [INPUT]: the import after the shell command BEFORE,
# standard input from INPUT (/dev/null); exit code in $code (128 + the
# signal when one ended it), stderr in err.
import() {
  (cd "$E2E_WORK" && eval "$1" && exec "$E2E_BIN" --import "$2" >/dev/null 2>"$E2E_DIR/err" <"${3:-/dev/null}")
  code=$?
}
# unchanged WHAT: the log is as it was, and nothing of the import is left.
unchanged() {
  cmp "$log" "$E2E_DIR/before.log" >&2 || e2e_fail "$1: ORLX.LOG changed"
  local left
  left=$(cd "$E2E_WORK" && ls -A | grep -v '^ORLX.LOG$' | grep -v '^other.log$')
  [[ -z $left ]] || e2e_fail "$1: left behind: $left"
}

# 20 entries are 1,320 bytes; the import makes some 230 kB, past 8 kB.
import "ulimit -f 8" "$sked"
e2e_assert_eq "$code" 1 "exit code of an import past the file size limit"
grep -qx "orlx: cannot write ORLX.LOG: Disk full" "$E2E_DIR/err" || e2e_fail "said: $(cat "$E2E_DIR/err")"
unchanged "past the file size limit"
ln "$log" "$E2E_WORK/other.log"
import "ulimit -f 8" "$sked"
e2e_assert_eq "$code" 1 "exit code of an import past the limit on a hard-linked log"
grep -qx "orlx: cannot write ORLX.LOG: Disk full" "$E2E_DIR/err" || e2e_fail "said: $(cat "$E2E_DIR/err")"
unchanged "past the file size limit, hard-linked"
rm "$E2E_WORK/other.log"
e2e_pass "a file size limit is a full disk, the log as it was, nothing left"

truncate -s $((64 * 1024 * 1024 + 1)) "$E2E_DIR/huge.csv"
import ":" "$E2E_DIR/huge.csv"
e2e_assert_eq "$code" 1 "exit code of an import of a schedule over 64 MB"
grep -qF "huge.csv: 67108865 bytes, over the 64 MB a schedule may have" "$E2E_DIR/err" ||
  e2e_fail "said: $(cat "$E2E_DIR/err")"
unchanged "a schedule over 64 MB"
# An endless schedule under a memory limit it would run past at once (the
# sanitizers' allocator has a limit of its own, as they reserve more
# address space than any ulimit -v would let through).
limit="ulimit -v 400000"
if ldd "$E2E_BIN" 2>/dev/null | grep -q 'libasan\|libclang_rt.asan'; then
  limit='export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}malloc_limit_mb=1024'
fi
import "$limit" - /dev/zero
e2e_assert_eq "$code" 1 "exit code of an import of /dev/zero on standard input"
grep -qx "orlx: cannot import standard input: over the 64 MB a schedule may have" "$E2E_DIR/err" ||
  e2e_fail "said: $(cat "$E2E_DIR/err")"
unchanged "an endless schedule"
# Named, a device is no schedule: refused before it is read at all (the
# memory limit would stop a read of /dev/zero).
import "$limit" /dev/zero
e2e_assert_eq "$code" 1 "exit code of an import of /dev/zero by name"
[[ $(cat "$E2E_DIR/err") == "orlx: cannot read /dev/zero: Path/File access error
orlx: /dev/zero is a device, not a regular file" ]] || e2e_fail "said: $(cat "$E2E_DIR/err")"
unchanged "a device named"
e2e_pass "a schedule over 64 MB or without end is refused with its size, a device unread, nothing written"
