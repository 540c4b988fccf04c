#!/usr/bin/env bash
# A real SGR mouse report picks a day in the day chooser of the entry form.
set -u
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

e2e_start
e2e_wait_for "Select Main Menu Option using FUNCTION keys" 18
e2e_keys F1
e2e_wait_for "Thursday" 10
# Press and release the primary button on Thursday (column 66, row 10).
e2e_type $'\e[<0;66;10M'
e2e_type $'\e[<0;66;10m'
# The pick ends the chooser; the form shows the day and opens it again.
e2e_wait_for "Day(s) Thursday" 9
e2e_keys F1
e2e_wait_for "Records : 1 " 4
e2e_keys Escape
e2e_wait_for "Select Main Menu Option using FUNCTION keys" 18
e2e_keys F8
e2e_wait_exit
e2e_assert_eq "$(od -An -tu2 -N2 "$E2E_WORK/ORLX.LOG" | tr -d ' ')" 5 "day code stored"
e2e_pass "a mouse click picks Thursday"
