#!/usr/bin/env bash
# Hamlib only for a rig: the program is not linked with it, a run without
# a rig option maps none of it at the main menu, and a run with
# --rig-model has it. Hamlib's dependencies used to take a standard
# descriptor the shell had closed, before main, and a query's answer went
# there: an answer that cannot be written is exit 2 with the reason.
set -u
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
export LC_ALL=C
e2e_need_command ldd python3
tool=$(dirname "$E2E_BIN")/orlx_log_tool
log=$E2E_WORK/ORLX.LOG
"$tool" make 20 "$log" || e2e_fail "cannot make a log"
cp "$log" "$E2E_DIR/before.log"

libs=$(ldd "$E2E_BIN") || e2e_fail "ldd cannot read the program"
grep -qE "libtinfo|libncursesw" <<<"$libs" || e2e_fail "ldd shows no terminal library, so cannot be trusted: $libs"
if grep -q libhamlib <<<"$libs"; then e2e_fail "the program is linked with Hamlib: $libs"; fi
e2e_pass "ldd shows no Hamlib"

# hamlib_maps: the lines of the running program's maps that are Hamlib's.
hamlib_maps() { grep -F libhamlib "/proc/$(e2e_pid)/maps"; }
e2e_start -- GMT
e2e_wait_menu
grep -qF "$(basename "$E2E_BIN")" "/proc/$(e2e_pid)/maps" || e2e_fail "the maps do not show the program"
if hamlib_maps; then e2e_fail "a run without a rig has Hamlib mapped"; fi
e2e_quit
e2e_assert_eq "$E2E_EXIT" 0 "exit code after F8"
# A closed port: the rig is never reached, but the library is loaded.
PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
e2e_start -- GMT --rig-model 2 --rig-port "127.0.0.1:$PORT"
e2e_wait_menu
hamlib_maps >/dev/null || e2e_fail "a run with --rig-model has no Hamlib mapped"
e2e_quit
e2e_assert_eq "$E2E_EXIT" 0 "exit code after F8"
e2e_pass "Hamlib is mapped by a run with --rig-model only"

# run WORDS...: the program in the log's folder; exit code in $code, its
# standard error in $E2E_DIR/err.
run() {
  (cd "$E2E_WORK" && eval "\"\$E2E_BIN\" $*" 2>"$E2E_DIR/err" </dev/null)
  code=$?
}
for words in "--list >&-" "--version >&-" "--list --csv >/dev/full" "--help >/dev/full"; do
  run "$words"
  e2e_assert_eq "$code" 2 "exit code of orlx $words"
  grep -q "standard output\|cannot write" "$E2E_DIR/err" || e2e_fail "orlx $words says: $(cat "$E2E_DIR/err")"
done
grep -qx "orlx: standard output is closed" <(cd "$E2E_WORK" && "$E2E_BIN" --list 2>&1 >&-) ||
  e2e_fail "a closed standard output is not named"
e2e_pass "an answer that cannot be written is exit 2 with the reason"
