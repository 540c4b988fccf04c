#!/usr/bin/env bash
# A rig that cannot be reached says what failed in the listener's words: a
# closed port and a host that does not exist as "cannot connect to ...",
# a serial device that is not there as "no such device ...". Nothing is
# contacted beyond 127.0.0.1.
set -u
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_need_command python3
export LC_ALL=C

e2e_record 1 "1000" "Alpha Radio" "9410" >"$E2E_WORK/ORLX.LOG"
# A port nobody listens on: bound, then let go.
closed=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
missing=$E2E_WORK/no-such-tty

# rig options | what the T in F3 reports on row 25
cases=(
  "--rig-model 2 --rig-port 127.0.0.1:$closed|cannot connect to 127.0.0.1:$closed: connection refused"
  "--rig-model 2 --rig-port nohost.invalid:4532|cannot connect to nohost.invalid:4532: no such host"
  "--rig-model 1035 --rig-port $missing|no such device $missing"
)
for c in "${cases[@]}"; do
  IFS='|' read -r options report <<<"$c"
  # shellcheck disable=SC2086 # the options are words
  e2e_start -- GMT $options
  e2e_wait_menu
  e2e_keys F3
  e2e_wait_for "Up/Down=One Rec" 25
  e2e_keys T
  e2e_wait_for "$report" 25
  e2e_keys Escape
  e2e_wait_menu
  e2e_quit
  e2e_pass "$options: \"$report\""
done
