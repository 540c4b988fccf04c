#!/usr/bin/env bash
# T tunes a real receiver through Hamlib: a rigctld with Hamlib's dummy rig
# on a free loopback port stands in for it, and rigctl reads back what it
# was tuned to. F3 goes through one entry's frequencies, the F2 tag screen
# and Track Mode tune what they show, a rigctld stopped mid-run is reported
# without holding a key and the failed T tried again, a key typed while a
# slow rig (fake_rigctld.py) is still to answer hides no outcome, and
# without the options T tunes nothing.
#
# Track Mode runs on Wednesday 2026-12-16 14:31 UTC (slot 1430) through
# faketime, as in test_track_mode_utc.sh.
set -u
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_need_command rigctld rigctl python3
e2e_need_faked_clock
export LC_ALL=C

source "$(dirname "$0")/rig_lib.sh"
# expect_freq HZ: the rig reads back HZ, within the usual bound.
expect_freq() {
  local got deadline=$(($(e2e_now_ms) + E2E_TIMEOUT * 1000))
  while got=$(rig f 2>/dev/null); [[ $got != "$1" ]]; do
    if (($(e2e_now_ms) > deadline)); then e2e_fail "the rig reads $got Hz, not $1"; fi
    sleep 0.05
  done
}

{
  e2e_record 10 "1430" "Beta Radio" "9410 kHz"
  e2e_record 4 "1000" "Gamma, no number" "varies"
  e2e_record 10 "1435" "Alpha Radio" "980 6180 11780"
} >"$E2E_WORK/ORLX.LOG"
cp "$E2E_WORK/ORLX.LOG" "$E2E_DIR/before.log"

MENU="Select Main Menu Option using FUNCTION keys"
HELP="Up/Down=One Rec - Page Up/Down=One Page"
fake="env DONT_FAKE_MONOTONIC=1 $(printf %q "$E2E_FAKED_CLOCK") '2026-12-16 14:31:00 UTC'"
# faketime's library comes before the sanitizers' runtime in a sanitized build.
asan="ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"

start_rigctld
rig F 1000000
e2e_start -w "$fake" -e TZ=UTC -e "$asan" -- GMT --rig-model 2 --rig-port "127.0.0.1:$PORT"
e2e_wait_for "$MENU" 18

# F3: the highlight starts on Alpha Radio; four T go round its frequencies.
e2e_keys F3
e2e_wait_for "$HELP" 25
for hz in 980000 6180000 11780000 980000; do
  e2e_keys T
  e2e_wait_for "Tuned $((hz / 1000)) kHz" 25
  expect_freq $hz
done
mode=$(rig m | head -n 1)
e2e_assert_eq "$mode" "AM" "the rig's mode"
# The next key puts the help row back, and the list keeps its place:
# Gamma has no number, so its T only rings the bell. The Enter after it
# edits Gamma; by then the T has drawn nothing but the bell, and the rig
# was left alone.
e2e_keys Up
e2e_wait_for "$HELP" 25
e2e_copy_output
e2e_keys t
e2e_wait_output $'\a'
e2e_keys Enter
e2e_copied_until "Gamma, no number"
e2e_wait_for "F1 = Validate" 18
e2e_assert_shows "Gamma, no number" 13
if grep -qai "tun" "$E2E_DIR/output"; then e2e_fail "a T on an entry without a number drew a report"; fi
e2e_assert_eq "$(rig f)" 980000 "the rig after a T on an entry without a number"
e2e_keys Escape
e2e_wait_for "$MENU" 18
# F3 anew, Up twice: T on Beta Radio tunes its one frequency.
e2e_keys F3
e2e_wait_for "$HELP" 25
e2e_keys Up Up T
e2e_wait_for "Tuned 9410 kHz" 25
expect_freq 9410000
e2e_keys Escape
e2e_wait_for "$MENU" 18
e2e_pass "F3 tuned 980, 6180, 11780 and 980 kHz in AM, and another entry anew"

# F2: the Daily entries on the tag screen; T tunes the highlighted one.
e2e_keys F2
e2e_wait_for "LOCATION-PROGRAM"
e2e_keys Enter
e2e_wait_for "Select Day to search" 18
e2e_keys End Enter
e2e_wait_for "Tag Items To Edit with SPACEBAR" 25
e2e_keys T
e2e_wait_for "Tuned 980 kHz" 25
expect_freq 980000
e2e_keys Up T
e2e_wait_for "Tuned 9410 kHz" 25
expect_freq 9410000
e2e_keys Space
e2e_wait_for "Tag Items To Edit with SPACEBAR" 25
e2e_keys Escape
e2e_wait_for "$MENU" 18
e2e_pass "the F2 tag screen tuned what it shows"

# Track Mode, slot 1430: Beta Radio's 9410, then Alpha Radio's three.
e2e_keys F5
e2e_wait_for "Alpha Radio" 24
e2e_assert_shows "Beta Radio" 23
for hz in 9410000 980000 6180000; do
  e2e_keys T
  e2e_wait_for "Tuned $((hz / 1000)) kHz" 25
  expect_freq $hz
done
# The line being tuned is marked: Alpha Radio's row has a colour of its own.
alpha=$(e2e_screen -e | sed -n 24p)
beta=$(e2e_screen -e | sed -n 23p)
[[ $alpha != "${beta/Beta Radio/Alpha Radio}" ]] || e2e_fail "the line being tuned is not marked"
e2e_pass "Track Mode tuned the slot's lines in turn"

# rigctld goes away: T says so, and the keys are answered as before; a T
# after a failure tries the same frequency again.
stop_rigctld
e2e_keys T
e2e_wait_for "Not tuned to 11780 kHz: rig closed the connection" 25
e2e_assert_running "after a T on a stopped rigctld"
e2e_keys T
e2e_wait_for "Not tuned to 11780 kHz: cannot connect to 127.0.0.1:$PORT: connection refused" 25
e2e_keys Escape
e2e_wait_for "$MENU" 18
e2e_keys F3
e2e_wait_for "$HELP" 25
e2e_keys T
e2e_wait_for "Not tuned to 980 kHz: cannot connect to 127.0.0.1:$PORT: connection refused" 25
e2e_keys Escape
e2e_wait_for "$MENU" 18
e2e_quit
e2e_assert_eq "$E2E_EXIT" 0 "exit code after F8"
cmp "$E2E_WORK/ORLX.LOG" "$E2E_DIR/before.log" >&2 || e2e_fail "tuning changed ORLX.LOG"
e2e_pass "a stopped rigctld is reported, keys are answered, a failed T is tried again, the log is unchanged"

# Without the options T is an ordinary key: nothing is tuned.
start_rigctld
rig F 1000000
e2e_start -- GMT
e2e_wait_for "$MENU" 18
e2e_keys F3
e2e_wait_for "$HELP" 25
# The Enter after the T's edits Alpha Radio, the highlighted entry; by then
# the T's have drawn nothing. (Sent on its own: keys that come together
# are answered before anything is drawn.)
e2e_copy_output
e2e_keys T T
e2e_keys Enter
e2e_copied_until "Alpha Radio"
e2e_wait_for "F1 = Validate" 18
e2e_assert_shows "Alpha Radio" 13
if grep -qai "tun" "$E2E_DIR/output"; then e2e_fail "a T without --rig-model drew a report"; fi
e2e_keys Escape
e2e_wait_for "$MENU" 18
e2e_quit
e2e_assert_eq "$(rig f)" 1000000 "the rig after T without --rig-model"
e2e_pass "without --rig-model T tunes nothing"

# A failed T is tried again until it goes through, then T moves on. (Each
# open of a rigctld leaves Hamlib's own lists behind; the leak checker of a
# sanitized build is told to let them be.)
e2e_start -e "LSAN_OPTIONS=suppressions=$(cd "$(dirname "$0")" && pwd)/hamlib.supp" \
  -- GMT --rig-model 2 --rig-port "127.0.0.1:$PORT"
e2e_wait_for "$MENU" 18
e2e_keys F3
e2e_wait_for "$HELP" 25
e2e_keys T
e2e_wait_for "Tuned 980 kHz" 25
stop_rigctld
e2e_keys T
e2e_wait_for "Not tuned to 6180 kHz: rig closed the connection" 25
start_rigctld
e2e_keys T
e2e_wait_for "Tuned 6180 kHz" 25
expect_freq 6180000
e2e_keys T
e2e_wait_for "Tuned 11780 kHz" 25
expect_freq 11780000
e2e_keys Escape
e2e_wait_for "$MENU" 18
e2e_quit
e2e_assert_eq "$E2E_EXIT" 0 "exit code after F8"
e2e_pass "a failed T was tried again until it went through, then T moved on"

# A rig that takes a while to answer (the fake rigctld answers each tuning
# after 0.4 seconds): the Up typed with the T moves the highlight at once,
# and the outcome still shows when it comes; the Enter after it edits the
# entry the Up reached.
stop_rigctld
SLOW=$(free_port)
python3 "$(dirname "$0")/fake_rigctld.py" "$SLOW" "$E2E_DIR/slow.ready" slow 400 &
RIGD_PID=$!
e2e_wait_until "the slow rig" test -e "$E2E_DIR/slow.ready"
e2e_start -- GMT --rig-model 2 --rig-port "127.0.0.1:$SLOW"
e2e_wait_for "$MENU" 18
e2e_keys F3
e2e_wait_for "$HELP" 25
e2e_keys T Up
e2e_wait_for "Tuned 980 kHz" 25
e2e_keys Enter
e2e_wait_for "F1 = Validate" 18
e2e_assert_shows "Gamma, no number" 13
e2e_keys Escape
e2e_wait_for "$MENU" 18
e2e_quit
e2e_pass "a key while the rig is still to answer leaves its outcome to show"
