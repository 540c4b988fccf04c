#!/usr/bin/env bash
# A rig that cannot be reached says what failed in the listener's words: a
# closed port and a host that does not exist as "cannot connect to ...",
# a serial device that is not there as "no such device ...", a rigctld
# that closes each connection or floods bytes with no line end (the fake
# of fake_rigctld.py) in words of their own. Nothing is contacted beyond
# 127.0.0.1.
set -u
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_need_command python3
export LC_ALL=C

e2e_record 1 "1000" "Alpha Radio" "9410" >"$E2E_WORK/ORLX.LOG"
# A port nobody listens on: bound, then let go.
closed=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
missing=$E2E_WORK/no-such-tty
fake=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
FAKE_PID=""
stop_fake() {
  if [[ -n $FAKE_PID ]]; then
    kill "$FAKE_PID" 2>/dev/null
    wait "$FAKE_PID" 2>/dev/null
    FAKE_PID=""
  fi
}
E2E_AT_EXIT+=(stop_fake)

# the fake rigctld's behaviour on port $fake (- none) | rig options | what
# the T in F3 reports on row 25
cases=(
  "-|--rig-model 2 --rig-port 127.0.0.1:$closed|cannot connect to 127.0.0.1:$closed: connection refused"
  "-|--rig-model 2 --rig-port nohost.invalid:4532|cannot connect to nohost.invalid:4532: no such host"
  "-|--rig-model 1035 --rig-port $missing|no such device $missing"
  "close|--rig-model 2 --rig-port 127.0.0.1:$fake|rig closed the connection"
  "flood|--rig-model 2 --rig-port 127.0.0.1:$fake|rig sent no answer ORLX can read"
)
for c in "${cases[@]}"; do
  IFS='|' read -r behaviour options report <<<"$c"
  if [[ $behaviour != - ]]; then
    rm -f "$E2E_DIR/fake.ready"
    python3 "$(dirname "$0")/fake_rigctld.py" "$fake" "$E2E_DIR/fake.ready" "$behaviour" &
    FAKE_PID=$!
    e2e_wait_until "the fake rigctld ($behaviour)" test -e "$E2E_DIR/fake.ready"
  fi
  # shellcheck disable=SC2086 # the options are words
  e2e_start -- GMT $options
  e2e_wait_menu
  e2e_keys F3
  e2e_wait_for "Up/Down=One Rec" 25
  e2e_keys T
  e2e_wait_for "Not tuned to 9410 kHz: $report" 25
  e2e_keys Escape
  e2e_wait_menu
  e2e_quit
  stop_fake
  e2e_pass "$options: \"$report\""
done
