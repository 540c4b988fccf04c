#!/usr/bin/env bash
# --import at the limits of what it may read and write: a file size limit
# (ulimit -f) is a full disk, said as such, with the log as it was and no
# temporary or journal left, on a plain log (rename) and a hard-linked one
# (journal); the log takes no more than Max Records, and a later import
# with room adds what was left out; a schedule over 64 MB, or an endless
# one (/dev/zero on standard input), is refused with its size before
# anything is read into memory or written; a device named as the schedule
# is refused unread.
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
# Rewritten in place: it is the journal that does not fit, and is named.
journal=$(stat -c 'orlx-%d-%i.journal' "$log")
grep -qxF "orlx: cannot write $journal: Disk full" "$E2E_DIR/err" || e2e_fail "said: $(cat "$E2E_DIR/err")"
unchanged "past the file size limit, hard-linked"
rm "$E2E_WORK/other.log"
e2e_pass "a file size limit is a full disk, the log as it was, nothing left"

# The log takes no more than Max Records of the run (7 pages: 1147), the
# further entries of a broadcast counted with the rest: those past it are
# left out and counted, and a later import with room adds exactly them.
# On a log of 19 entries the room ends between the first and the further
# entry of one broadcast.
report() {  # the number on the report's line with this label
  sed -n "s/^  $1  *\([0-9]*\)$/\1/p" "$E2E_DIR/out"
}
"$tool" make 19 "$log" || e2e_fail "cannot make a log"
mkdir "$E2E_DIR/roomy"
cp "$log" "$E2E_DIR/roomy/ORLX.LOG"
(cd "$E2E_DIR/roomy" && "$E2E_BIN" --import "$sked" --lang E >/dev/null 2>&1) || e2e_fail "the import with room"
(cd "$E2E_WORK" && ORLX_EMS_PAGES=7 "$E2E_BIN" --import "$sked" --lang E >"$E2E_DIR/out" 2>/dev/null) ||
  e2e_fail "the import into a full log"
e2e_assert_eq "$(stat -c %s "$log")" $((1147 * 66)) "the size of the full log"
e2e_assert_eq "$(report "left out, no room")" $(($(report "entries made") - 1128)) "entries left out"
cmp -s <(head -c $((1147 * 66)) "$E2E_DIR/roomy/ORLX.LOG") "$log" || e2e_fail "the full log is not the first 1147"
cmp -s <(tail -c +$((1146 * 66 + 1)) "$E2E_DIR/roomy/ORLX.LOG" | head -c 36) \
  <(tail -c +$((1147 * 66 + 1)) "$E2E_DIR/roomy/ORLX.LOG" | head -c 36) ||
  e2e_fail "the room does not end within one broadcast's entries"
grep -qx "$(report "left out, no room") entries left out: the log is full at Max Records 1147 (ORLX_EMS_PAGES 7)." \
  "$E2E_DIR/out" || e2e_fail "the report says: $(cat "$E2E_DIR/out")"
left=$(report "left out, no room")
(cd "$E2E_WORK" && "$E2E_BIN" --import "$sked" --lang E >"$E2E_DIR/out" 2>/dev/null) ||
  e2e_fail "the import with room after it"
e2e_assert_eq "$(report "entries added")" "$left" "entries added with room"
"$tool" same "$log" "$E2E_DIR/roomy/ORLX.LOG" || e2e_fail "the log is not what an import with room makes"
cp "$E2E_DIR/before.log" "$log"
e2e_pass "the log takes no more than Max Records; an import with room adds the $left left out"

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
