#!/usr/bin/env bash
# A click whose press and release reach the program in one read (a laggy
# link, tmux, a touchpad tap) still picks: here both SGR reports go in one
# send-keys, after a click on another day and a key in the same read.
set -u
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

e2e_start
e2e_wait_for "Select Main Menu Option using FUNCTION keys" 18
e2e_keys F1
e2e_wait_for "Thursday" 10
# Saturday is on row 12, column 66 of the day chooser.
e2e_type $'\e[<0;66;12M\e[<0;66;12m'
e2e_wait_for "Day(s) Saturday" 9
# The chooser opens again on Saturday: Up and a tap on Monday (row 7) in
# one read; the tap wins over where Up left the highlight.
e2e_type $'\e[A\e[<0;66;7M\e[<0;66;7m'
e2e_wait_for "Day(s) Monday" 9
e2e_keys F1
e2e_wait_for "Records : 1 " 4
e2e_keys Escape
e2e_wait_for "Select Main Menu Option using FUNCTION keys" 18
e2e_keys F8
e2e_wait_exit
e2e_assert_eq "$(od -An -tu2 -N2 "$E2E_WORK/ORLX.LOG" | tr -d ' ')" 2 "day code stored"
e2e_pass "press and release in one read pick Saturday, then Monday after a key"
