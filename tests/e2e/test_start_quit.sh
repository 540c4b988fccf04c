#!/usr/bin/env bash
# Start-up and quitting: the main screen comes up, F8 ends the program and
# the terminal is left as it was, with keys typed ahead still to be read. Too little expanded memory ends the
# program with its message. Signals and file errors have tests of their own
# (test_signals.sh, test_file_faults.sh).
set -u
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

# The main screen, then F8.
e2e_start
e2e_wait_for "Beta" 23
e2e_assert_running "before F8"
e2e_quit
e2e_assert_eq "$E2E_EXIT" 0 "exit code after F8"
e2e_assert_terminal_restored
e2e_pass "main screen shows and F8 quits"

# What is typed after F8, beyond the key that cuts the closing title short,
# is left for the shell: here the key and a line come in one read while
# the title closes over the menu, and the line's Enter comes after the end.
e2e_start -r
e2e_wait_menu
e2e_keys F8
e2e_wait_gone "$E2E_MENU"
e2e_type " echo typed-ahead"
e2e_wait_exit
e2e_keys Enter
e2e_wait_for "shell read: [echo typed-ahead]"
e2e_pass "keys typed after F8 reach the shell"

# Too little expanded memory: the message shows and the program ends on its
# own (within about 5 seconds) ...
ems_message="This Programs requires EMS (LIM3.2 or higher) to run !!"
e2e_start -e ORLX_EMS_PAGES=6
e2e_wait_for "$ems_message"
e2e_wait_exit 12
e2e_assert_terminal_restored
e2e_pass "the EMS message ends the program by itself"

# ... or at a key.
e2e_start -e ORLX_EMS_PAGES=6
e2e_wait_for "$ems_message"
started=$(e2e_now_ms)
e2e_keys Enter
e2e_wait_exit 12
if (($(e2e_now_ms) - started > 3000)); then e2e_fail "the program did not end at the key"; fi
e2e_assert_terminal_restored
e2e_pass "the EMS message ends the program at a key"

# The screen start-up drew, "Beta" among it, goes out to the terminal
# before the three bells; and the run that ends there, in a folder with no
# log, leaves the folder empty (no log is made for it). Read from the bytes
# the program writes, in a pseudo-terminal of its own.
if e2e_part_needs "Beta before the bells" python3; then
  here=$(cd "$(dirname "$0")" && pwd)
  short=$E2E_DIR/short
  mkdir "$short"
  (cd "$short" && env ORLX_EMS_PAGES=6 TERM=xterm python3 "$here/pty_run.py" "$E2E_DIR/ems.bin" \
    "wait:$ems_message" 'send:\r' -- "$E2E_BIN")
  e2e_assert_eq "$?" 1 "exit code of the run with too little memory"
  python3 - "$E2E_DIR/ems.bin" <<'PY' || e2e_fail "Beta did not go out before the bells"
import re
import sys
out = open(sys.argv[1], "rb").read()
text = re.sub(rb"\x1b\[[0-9;?]*[ -/]*[@-~]|\x1b[()*+][0-~]|\x1b[=>78DEHMNOZc]|[\x0e\x0f]", b"", out)
beta, bell = text.find(b"Beta"), text.find(b"\x07")
print("Beta at", beta, "first bell at", bell, "bells", text.count(b"\x07"))
sys.exit(0 if 0 <= beta < bell and text.count(b"\x07") == 3 else 1)
PY
  [[ -z $(ls -A "$short") ]] && e2e_pass "Beta is on the screen before the bells" ||
    e2e_fail "the run with too little memory left files: $(ls -A "$short")"
fi
