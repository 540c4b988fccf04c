#!/usr/bin/env bash
# A stop and continue from outside (kill -STOP, then kill -CONT), while
# something else wrote over the terminal: ORLX redraws the whole screen on
# the continue, without a key, and goes on where it was. The keys that a
# terminal would turn into signals or a stop of its output (Ctrl+C, Ctrl+Z,
# Ctrl+\, Ctrl+S) are keys to ORLX.
set -u
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
export LC_ALL=C

# overwrite_terminal: clears the pane's terminal behind the program's back
# and leaves a word there, as another program writing to it would.
overwrite_terminal() {
  printf '\033[H\033[2JSOMETHING ELSE WROTE HERE' >"$(e2e_pane_format '#{pane_tty}')" ||
    e2e_fail "cannot write to the pane's terminal"
  e2e_wait_for "SOMETHING ELSE WROTE HERE"
  e2e_assert_not_shows "$E2E_MENU"
}

e2e_start
e2e_wait_menu
pid=$(e2e_pid)

# Stopped from outside, the screen written over meanwhile, continued.
kill -STOP "$pid"
deadline=$(($(e2e_now_ms) + E2E_TIMEOUT * 1000))
until [[ $(ps -o stat= -p "$pid" | cut -c1) == T ]]; do
  (($(e2e_now_ms) > deadline)) && e2e_fail "not stopped after SIGSTOP"
  sleep 0.01
done
overwrite_terminal
kill -CONT "$pid"
e2e_wait_menu
e2e_wait_for "Beta" 23
e2e_wait_gone "SOMETHING ELSE WROTE HERE"
e2e_pass "SIGSTOP, the screen written over, SIGCONT: the whole screen drawn again"

# A continue alone, while running: the same.
overwrite_terminal
kill -CONT "$pid"
e2e_wait_menu
e2e_wait_gone "SOMETHING ELSE WROTE HERE"
e2e_pass "SIGCONT while running: the whole screen drawn again"

# Keys, not signals: the main menu takes them as keys it has no use for,
# and the F1 after them shows (output not stopped by Ctrl+S).
e2e_keys C-c C-z 'C-\' C-s F1
e2e_wait_for "Sunday" 6
e2e_assert_running "after Ctrl+C, Ctrl+Z, Ctrl+\\ and Ctrl+S"
[[ $(ps -o stat= -p "$pid" | cut -c1) != T ]] || e2e_fail "stopped by Ctrl+Z"
e2e_pass "Ctrl+C, Ctrl+Z, Ctrl+\\ and Ctrl+S are keys, not signals"

# It goes on: F8 ends it normally.
e2e_keys Escape
e2e_wait_menu
e2e_quit
e2e_assert_eq "$E2E_EXIT" 0 "exit code after F8"
e2e_assert_terminal_restored
e2e_pass "keys work after the continues; F8 ends it with the terminal restored"
