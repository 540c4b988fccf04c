# Hamlib's dummy rig for the end-to-end tests: rigctld -m 1 on a free
# loopback port, stopped when the test ends. Source it after lib.sh's
# e2e_init; the script checks for rigctld, rigctl and python3 itself.
#
#   free_port        prints a free TCP port of 127.0.0.1
#   PORT             the dummy rig's port, chosen when this file is sourced
#   RIG              the program's options for the dummy rig
#   rig ARGS...      rigctl on the dummy rig (5 seconds at most)
#   start_rigctld    starts rigctld on PORT and waits until it answers
#   stop_rigctld     stops it (nothing when it is not running)
#   tune_rig HZ [MODE PASSBAND]
#                    sets the dummy rig and waits until it reads back HZ
#                    (a busy machine can lose a rigctl call)

free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}
PORT=$(free_port)
RIG=(--rig-model 2 --rig-port "127.0.0.1:$PORT")
RIGD_PID=""

rig() { timeout 5 rigctl -m 2 -r "127.0.0.1:$PORT" "$@"; }

start_rigctld() {
  rigctld -m 1 -T 127.0.0.1 -t "$PORT" >>"$E2E_DIR/rigctld.log" 2>&1 &
  RIGD_PID=$!
  rig_answers() { rig f >/dev/null 2>&1; }
  e2e_wait_until "rigctld on port $PORT" rig_answers
}

rig_set_and_read() {
  if [[ $# -ge 3 ]]; then rig F "$1" M "$2" "$3"; else rig F "$1"; fi >/dev/null 2>&1
  [[ $(rig f 2>/dev/null) == "$1" ]]
}
tune_rig() { e2e_wait_until "the dummy rig on $1 Hz" rig_set_and_read "$@"; }

stop_rigctld() {
  if [[ -n $RIGD_PID ]]; then
    kill "$RIGD_PID" 2>/dev/null
    wait "$RIGD_PID" 2>/dev/null
    RIGD_PID=""
  fi
}
E2E_AT_EXIT+=(stop_rigctld)
