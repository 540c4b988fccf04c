#!/usr/bin/env bash
# A rig that trickles its bytes holds nothing: a TCP peer on 127.0.0.1 that
# sends one byte every 0.3 s and never a whole answer stands for it (each
# of Hamlib's reads gets a byte, so its timeout never comes). A T gives up
# after the request's own limit and says so; F8 with a request in flight
# gives the terminal back and the program ends without waiting for it.
set -u
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
export LC_ALL=C
e2e_need_command python3

# The peer: prints its port, then a line "connection N" as each client comes.
cat >"$E2E_DIR/trickle.py" <<'PY'
import socket, sys, threading, time
server = socket.socket()
server.bind(("127.0.0.1", 0))
server.listen(8)
print(server.getsockname()[1], flush=True)
def trickle(client):
    try:
        while True:
            client.send(b"x")
            time.sleep(0.3)
    except OSError:
        pass
n = 0
while True:
    client, _ = server.accept()
    n += 1
    print("connection", n, flush=True)
    threading.Thread(target=trickle, args=(client,), daemon=True).start()
PY
python3 "$E2E_DIR/trickle.py" >"$E2E_DIR/peer.out" 2>&1 &
PEER=$!
E2E_AT_EXIT+=('kill $PEER 2>/dev/null; wait $PEER 2>/dev/null')
deadline=$(($(e2e_now_ms) + 5000 * E2E_SLACK))
until PORT=$(head -n 1 "$E2E_DIR/peer.out") && [[ -n $PORT ]]; do
  (($(e2e_now_ms) > deadline)) && e2e_fail "the trickling peer did not start"
  sleep 0.05
done
# wait_connections N: until the peer has had N clients.
wait_connections() {
  local deadline=$(($(e2e_now_ms) + E2E_TIMEOUT * 1000))
  until grep -qx "connection $1" "$E2E_DIR/peer.out"; do
    (($(e2e_now_ms) > deadline)) && e2e_fail "the rig was not reached a ${1}th time"
    sleep 0.05
  done
}

e2e_record 10 "1435" "Alpha Radio" "980 6180" >"$E2E_WORK/ORLX.LOG"
HELP="Up/Down=One Rec - Page Up/Down=One Page"
e2e_start -- GMT --rig-model 2 --rig-port "127.0.0.1:$PORT"
e2e_wait_menu
e2e_keys F3
e2e_wait_for "$HELP" 25

# A request that never gets its answer gives up on its own.
e2e_keys T
wait_connections 1
e2e_wait_for "Not tuned to 980 kHz: rig not answering" 25 15
e2e_assert_running "after a request that gave up"
e2e_pass "a request to a trickling rig gave up and said so"

# The next T reaches the rig anew, for the same frequency after the
# failure; F8 while it waits for the answer.
e2e_keys T
wait_connections 2
e2e_assert_shows "Tuning 980 kHz..." 25
e2e_keys Escape
e2e_wait_menu
e2e_quit 20
e2e_assert_eq "$E2E_EXIT" 0 "exit code after F8"
e2e_assert_terminal_restored
e2e_pass "F8 with a request in flight ended the program and gave the terminal back"
