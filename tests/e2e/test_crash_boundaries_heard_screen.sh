#!/usr/bin/env bash
# A kill at each file system call that an edit and a deletion from R in the
# full-screen program make on ORLX.RCV and its folder, on a file of three
# receptions with a damaged record among them: after the kill the file is
# the old one or the new one, byte for byte, the damaged record with it,
# and the list after it says only that one record is damaged. The edit
# marks the newest reception's QSL sent (Y, today on the faked clock); the
# deletion removes it.
set -u
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/crash_lib.sh"
crash_init 1 "$@"
e2e_need_faked_clock
rcv=$E2E_WORK/ORLX.RCV
fake="env FAKETIME_DONT_FAKE_MONOTONIC=1 $(printf %q "$E2E_FAKED_CLOCK") '2026-12-16 14:31:07 UTC'"
asan="ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0:detect_leaks=0"
# The list says on its help row that a record is damaged.
RHELP="1 damaged record kept as it is"

watch() {
  CRASH_WATCH=(-P "$E2E_WORK")
  local f
  for f in ORLX.RCV ORLX.RCV.new; do CRASH_WATCH+=(-P "$f" -P "$E2E_WORK/$f"); done
}

# Three receptions by --add-heard, a damaged record after the first.
rm -f "$E2E_WORK"/*
for station in "B - First" "B - Second" "B - Third"; do
  (cd "$E2E_WORK" && "$E2E_BIN" --add-heard --khz 9580 --station "$station" --sinpo 45434 >/dev/null) ||
    e2e_fail "the addition of $station"
done
{
  head -c $((2 * 191)) "$rcv"
  printf '%0189d\r\n' 0
  tail -c +$((2 * 191 + 1)) "$rcv"
} >"$E2E_DIR/old.rcv"
cp "$E2E_DIR/old.log" "$E2E_DIR/keep.log"
prepare() {
  rm -f "$E2E_WORK"/*
  cp "$E2E_DIR/keep.log" "$E2E_WORK/ORLX.LOG"
  cp "$E2E_DIR/old.rcv" "$rcv"
}
list() {
  (cd "$E2E_WORK" && "$E2E_BIN" --heard >"$E2E_DIR/out" 2>"$E2E_DIR/err" </dev/null)
}
start() {
  watch
  e2e_start -w "$(crash_strace "$@") $fake" -e TZ=UTC -e "$asan" -- GMT
  e2e_wait_menu 18
}
to_list() {
  e2e_keys F3
  e2e_wait_for "Up/Down=One Rec" 25
  e2e_keys R
  e2e_wait_for "$RHELP" 25 20
}
edit_before() {
  to_list
  e2e_keys Enter
  e2e_wait_for "Edit the reception" 6
  e2e_keys Down Down Down Down Down Down Down
  e2e_type "y"
}
edit_last() { e2e_keys F1; }
edit_done() { e2e_wait_for "sent" 2 30; }  # the form is gone, the list drawn anew
delete_before() {
  to_list
  e2e_keys DC
  e2e_wait_for "Delete this reception? (Y/N)" 25
}
delete_last() { e2e_type "y"; }
delete_done() { e2e_wait_for "$RHELP" 25 30; }

for op in edit delete; do
  what="the $op from R"
  prepare
  start "$E2E_DIR/record.trace"
  ${op}_before
  from=$EPOCHREALTIME
  ${op}_last
  ${op}_done
  to=$EPOCHREALTIME
  e2e_keys Escape
  e2e_wait_for "Up/Down=One Rec" 25
  e2e_keys Escape
  e2e_wait_menu 18
  e2e_quit 30
  e2e_assert_eq "$E2E_EXIT" 0 "exit code of $what under strace"
  cp "$rcv" "$E2E_DIR/new.rcv"
  cmp -s "$rcv" "$E2E_DIR/old.rcv" && e2e_fail "$what did not change ORLX.RCV"
  grep -qa '^0\{189\}' "$E2E_DIR/new.rcv" || e2e_fail "$what lost the damaged record"
  crash_boundaries "$E2E_DIR/record.trace" "$from" "$to" >"$E2E_DIR/boundaries"
  [[ -s $E2E_DIR/boundaries ]] || e2e_fail "$what: strace saw no call"$'\n'"$(cat "$E2E_DIR/record.trace")"
  echo "$what: its calls: $(awk '{ printf "%s ", $1 }' "$E2E_DIR/boundaries")"

  tried=0 landed=0 old=0 new=0 outcomes=""
  while read -r -u 3 name ordinal sig; do
    tried=$((tried + 1))
    at="$what, kill $tried at $name #$ordinal: $sig"
    prepare
    start "$E2E_DIR/trial.trace" -e "inject=$name:signal=KILL:when=$ordinal"
    ${op}_before
    ${op}_last
    e2e_wait_exit 30
    if crash_killed_at "$E2E_DIR/trial.trace" "$name" "$ordinal" "$sig"; then
      landed=$((landed + 1))
    else
      echo "$at: the kill did not land there; the trace ends with:" >&2
      tail -n 3 "$E2E_DIR/trial.trace" >&2
    fi
    which=$(e2e_old_or_new "$rcv" "$E2E_DIR/old.rcv" "$E2E_DIR/new.rcv" "$at") || exit 1
    list
    e2e_assert_eq "$(grep -c damaged "$E2E_DIR/err")" 1 "$at: damaged records the list reports"
    if [[ $which == old ]]; then old=$((old + 1)); else new=$((new + 1)); fi
    outcomes+=" $which"
  done 3<"$E2E_DIR/boundaries"
  summary="$what: $tried calls, $landed kills landed at their call; $old left the old file, $new the new one"
  ((landed > 0 && landed == tried)) || e2e_fail "$summary; only $landed of $tried kills landed"
  crash_monotone "$outcomes" "$what"
  e2e_pass "$summary; none a part of a record"
done
