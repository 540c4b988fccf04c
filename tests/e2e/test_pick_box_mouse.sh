#!/usr/bin/env bash
# Real SGR mouse reports pick a day in the day chooser of the entry form:
# a click whose press and release come in reads of their own, and clicks
# whose press and release reach the program in one read (a laggy link,
# tmux, a touchpad tap), also after a key in the same read.
set -u
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

# The days are in column 66 of the chooser: Monday on row 7, Thursday on
# row 10, Saturday on row 12.
press() { printf '\e[<0;66;%sM' "$1"; }
release() { printf '\e[<0;66;%sm' "$1"; }

# what | day code stored | the reads, each "bytes>day shown after it" (no
# day: the chooser stays open).
cases=(
  "a click in two reads|5|$(press 10)>|$(release 10)>Thursday"
  "a tap in one read, then Up and a tap|2|$(press 12)$(release 12)>Saturday|$(printf '\e[A')$(press 7)$(release 7)>Monday"
)
for c in "${cases[@]}"; do
  IFS='|' read -r what code reads <<<"$c"
  rm -f "$E2E_WORK/ORLX.LOG"
  e2e_start
  e2e_wait_menu
  e2e_keys F1
  e2e_wait_for "Thursday" 10
  IFS='|' read -ra steps <<<"$reads"
  for step in "${steps[@]}"; do
    e2e_type "${step%%>*}"
    day=${step#*>}
    # The pick ends the chooser; the form shows the day and opens it again.
    if [[ -n $day ]]; then e2e_wait_for "Day(s) $day" 9; fi
  done
  e2e_keys F1
  e2e_wait_for "Records : 1 " 4
  e2e_keys Escape
  e2e_wait_menu
  e2e_quit
  e2e_assert_eq "$(od -An -tu2 -N2 "$E2E_WORK/ORLX.LOG" | tr -d ' ')" "$code" "day code stored ($what)"
  e2e_pass "$what"
done
