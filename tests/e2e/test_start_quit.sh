#!/usr/bin/env bash
# Start-up and quitting: the main screen comes up, F8 ends the program and
# the terminal is left as it was. Too little expanded memory ends the
# program with its message.
set -u
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

# The main screen, then F8.
e2e_start
e2e_wait_for "Beta" 23
e2e_assert_running "before F8"
e2e_keys F8
e2e_wait_exit
e2e_assert_eq "$E2E_EXIT" 0 "exit code after F8"
e2e_assert_terminal_restored
e2e_pass "main screen shows and F8 quits"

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

# A termination signal puts the terminal back too, and so does SIGINT; a
# fatal file error ends the program with its message on the restored screen.
for sig in TERM INT; do
  e2e_start
  e2e_wait_for "Beta" 23
  pid=$(pgrep -P "$(e2e_pane_format '#{pane_pid}')" -x orlx)
  [[ -n $pid ]] || e2e_fail "no orlx process found"
  kill -"$sig" "$pid"
  e2e_wait_exit
  e2e_assert_eq "$E2E_EXIT" $((128 + $(kill -l "$sig"))) "exit code after SIG$sig"
  e2e_assert_terminal_restored
  e2e_pass "SIG$sig ends the program with the terminal restored"
done

mkdir -p "$E2E_DIR/broken/ORLX.LOG"  # a folder where the log should be
e2e_start -d "$E2E_DIR/broken"
e2e_wait_exit
e2e_assert_eq "$E2E_EXIT" 1 "exit code after a file error"
e2e_assert_shows "Path/File access error"
e2e_assert_terminal_restored
e2e_pass "a file error ends the program with its message"
