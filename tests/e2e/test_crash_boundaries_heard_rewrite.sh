#!/usr/bin/env bash
# A kill at each file system call of an edit and of a deletion of a
# reception (the library's rewrite of ORLX.RCV, driven by the log tool as
# the screens drive it), by both of its paths: beside the file and renamed
# over it, and in place behind a journal for a file with a second hard
# link. The file holds a damaged record, kept byte for byte. After the kill
# ORLX.RCV is the old file or the new one, byte for byte, or a journal is
# left; the next full-screen start finishes or drops that journal and
# removes ORLX.RCV.new, and after it the file is the old or the new one,
# both links alike, and --heard reads it with nothing but the damaged
# record to say. The recorded run shows each file flushed before it is
# used.
set -u
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/crash_lib.sh"
crash_init 10 "$@"
TOOL=$(dirname "$E2E_BIN")/orlx_log_tool
rcv=$E2E_WORK/ORLX.RCV
CRASH_FILE=ORLX.RCV

# Four receptions, the third damaged (its date is no date), written by the
# file's layout.
python3 - "$E2E_DIR/old.rcv" <<'PY'
import sys
def rec(date, khz, station, sent):
    r = date + "213005" + khz.ljust(10) + "AM".ljust(8) + station.ljust(30) + " " * 20
    r += "45434" + " " * 4 + "kill test".ljust(80) + sent + "N" + " " * 8 + "\r\n"
    assert len(r) == 191
    return r
data = "ORLX.RCV 01 0191".ljust(189) + "\r\n"
data += rec("20261216", "9580", "B - One", "N        ")
data += rec("20261217", "6195", "G - Two", "Y20261217")
data += rec("2026XX18", "7300", "D - Damaged", "N        ")
data += rec("20261219", "15140", "OMA - Four", "N        ")
open(sys.argv[1], "w", newline="").write(data)
PY
record() { dd if="$E2E_DIR/old.rcv" bs=191 skip="$1" count=1 status=none; }

watch() {
  local journal f
  journal=$(stat -c "$CRASH_JOURNAL_NAME" "$rcv")
  CRASH_WATCH=(-P "$E2E_WORK")
  for f in ORLX.RCV ORLX.RCV.new "$journal"; do CRASH_WATCH+=(-P "$f" -P "$E2E_WORK/$f"); done
}
# tool WRAPPER OP N: the log tool's OP of reception N in the work folder,
# under the strace words of WRAPPER; the exit code in $code.
tool() {
  (cd "$E2E_WORK" && eval "${1:-env}" '"$TOOL"' "$2" ORLX.RCV "$3" >"$E2E_DIR/out" 2>"$E2E_DIR/err" </dev/null)
  code=$?
}
list() {
  (cd "$E2E_WORK" && "$E2E_BIN" --heard >"$E2E_DIR/out" 2>"$E2E_DIR/err" </dev/null)
  code=$?
}
# What --heard says of the damaged record, third in the old file and in
# an edited one, second after the deletion.
damaged_says() { echo "orlx: ORLX.RCV record $1 is damaged (the date is no date); it is kept as it is"; }

for path in renamed linked; do
  for op in rcv-edit rcv-delete; do
    what="the $([[ $op == rcv-edit ]] && echo edit || echo deletion) of reception 2 ($path)"
    prepare() {
      rm -f "$E2E_WORK"/*
      cp "$E2E_DIR/old.log" "$E2E_WORK/ORLX.LOG"
      cp "$E2E_DIR/old.rcv" "$rcv"
      if [[ $path == linked ]]; then ln "$rcv" "$E2E_WORK/SECOND.RCV"; fi
    }
    prepare
    watch
    tool "$(crash_strace "$E2E_DIR/record.trace")" "$op" 2
    e2e_assert_eq "$code" 0 "exit code of $what under strace ($(cat "$E2E_DIR/err"))"
    cp "$rcv" "$E2E_DIR/new.rcv"
    # The other records, the damaged one among them, as they were.
    if [[ $op == rcv-delete ]]; then
      { record 0; record 1; record 3; record 4; } >"$E2E_DIR/expected"
    else
      { record 0; record 1; record 2 | sed 's/Y20261217N        /Y20261218Y20261230/'; record 3; record 4; } \
        >"$E2E_DIR/expected"
    fi
    cmp -s "$E2E_DIR/new.rcv" "$E2E_DIR/expected" ||
      e2e_fail "$what: the new file is not the old one with that change:"$'\n'"$(cat -A "$E2E_DIR/new.rcv")"
    crash_boundaries "$E2E_DIR/record.trace" 0 >"$E2E_DIR/boundaries"
    [[ -s $E2E_DIR/boundaries ]] || e2e_fail "$what: strace saw no call"$'\n'"$(cat "$E2E_DIR/record.trace")"
    crash_check_order "$E2E_DIR/boundaries" "$what"
    if [[ $path == linked ]]; then
      grep -q JOURNAL "$E2E_DIR/boundaries" || e2e_fail "$what: the rewrite of a linked file went without a journal"
    else
      grep -q '^rename' "$E2E_DIR/boundaries" || e2e_fail "$what: the rewrite was not renamed over the file"
    fi
    echo "$what: its calls: $(awk '{ printf "%s ", $1 }' "$E2E_DIR/boundaries")"

    tried=0 landed=0 old=0 new=0 left=0 outcomes=""
    while read -r -u 3 name ordinal sig; do
      tried=$((tried + 1))
      at="$what, kill $tried at $name #$ordinal: $sig"
      prepare
      watch
      tool "$(crash_strace "$E2E_DIR/trial.trace" -e "inject=$name:signal=KILL:when=$ordinal")" "$op" 2
      crash_landed_at "$at" "$E2E_DIR/trial.trace" "$name" "$ordinal" "$sig" && landed=$((landed + 1))
      crash_next_start "$at" "$rcv" "$E2E_DIR/old.rcv" "$E2E_DIR/new.rcv"
      ((CRASH_JOURNAL)) && left=$((left + 1))
      which=$CRASH_WHICH
      if [[ -e $E2E_WORK/SECOND.RCV ]] && ! cmp -s "$rcv" "$E2E_WORK/SECOND.RCV"; then
        e2e_fail "$at: the two links of ORLX.RCV differ after the next start"
      fi
      list
      e2e_assert_eq "$code" 0 "$at: exit code of --heard after the next start"
      number=3
      [[ $op == rcv-delete && $which == new ]] && number=2
      e2e_assert_eq "$(cat "$E2E_DIR/err")" "$(damaged_says $number)" "$at: what --heard says after the next start"
      if [[ $which == old ]]; then old=$((old + 1)); else new=$((new + 1)); fi
      outcomes+=" $which"
    done 3<"$E2E_DIR/boundaries"
    summary="$what: $tried calls, $landed kills landed at their call; $old left the old file, $new the new one; $left left a journal"
    ((landed > 0 && landed == tried)) || e2e_fail "$summary; only $landed of $tried kills landed"
    crash_monotone "$outcomes" "$what"
    e2e_pass "$summary; none a mixture"
  done
done
