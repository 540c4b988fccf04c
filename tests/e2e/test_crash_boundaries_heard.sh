#!/usr/bin/env bash
# A kill at each file system call that `orlx --add-heard` makes on
# ORLX.RCV and its folder, once adding to a file of three receptions and
# once making the file: after the kill the file is the old one (for a new
# file: none, or an empty one) or the new one, byte for byte, never a part
# of a record; the list after it reports nothing damaged, and the next
# --add-heard makes the new file. The recorded run also shows the record
# flushed after its last write, before the program ends. The clock is
# faked and stopped (an instant given in UTC), so that every run writes the
# same record to the second.
set -u
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/crash_lib.sh"
crash_init 0 "$@"
e2e_need_faked_clock
rcv=$E2E_WORK/ORLX.RCV

# add [WRAPPER]: orlx --add-heard in the work folder on the faked clock,
# under the strace words of WRAPPER; the exit code in $code.
add() {
  (cd "$E2E_WORK" && eval "${1:-env}" env FAKETIME_DONT_FAKE_MONOTONIC=1 \
    "'ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0:detect_leaks=0'" TZ=UTC "$(printf %q "$E2E_FAKED_CLOCK")" -f "'2026-12-16 14:31:07'" '"$E2E_BIN"' --add-heard --khz 9580 --station "'B - Crash'" \
    --sinpo 45434 --remarks "'kill test'" >"$E2E_DIR/out" 2>"$E2E_DIR/err" </dev/null)
  code=$?
}
list() {
  (cd "$E2E_WORK" && "$E2E_BIN" --heard >"$E2E_DIR/out" 2>"$E2E_DIR/err" </dev/null)
  code=$?
}
watch() {
  CRASH_WATCH=(-P "$E2E_WORK")
  local f
  for f in ORLX.RCV ORLX.RCV.new; do CRASH_WATCH+=(-P "$f" -P "$E2E_WORK/$f"); done
}

# Three receptions, made by the program itself.
rm -f "$E2E_WORK"/*
for i in 1 2 3; do
  add
  e2e_assert_eq "$code" 0 "exit code of the addition $i that makes the old file"
done
cp "$rcv" "$E2E_DIR/three.rcv"
existing() { rm -f "$E2E_WORK"/*; cp "$E2E_DIR/three.rcv" "$rcv"; }
first() { rm -f "$E2E_WORK"/*; }

for prepare in existing first; do
  what="the addition to three receptions"
  [[ $prepare == first ]] && what="the addition that makes ORLX.RCV"
  $prepare
  if [[ -e $rcv ]]; then cp "$rcv" "$E2E_DIR/old.rcv"; else : >"$E2E_DIR/old.rcv"; fi
  watch
  add "$(crash_strace "$E2E_DIR/record.trace")"
  e2e_assert_eq "$code" 0 "exit code of $what under strace"
  cp "$rcv" "$E2E_DIR/new.rcv"
  added=191
  [[ $prepare == first ]] && added=382
  e2e_assert_eq "$(($(stat -c %s "$E2E_DIR/new.rcv") - $(stat -c %s "$E2E_DIR/old.rcv")))" \
    "$added" "bytes $what adds"
  crash_boundaries "$E2E_DIR/record.trace" 0 >"$E2E_DIR/boundaries"
  [[ -s $E2E_DIR/boundaries ]] || e2e_fail "$what: strace saw no call"$'\n'"$(cat "$E2E_DIR/record.trace")"
  # The record is flushed after its last write.
  awk '$1 ~ /^p?writev?$|^pwrite64$/ && /ORLX\.RCV/ { w = NR } $1 ~ /^f(data)?sync$/ && /ORLX\.RCV/ { f = NR }
    END { exit !(w && f > w) }' "$E2E_DIR/boundaries" ||
    e2e_fail "$what: no flush of ORLX.RCV after its last write"$'\n'"$(cat "$E2E_DIR/boundaries")"
  echo "$what: its calls: $(awk '{ printf "%s ", $1 }' "$E2E_DIR/boundaries")"

  tried=0 landed=0 old=0 new=0 outcomes=""
  while read -r -u 3 name ordinal sig; do
    tried=$((tried + 1))
    at="$what, kill $tried at $name #$ordinal: $sig"
    $prepare
    watch
    add "$(crash_strace "$E2E_DIR/trial.trace" -e "inject=$name:signal=KILL:when=$ordinal")"
    crash_landed_at "$at" "$E2E_DIR/trial.trace" "$name" "$ordinal" "$sig" && landed=$((landed + 1))
    if [[ ! -e $rcv ]]; then
      which=old
    else
      which=$(e2e_old_or_new "$rcv" "$E2E_DIR/old.rcv" "$E2E_DIR/new.rcv" "$at") || exit 1
    fi
    [[ ! -e $rcv.new ]] || e2e_fail "$at: an addition left ORLX.RCV.new"
    list
    [[ -z $(cat "$E2E_DIR/err") ]] || e2e_fail "$at: the list after the kill says: $(cat "$E2E_DIR/err")"
    if [[ $which == old ]]; then old=$((old + 1)); else new=$((new + 1)); fi
    outcomes+=" $which"
    if [[ $which == old ]]; then
      add
      e2e_assert_eq "$code" 0 "$at: exit code of the addition after the kill; it said $(cat "$E2E_DIR/err")"
      cmp -s "$rcv" "$E2E_DIR/new.rcv" || e2e_fail "$at: the addition after the kill did not make the new file"
    fi
  done 3<"$E2E_DIR/boundaries"
  summary="$what: $tried calls, $landed kills landed at their call; $old left the old file, $new the new one"
  ((landed > 0 && landed == tried)) || e2e_fail "$summary; only $landed of $tried kills landed"
  crash_monotone "$outcomes" "$what"
  e2e_pass "$summary; none a part of a record"
done
