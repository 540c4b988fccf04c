#!/usr/bin/env bash
# A run with --rig-model where Hamlib cannot be loaded: the library is
# hidden behind an empty file in a mount namespace of the program's own.
# The run goes on as without a rig, and T says why it tunes nothing.
set -u
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
export LC_ALL=C
lib=$(ldconfig -p 2>/dev/null | sed -n 's/^[[:space:]]*libhamlib\.so\.4 .*=> //p' | head -n 1)
if [[ -z $lib ]] || ! unshare -m sh -c "mount --bind /dev/null '$lib'" 2>/dev/null; then
  e2e_skip "no libhamlib.so.4, or no mount namespace to hide it in"
fi

e2e_record 10 "1435" "Alpha Radio" "980" >"$E2E_WORK/ORLX.LOG"
cp "$E2E_WORK/ORLX.LOG" "$E2E_DIR/before.log"
e2e_start -w "unshare -m sh -c 'mount --bind /dev/null \"\$0\" && exec \"\$@\"' $lib" \
  -- GMT --rig-model 2 --rig-port 127.0.0.1:4532
e2e_wait_menu
e2e_add_entry 0100 "Added Station" "6180" 2
e2e_keys F3
e2e_wait_for "Up/Down=One Rec" 25
e2e_keys T
e2e_wait_for "Not tuned to 6180 kHz: rig control needs libhamlib4: " 25
e2e_keys Escape
e2e_wait_menu
e2e_quit
e2e_assert_eq "$E2E_EXIT" 0 "exit code after F8"
e2e_pass "without its library the rig says why at T, and the log book works"
