#!/usr/bin/env bash
# A second ORLX in the same directory is refused at once, before it draws
# anything, and the first one's entries all reach the log; the refusal
# leaves no file behind, so a run after a kill -9 starts as usual.
set -u
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
export LC_ALL=C
log=$E2E_WORK/ORLX.LOG

# F1, a Sunday entry at 0100 with the given station; back at the menu.
add_entry() { e2e_add_entry 0100 "$1" "" "$2"; }

e2e_start
e2e_wait_menu
first=$E2E_PANE
add_entry "First" 1

e2e_start -k
e2e_wait_exit
e2e_assert_eq "$E2E_EXIT" 1 "exit code of the second copy"
e2e_assert_shows "ORLX is already running in this directory"
e2e_assert_not_shows "Beta"
e2e_assert_terminal_restored
e2e_tmux kill-session -t "$E2E_PANE"
E2E_PANE=$first

e2e_assert_running "after the second copy was refused"
add_entry "Second" 2
e2e_quit
e2e_assert_eq "$E2E_EXIT" 0 "exit code of the first copy"
{ e2e_record 1 0100 First ""; e2e_record 1 0100 Second ""; } >"$E2E_DIR/expected.log"
cmp -s "$log" "$E2E_DIR/expected.log" || e2e_fail "ORLX.LOG lacks an entry of the first copy"
e2e_assert_eq "$(ls -A "$E2E_WORK")" "ORLX.LOG" "files in the directory"
e2e_pass "a second copy is refused and the first one's entries are all there"

# Killed outright, the first copy leaves nothing that blocks the next run.
e2e_start
e2e_wait_menu
kill -9 "$(e2e_pid)"
e2e_wait_exit
e2e_start
e2e_wait_menu
add_entry "Third" 3
e2e_quit
e2e_assert_eq "$E2E_EXIT" 0 "exit code after a kill -9 of the run before"
e2e_pass "a run after a kill -9 starts"
