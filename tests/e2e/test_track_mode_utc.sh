#!/usr/bin/env bash
# Track Mode lists the slot of the true UTC whatever zone the machine is set
# to: the zone named on the command line only sets how far the PC clock runs
# behind UTC. Every run sees the same instant, Wednesday 2026-12-16 02:08
# UTC, through faketime.
#
# The faketime tool turns the date, with its "UTC", into an offset from the
# real clock before the program starts, so the instant is the same under
# every TZ; the clock then runs on at its real pace. (The form -f '@date'
# is read in the program's own TZ: another instant in each zone.)
# CLOCK_MONOTONIC is left alone (DONT_FAKE_MONOTONIC=1): the program's waits
# sleep in poll and ppoll with timeouts measured on it and keep their real
# length, as do the title's two seconds.
set -u
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_need_faked_clock
export LC_ALL=C

{
  e2e_record 4 "0205" "In the slot, Wednesday" "9410"
  e2e_record 10 "0200" "In the slot, Daily" "6195"
  e2e_record 3 "0200" "Tuesday, the wrong day" "5955"
  e2e_record 10 "0700" "UTC taken as EST" "7200"
  e2e_record 10 "0800" "Berlin taken as EST" "7300"
  e2e_record 10 "1800" "Local time itself" "7400"
} >"$E2E_WORK/ORLX.LOG"

# A sanitizer build is told that the preloaded clock library comes first.
asan="ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
fake="env $asan DONT_FAKE_MONOTONIC=1 $(printf %q "$E2E_FAKED_CLOCK") '2026-12-16 02:08:00 UTC'"
for run in "UTC GMT" "UTC EST" "Europe/Berlin EST" "America/Los_Angeles PST"; do
  read -r tz zone <<<"$run"
  e2e_start -w "$fake" -e "TZ=$tz" -- "$zone"
  e2e_wait_menu
  e2e_assert_shows "Time Zone : $zone" 6
  e2e_keys F5
  e2e_wait_for "In the slot, Daily" 24
  e2e_assert_shows "In the slot, Wednesday" 23
  for wrong in "Tuesday, the wrong day" "UTC taken as EST" "Berlin taken as EST" "Local time itself"; do
    e2e_assert_not_shows "$wrong"
  done
  e2e_keys Escape
  e2e_wait_for "Beta"
  e2e_quit
  e2e_assert_eq "$E2E_EXIT" 0 "exit code after F8"
  e2e_pass "Track Mode on the true UTC with TZ=$tz and the zone $zone"
done
