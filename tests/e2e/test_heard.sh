#!/usr/bin/env bash
# orlx --add-heard and --heard from the shell, on a faked clock
# (Wednesday 2026-12-16 14:31:07 UTC): a reception added with its station
# from the log's entry on the air, one from a schedule line on the air on
# the frequency of Hamlib's dummy rig behind a rigctld (its mode and
# strength too), bad values refused with nothing written, the list and its
# CSV, and the ADIF output read back field by field by an ADIF reader this
# project did not write (the npm package adif-parser-ts under node,
# installed into a cache folder; that part is skipped when it cannot be
# had), a station with letters outside ASCII among them.
set -u
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_need_command rigctld rigctl python3
e2e_need_faked_clock
export LC_ALL=C

source "$(dirname "$0")/rig_lib.sh"
start_rigctld

# heard ARGS...: the program in the work folder, UTF-8, on the faked
# clock, stopped (an instant given in UTC); output in $out, stderr in
# $err, exit status in $code.
heard() {
  (cd "$E2E_WORK" && env LANG=C.UTF-8 LC_ALL=C.UTF-8 FAKETIME_DONT_FAKE_MONOTONIC=1 \
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" \
    TZ=UTC "$E2E_FAKED_CLOCK" -f "2026-12-16 14:31:07" "$E2E_BIN" "$@" >"$E2E_DIR/out" 2>"$E2E_DIR/err" </dev/null)
  code=$?
  out=$(cat "$E2E_DIR/out")
  err=$(cat "$E2E_DIR/err")
}

{
  e2e_record 10 "1430" "$(printf 'B - R\240dio Nacional Amaz\223nia')" "9580 11945"
  e2e_record 1 "1430" "D - Sunday only" "6005"
} >"$E2E_WORK/ORLX.LOG"
printf '%s\n' \
  "kHz:75;Time(UTC):93;Days:59;ITU:49;Station:201;Lng:49;Target:62;Remarks:135;P:35;Start:60;Stop:60;" \
  "$(printf '15140;1400-1500;;OMA;R\351dio Sultanate;E;Eu;;1;;;')" \
  "15140;1500-1600;;OMA;Later;A;ME;;1;;;" >"$E2E_WORK/sked.csv"

# From the log: the entry of the 1430 slot on a Wednesday within 1 kHz.
heard --add-heard --khz 9580.5 --sinpo 45434 --remarks "ID at 1430, Señal fuerte"
e2e_assert_eq "$code" 0 "exit status of --add-heard from the log"
line1="2026-12-16 14:31:07     9580.5 AM       B - Rádio Nacional Amazônia    45434      -                                         ID at 1430, Señal fuerte"
e2e_assert_eq "$out" "$line1" "the reception as --heard lists it"
e2e_assert_eq "$(head -c 16 "$E2E_WORK/ORLX.RCV")" "ORLX.RCV 01 0191" "the header's version mark"
e2e_assert_eq "$(stat -c %s "$E2E_WORK/ORLX.RCV")" 382 "a header and one record"

# Bad values, and no station: nothing written.
cp "$E2E_WORK/ORLX.RCV" "$E2E_DIR/before"
for bad in "--khz 9580 --sinpo 45604" "--khz 95x0" "--khz 9580 --at 2400" "--tuned"; do
  # shellcheck disable=SC2086
  heard --add-heard $bad
  e2e_assert_eq "$code" 2 "exit status of --add-heard $bad"
  [[ $err == orlx:*"orlx --help tells the usage" ]] || e2e_fail "--add-heard $bad says: $err"
done
heard --add-heard --khz 6005
e2e_assert_eq "$code" 1 "exit status with no station on the air"
e2e_assert_eq "$err" "orlx: no station on the air at 6005 kHz in ORLX.LOG; nothing added (--station names it)" \
  "what no station on the air says"
cmp -s "$E2E_WORK/ORLX.RCV" "$E2E_DIR/before" || e2e_fail "a refused reception changed ORLX.RCV"

# From the schedule, on the dummy rig's frequency, mode and strength.
tune_rig 15140000 USB 2400
heard --add-heard --tuned "${RIG[@]}" --sked sked.csv --sinpo 33333
e2e_assert_eq "$code" 0 "exit status of --add-heard --tuned --sked ($err)"
e2e_assert_eq "$err" "Receiver on 15140.0 kHz" "stderr of --tuned"
[[ $out == "2026-12-16 14:31:07      15140 USB      OMA - Rédio Sultanate          33333 "*" -"*"E          Eu" ]] ||
  e2e_fail "the reception from the schedule: $out"
strength=$(cut -c 88-91 <<<"$(sed -n 3p "$E2E_WORK/ORLX.RCV")")
[[ $strength =~ ^-?[0-9]+\ *$ ]] || e2e_fail "the rig's strength in the record: \"$strength\""

# One with the QSL sent, written as the full-screen program will: by the
# file's layout, here with python.
python3 - "$E2E_WORK/ORLX.RCV" <<'PY'
import sys
path = sys.argv[1]
data = bytearray(open(path, 'rb').read())
rec = data[191:382]
rec[171:180] = b'Y20261217'
data += rec
data[-191:-183] = b'20261218'
open(path, 'wb').write(bytes(data))
PY

heard --heard
e2e_assert_eq "$code" 0 "exit status of --heard"
e2e_assert_eq "$(wc -l <<<"$out")" 3 "three receptions"
e2e_assert_eq "$(head -n 1 <<<"$out")" "$line1" "the first, oldest first"
heard --heard --qsl sent --since 2026-12-17
e2e_assert_eq "$code" 0 "exit status of --qsl sent --since"
[[ $out == "2026-12-18 14:31:07     9580.5 AM "*"sent 2026-12-17"* ]] || e2e_fail "--qsl sent: $out"
heard --heard --khz 15000-16000
e2e_assert_eq "$(wc -l <<<"$out")" 1 "--khz LOW-HIGH"
heard --heard --find "radio nacional" --qsl received
e2e_assert_eq "$code" 1 "exit status when none passes"
e2e_assert_eq "$out" "" "nothing shown when none passes"
heard -C "$E2E_WORK" --heard --csv
e2e_assert_eq "$(head -n 2 "$E2E_DIR/out")" "date,time,khz,mode,station,language,target,sinpo,strength,remarks,qsl_sent,qsl_received"$'\r'"
2026-12-16,14:31:07,9580.5,AM,B - Rádio Nacional Amazônia,,,45434,,\"ID at 1430, Señal fuerte\",,"$'\r' \
  "the CSV's header and first row"

# The file's own lock: an addition waits while another process holds it
# (strace shows its refused tries) and goes on once it is let go; held
# throughout, it is refused with nothing written.
if e2e_part_needs "the reception file's lock" flock strace; then
  mkfifo "$E2E_DIR/release"
  flock "$E2E_WORK/ORLX.RCV" -c "read -r _ <'$E2E_DIR/release'" &
  holder=$!
  holding() { pgrep -P "$holder" >/dev/null; }
  e2e_wait_until "the lock held" holding
  cp "$E2E_WORK/ORLX.RCV" "$E2E_DIR/before"
  (cd "$E2E_WORK" && strace -f -o "$E2E_DIR/lock.trace" -e trace=flock \
    env ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
    "$E2E_BIN" --add-heard --khz 9580 --station "Waited" >"$E2E_DIR/waited" 2>&1) &
  adder=$!
  refused() { grep -q 'EWOULDBLOCK\|EAGAIN' "$E2E_DIR/lock.trace" 2>/dev/null; }
  e2e_wait_until "the addition refused the lock" refused
  cmp -s "$E2E_WORK/ORLX.RCV" "$E2E_DIR/before" || e2e_fail "an addition wrote while another held the lock"
  echo >"$E2E_DIR/release"
  wait "$holder"
  wait "$adder" || e2e_fail "the addition that waited for the lock failed: $(cat "$E2E_DIR/waited")"
  grep -q "Waited" "$E2E_WORK/ORLX.RCV" || e2e_fail "the addition that waited for the lock is not in the file"

  cp "$E2E_WORK/ORLX.RCV" "$E2E_DIR/before"
  flock "$E2E_WORK/ORLX.RCV" -c "read -r _ <'$E2E_DIR/release'" &
  holder=$!
  e2e_wait_until "the lock held again" holding
  heard --add-heard --khz 9580 --station "Refused"
  echo >"$E2E_DIR/release"
  wait "$holder"
  e2e_assert_eq "$code" 2 "exit status of an addition while the lock stays held"
  e2e_assert_eq "$err" "orlx: another ORLX keeps ORLX.RCV locked
orlx: nothing added" "what a lock held throughout says"
  cmp -s "$E2E_WORK/ORLX.RCV" "$E2E_DIR/before" || e2e_fail "a refused addition changed ORLX.RCV"
  # Take the added reception out again for the list below.
  head -c 764 "$E2E_DIR/before" >"$E2E_DIR/three" && cp "$E2E_DIR/three" "$E2E_WORK/ORLX.RCV"
fi

# ADIF, read back by adif-parser-ts.
heard --heard --adif
e2e_assert_eq "$code" 0 "exit status of --adif"
LC_ALL=C grep -q $'[\x80-\xff]' "$E2E_DIR/out" && e2e_fail "the ADIF output is not ASCII"
cp "$E2E_DIR/out" "$E2E_DIR/receptions.adi"
if e2e_part_needs "the ADIF read back by adif-parser-ts" node npm; then
  cache=${XDG_CACHE_HOME:-$HOME/.cache}/orlx-tests/npm
  mkdir -p "$cache" 2>/dev/null || cache=$E2E_DIR/npm
  if [[ ! -e $cache/node_modules/adif-parser-ts/package.json ]] &&
    ! (cd "$cache" && timeout 120 npm install --no-audit --no-fund --silent adif-parser-ts \
      >"$E2E_DIR/npm.log" 2>&1); then
    e2e_skip_part "the ADIF read back by adif-parser-ts (npm could not install it)"
  else
    NODE_PATH=$cache/node_modules node - "$E2E_DIR/receptions.adi" >"$E2E_DIR/parsed" 2>&1 <<'JS'
const { AdifParser } = require('adif-parser-ts');
const adi = require('fs').readFileSync(process.argv[2], 'ascii');
const parsed = AdifParser.parseAdi(adi);
const h = parsed.header;
console.log(['header', h.adif_ver, h.programid, h.programversion, h.created_timestamp].join('|'));
const keys = ['qso_date', 'time_on', 'freq', 'band', 'mode', 'submode', 'name', 'swl', 'rst_sent',
  'comment', 'qsl_sent', 'qslsdate', 'qsl_rcvd', 'qslrdate', 'app_orlx_language', 'app_orlx_target'];
for (const r of parsed.records) console.log(keys.map((k) => r[k] ?? '').join('|'));
JS
    version=$("$E2E_BIN" --version | cut -d' ' -f2)
    e2e_assert_eq "$(cat "$E2E_DIR/parsed")" "header|3.1.4|ORLX|$version|20261216 143107
20261216|143107|9.5805||AM||B - Radio Nacional Amazonia|Y|45434|ID at 1430, Senal fuerte|N||N|||
20261216|143107|15.14||SSB|USB|OMA - Redio Sultanate|Y|33333||N||N||E|Eu
20261218|143107|9.5805||AM||B - Radio Nacional Amazonia|Y|45434|ID at 1430, Senal fuerte|Y|20261217|N|||" \
      "the ADIF as adif-parser-ts reads it"
  fi
fi
echo "PASS: test_heard"
