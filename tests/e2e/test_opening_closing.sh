#!/usr/bin/env bash
# The title shows at start-up and opens onto the main screen; at F8 it closes
# over the main screen before the terminal is put back.
set -u
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

logo_row=$'╔════╗░░╔════╗'
e2e_start -T  # the title keeps its wait
e2e_wait_for "$logo_row" 10 5
e2e_assert_not_shows "Records :"
e2e_pass "the title comes first"
e2e_wait_for "Records : 0 " 4 6
e2e_assert_not_shows "$logo_row"
e2e_pass "the title opens onto the main screen"

e2e_keys F8
e2e_wait_gone "Records :" "" 5
e2e_assert_shows "$logo_row" 10
e2e_assert_running "while the title stands after closing"
e2e_wait_exit 8
e2e_assert_eq "$E2E_EXIT" 0 "exit code after F8"
e2e_assert_terminal_restored
e2e_pass "the title closes over the screen, then the terminal is back"
