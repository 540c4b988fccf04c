#!/usr/bin/env bash
# orlx --tuned reads what the receiver is on through Hamlib, once, and takes
# it as the kHz filter within 1 kHz: a rigctld with Hamlib's dummy rig on a
# free loopback port stands in for the receiver, set with rigctl. The log's
# --now and --list, and --sked --now on a small schedule and on the shared
# one (checked against --khz with the same range); the first line on
# stderr says what the rig was on. A port where nothing listens, one that
# never answers, and rigs that answer what no receiver can be on or
# nothing readable (a fake rigctld, fake_rigctld.py) are exit 2 with the
# reason.
#
# --now runs on Wednesday 2026-12-16 14:31 UTC through faketime.
set -u
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_need_command rigctld rigctl python3
e2e_need_faked_clock
export LC_ALL=C

source "$(dirname "$0")/rig_lib.sh"
SILENT_PID="" FAKE_PID=""
stop_servers() {
  local pid
  for pid in $SILENT_PID $FAKE_PID; do
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  SILENT_PID="" FAKE_PID=""
}
E2E_AT_EXIT+=(stop_servers)
start_rigctld

# tuned [-n] ARGS...: the program in the work folder with the rig options,
# UTF-8, on the faked clock with -n; output in $out, stderr in $err, exit
# status in $code.
tuned() {
  local -a wrap=()
  if [[ $1 == -n ]]; then
    # shellcheck disable=SC2206
    wrap=(env FAKETIME_DONT_FAKE_MONOTONIC=1
      ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
      "$E2E_FAKED_CLOCK" "2026-12-16 14:31:00 UTC")
    shift
  fi
  (cd "$E2E_WORK" && env LANG=C.UTF-8 LC_ALL=C.UTF-8 "${wrap[@]}" "$E2E_BIN" "$@" \
    >"$E2E_DIR/out" 2>"$E2E_DIR/err" </dev/null)
  code=$?
  out=$(cat "$E2E_DIR/out")
  err=$(cat "$E2E_DIR/err")
}

# The log: Wednesday 14:30 slot entries on and around 9580 kHz, and one
# of another slot on 9580.
{
  e2e_record 10 "1430" "Below" "9578.9 15000"
  e2e_record 10 "1430" "Low edge" "6000 9579"
  e2e_record 4 "1435" "On the channel" "9580"
  e2e_record 1 "1430" "Sunday only" "9580"
  e2e_record 10 "1430" "High edge" "9581"
  e2e_record 10 "1430" "Above" "9581.1 19580"
  e2e_record 10 "1000" "Other slot" "9580"
} >"$E2E_WORK/ORLX.LOG"

tune_rig 9580000
tuned -n --now --tuned "${RIG[@]}"
e2e_assert_eq "$code" 0 "exit status of --now --tuned"
e2e_assert_eq "$(head -n 1 "$E2E_DIR/err")" "Receiver on 9580.0 kHz" "the first line on stderr"
e2e_assert_eq "$out" "Daily     1430 Low edge                       6000 9579
Wednesday 1435 On the channel                 9580
Daily     1430 High edge                      9581" "--now --tuned on 9580 kHz"
tune_rig 9579501
tuned --tuned "${RIG[@]}" --csv
e2e_assert_eq "$err" "Receiver on 9579.501 kHz" "stderr on 9579.501 kHz"
e2e_assert_eq "$out" $'day,time,station,khz\r
Daily,1430,Below,9578.9 15000\r
Daily,1430,Low edge,6000 9579\r
Wednesday,1435,On the channel,9580\r
Sunday,1430,Sunday only,9580\r
Daily,1000,Other slot,9580\r' "--tuned --csv on 9579.501 kHz"
e2e_pass "the log's --now and --csv by the rig's frequency within 1 kHz"

# A schedule of a few lines: on the air at 14:31 on a Wednesday or not.
cat >"$E2E_WORK/sked.csv" <<'CSV'
kHz:75;Time(UTC):93;Days:59;ITU:49;Station:201;Lng:49;Target:62;Remarks:135;P:35;Start:60;Stop:60;
9578;1400-1500;;CHN;Too low;E;SAs;;1;;
9579;1400-1500;Mo-Fr;CHN;Low edge;E;SAs;;1;;
9580;1400-1430;;CHN;Ended at 1430;E;SAs;;1;;
9580;1430-1530;We;ALS;On the channel;E;FE;;1;;
9580;1430-1530;Th;ALS;Thursdays;E;FE;;1;;
9581;2330-1500;;B;Past midnight;P;SAm;;1;;
9582;1400-1500;;CHN;Too high;E;SAs;;1;;
CSV
tune_rig 9580000
tuned -n --sked sked.csv --now --tuned "${RIG[@]}"
e2e_assert_eq "$code" 0 "exit status of --sked --now --tuned"
e2e_assert_eq "$err" "Receiver on 9580.0 kHz" "stderr of --sked --tuned"
e2e_assert_eq "$out" "  9579  1400-1500  Mo-Fr  CHN  Low edge        E  SAs
  9580  1430-1530  We     ALS  On the channel  E  FE
  9581  2330-1500         B    Past midnight   P  SAm" "--sked --now --tuned on 9580 kHz"

# The shared schedule: the same lines as the range 9579.5 to 9581.5 gives.
sked=$(cd "$(dirname "$0")/../../.." && pwd)/shared/data/sked-a25.csv
if [[ -r $sked ]]; then
  tuned -n --sked "$sked" --khz 9579.5-9581.5 --now
  want=$out
  [[ -n $want ]] || e2e_fail "nothing near 9580 kHz on the air in the shared schedule"
  tune_rig 9580500
  tuned -n --sked "$sked" --now --tuned "${RIG[@]}"
  e2e_assert_eq "$code" 0 "exit status on the shared schedule"
  e2e_assert_eq "$(head -n 1 "$E2E_DIR/err")" "Receiver on 9580.5 kHz" "the first line on stderr"
  e2e_assert_eq "$out" "$want" "the shared schedule on 9580.5 kHz"
else
  e2e_skip_part "the shared schedule $sked is not there"
fi
e2e_pass "--sked --now by the rig's frequency within 1 kHz"

# Nothing listens on the port: exit 2, the reason, nothing on stdout.
DEAD=$(free_port)
tuned -n --now --tuned --rig-model 2 --rig-port "127.0.0.1:$DEAD"
e2e_assert_eq "$code" 2 "exit status on a dead port"
e2e_assert_eq "$err" \
  "orlx: cannot read the receiver's frequency: cannot connect to 127.0.0.1:$DEAD: connection refused" \
  "stderr on a dead port"
e2e_assert_eq "$out" "" "stdout on a dead port"
# A port that takes the link and never answers: Hamlib's wait, then exit 2.
SILENT=$(free_port)
python3 -c '
import socket, sys
s = socket.socket()
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(("127.0.0.1", int(sys.argv[1])))
s.listen(8)
open(sys.argv[2], "w").close()
held = []
while True:
    held.append(s.accept()[0])
' "$SILENT" "$E2E_DIR/silent.ready" &
SILENT_PID=$!
e2e_wait_until "the silent listener" test -e "$E2E_DIR/silent.ready"
tuned --sked sked.csv --list --tuned --rig-model 2 --rig-port "127.0.0.1:$SILENT"
e2e_assert_eq "$code" 2 "exit status on a silent port"
e2e_assert_eq "$err" "orlx: cannot read the receiver's frequency: rig not answering" \
  "stderr on a silent port"
e2e_assert_eq "$out" "" "stdout on a silent port"
e2e_pass "a rig that does not answer is exit 2 with the reason"

# Rigs that answer what no receiver can be on, or nothing ORLX can read:
# exit 2 with the reason, nothing on stdout. Hamlib's network rig talks to
# the fake rigctld as to a real one.
# behaviour of the fake | the reason on stderr
hostile=(
  "freq nan|the rig reported no usable frequency: nan"
  "freq inf|the rig reported no usable frequency: inf"
  "freq 1e308|the rig reported no usable frequency: 1e+308 Hz"
  "freq 100000000000000000000000|the rig reported no usable frequency: 1e+23 Hz"
  "freq 0|the rig reported no usable frequency: 0 Hz"
  "freq -9580000|the rig reported no usable frequency: -9580000 Hz"
  "freq VFOA|rig sent no answer ORLX can read"
  "flood|rig sent no answer ORLX can read"
  "close|rig closed the connection"
)
for c in "${hostile[@]}"; do
  IFS='|' read -r behaviour reason <<<"$c"
  FAKE=$(free_port)
  rm -f "$E2E_DIR/fake.ready"
  # shellcheck disable=SC2086 # the behaviour and its argument are words
  python3 "$(dirname "$0")/fake_rigctld.py" "$FAKE" "$E2E_DIR/fake.ready" $behaviour &
  FAKE_PID=$!
  e2e_wait_until "the fake rigctld ($behaviour)" test -e "$E2E_DIR/fake.ready"
  tuned --now --tuned --rig-model 2 --rig-port "127.0.0.1:$FAKE"
  e2e_assert_eq "$code" 2 "exit status with a rig that answers $behaviour"
  e2e_assert_eq "$err" "orlx: cannot read the receiver's frequency: $reason" \
    "stderr with a rig that answers $behaviour"
  e2e_assert_eq "$out" "" "stdout with a rig that answers $behaviour"
  kill "$FAKE_PID" 2>/dev/null
  wait "$FAKE_PID" 2>/dev/null
  FAKE_PID=""
done
# Hamlib's dummy rig takes a frequency of 10 THz and says so.
rig F 10000000000000
tuned --now --tuned "${RIG[@]}"
e2e_assert_eq "$code" 2 "exit status on 10 THz"
e2e_assert_eq "$err" \
  "orlx: cannot read the receiver's frequency: the rig reported no usable frequency: 1e+13 Hz" \
  "stderr on 10 THz"
e2e_pass "a rig's number no receiver can be on, or an answer not to be read, is exit 2 with the reason"
