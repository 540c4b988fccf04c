#!/usr/bin/env bash
# H and R in the full-screen program: a reception logged with H from F3 and
# from Track Mode, the kHz and mode read from a rigctld with Hamlib's dummy
# rig on a free loopback port, then its QSL state edited from R, and one
# deleted with Y (after an N that keeps it). ORLX.RCV is read back with
# orlx --heard --csv.
#
# The program runs from 2026-12-16 14:31 UTC on (slot 1430) through faketime.
set -u
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_need_command rigctld rigctl python3
e2e_need_faked_clock
export LC_ALL=C

source "$(dirname "$0")/rig_lib.sh"
start_rigctld

{
  e2e_record 10 "1430" "Beta Radio" "9410 kHz"
  e2e_record 10 "1435" "Alpha Radio" "980 6180 11780"
} >"$E2E_WORK/ORLX.LOG"

MENU="Select Main Menu Option using FUNCTION keys"
F3HELP="Up/Down=One Rec - Page Up/Down=One Page"
RHELP="Up/Down=One Line - Page Up/Down=One Page - Enter=Edit - Del=Delete - ESC"
FORM="F1 = Validate   ESC = Abort"
fake="env DONT_FAKE_MONOTONIC=1 $(printf %q "$E2E_FAKED_CLOCK") '2026-12-16 14:31:00 UTC'"
asan="ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
# heard: the receptions as CSV rows, without the header, the time cut to
# the minute (the clock runs on from 14:31:00) and the dummy rig's strength,
# which it makes up, shown as "n".
heard() {
  (cd "$E2E_WORK" && "$E2E_BIN" --heard --csv) | tr -d '\r' | tail -n +2 |
    awk -F, 'BEGIN { OFS = "," } { $2 = substr($2, 1, 5); if ($9 ~ /^-?[0-9]+$/) $9 = "n"; print }'
}

e2e_start -w "$fake" -e TZ=UTC -e "$asan" -- GMT --rig-model 2 --rig-port "127.0.0.1:$PORT"
e2e_wait_for "$MENU" 18

# F3, Alpha Radio highlighted; the rig set apart from the entry's numbers.
tune_rig 6180500
rig M USB 0
e2e_keys F3
e2e_wait_for "$F3HELP" 25
e2e_keys H
e2e_wait_for "$FORM" 18
e2e_wait_for "Log a reception" 6
e2e_assert_shows "6180.5" 9
e2e_assert_shows "USB" 10
e2e_assert_shows "Alpha Radio" 11
e2e_screen >"$E2E_DIR/form.txt"
# A SINPO of a 6 rings the bell and stays; the good one goes in with F1.
e2e_keys Down Down Down Down
e2e_type "45634"
e2e_keys Enter
e2e_wait_for "SINPO: five digits, each 1 to 5, or blank" 18
e2e_keys Home C-End
e2e_type "45434"
e2e_keys F1
e2e_wait_for "$F3HELP" 25
e2e_assert_not_shows "$FORM"
e2e_assert_shows "Alpha Radio" 3
e2e_assert_eq "$(heard)" "2026-12-16,14:31,6180.5,USB,Alpha Radio,,,45434,n,,," "ORLX.RCV after H in F3"
e2e_keys Escape
e2e_wait_for "$MENU" 18
e2e_pass "H in F3 logged the rig's kHz and mode with the entry's station"

# Track Mode, slot 1430: three T reach Alpha Radio's 6180 (tuned in AM);
# H logs that line.
e2e_keys F5
e2e_wait_for "Alpha Radio" 24
for khz in 9410 980 6180; do
  e2e_keys T
  e2e_wait_for "Tuned $khz kHz" 25
done
e2e_keys h
e2e_wait_for "$FORM" 18
e2e_assert_shows "6180 " 9
e2e_assert_shows "AM " 10
e2e_keys F1
e2e_wait_for "Alpha Radio" 24
e2e_assert_not_shows "$FORM"
e2e_assert_eq "$(heard | tail -n 1)" "2026-12-16,14:31,6180,AM,Alpha Radio,,,,n,,," \
  "the reception H added in Track Mode"
e2e_pass "H in Track Mode logged the line being tuned, kHz and mode from the rig"

# R in Track Mode: newest first. Enter edits the newest: Y marks its QSL sent.
e2e_keys r
e2e_wait_for "$RHELP" 25
e2e_assert_shows "6180 AM    Alpha Radio" 2
e2e_assert_shows "6180.5 USB   Alpha Radio                    45434 -" 3
e2e_screen >"$E2E_DIR/list.txt"
e2e_keys Enter
e2e_wait_for "Edit the reception" 6
e2e_keys Down Down Down Down Down Down Down
e2e_type "y"
e2e_keys F1
e2e_wait_for "$RHELP" 25
e2e_assert_shows "sent" 2
e2e_assert_eq "$(heard | tail -n 1)" "2026-12-16,14:31,6180,AM,Alpha Radio,,,,n,,2026-12-16," \
  "the reception after its QSL was marked sent"
# Del on the older one: N keeps it, Y deletes it.
e2e_keys Down DC
e2e_wait_for "Delete this reception? (Y/N)" 25
e2e_keys n
e2e_wait_for "$RHELP" 25
e2e_assert_eq "$(heard | wc -l)" 2 "receptions after Del and N"
e2e_keys DC
e2e_wait_for "Delete this reception? (Y/N)" 25
e2e_keys y
e2e_wait_for "$RHELP" 25
e2e_assert_not_shows "6180.5"
e2e_assert_eq "$(heard)" "2026-12-16,14:31,6180,AM,Alpha Radio,,,,n,,2026-12-16," \
  "ORLX.RCV after Del and Y"
e2e_keys Escape
e2e_wait_for "Alpha Radio" 24
e2e_assert_not_shows "$RHELP"
e2e_keys Escape
e2e_wait_for "$MENU" 18
e2e_quit
e2e_assert_eq "$E2E_EXIT" 0 "exit code after F8"
e2e_pass "R listed newest first, edited the QSL state, deleted one on Y only"
