#!/usr/bin/env bash
# orlx --sked with the listener's place (--qth, ORLX_QTH) on the shared
# schedule at a fixed instant (faketime: Wednesday 2025-06-18 14:15 UTC,
# Berlin JO62qm): each line's site, distance and bearing, checked in
# python3 against the site's coordinates by the haversine formula and the
# lines the Remarks name; --within and --path keep exactly the lines so;
# --tuned on a channel of several lines lists the nearest first and says
# how many on stderr's first line (Hamlib's dummy rig); a reception added
# with --add-heard --tuned --sked keeps the site's place and distance, and
# ADIF gives them; --sites reads another list; a place that is none is exit 2 with the reason.
set -u
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_need_command python3 rigctld rigctl
e2e_need_faked_clock
export LC_ALL=C
sked=$(cd "$(dirname "$0")/../../.." && pwd)/shared/data/sked-a25.csv
[[ -r $sked ]] || e2e_skip "the shared schedule $sked is not there"
source "$(dirname "$0")/rig_lib.sh"
start_rigctld

# run [NAME=value...] -- ARGS...: the program in the work folder at the
# fixed instant, UTF-8; output in $out, stderr in $err, exit status in $code.
run() {
  local -a envs=()
  while [[ $1 != -- ]]; do envs+=("$1"); shift; done
  shift
  (cd "$E2E_WORK" && env LANG=C.UTF-8 LC_ALL=C.UTF-8 "${envs[@]}" \
    FAKETIME_DONT_FAKE_MONOTONIC=1 ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" \
    "$E2E_FAKED_CLOCK" "2025-06-18 14:15:00 UTC" "$E2E_BIN" "$@" >"$E2E_DIR/out" 2>"$E2E_DIR/err" </dev/null)
  code=$?
  out=$(cat "$E2E_DIR/out")
  err=$(cat "$E2E_DIR/err")
}

# check_csv [MAX_KM] [LIGHT]: every line of the CSV in $E2E_DIR/out has the
# site its Remarks name (or none, for a code the list lacks), the distance and bearing from JO62qm's centre to
# the site's coordinates, and (when given) at most MAX_KM and LIGHT.
check_csv() {
  python3 - "$E2E_DIR/out" "${1:-}" "${2:-}" <<'PY'
import csv, math, sys
rows = list(csv.DictReader(open(sys.argv[1], newline='', encoding='utf-8')))
most = float(sys.argv[2]) if sys.argv[2] else None
light = sys.argv[3] or None
lat0, lon0 = 52 + 12/24 + 1/48, 12 + 16/12 + 1/24   # JO62qm
placed = 0
for r in rows:
    if r['site'] != r['remarks'].strip() and (r['site'] or r['site_name'] or r['km']):
        sys.exit(f"line {r['khz']} {r['station']}: site {r['site']!r}, remarks {r['remarks']!r}")
    if not r['km']:
        if most is not None or light:
            sys.exit(f"line {r['khz']} {r['station']}: no place, yet kept by a filter")
        continue
    placed += 1
    la, lo = math.radians(float(r['site_lat'])), math.radians(float(r['site_lon']))
    p0, l0 = math.radians(lat0), math.radians(lon0)
    h = math.sin((la - p0)/2)**2 + math.cos(p0)*math.cos(la)*math.sin((lo - l0)/2)**2
    km = 2 * 6371.0 * math.asin(math.sqrt(h))
    b = math.degrees(math.atan2(math.sin(lo - l0)*math.cos(la),
        math.cos(p0)*math.sin(la) - math.sin(p0)*math.cos(la)*math.cos(lo - l0))) % 360
    if abs(km - int(r['km'])) > 1.5:
        sys.exit(f"line {r['khz']} {r['station']}: {r['km']} km, expected {km:.0f}")
    if min(abs(b - int(r['bearing'])), 360 - abs(b - int(r['bearing']))) > 1.5:
        sys.exit(f"line {r['khz']} {r['station']}: bearing {r['bearing']}, expected {b:.0f}")
    if most is not None and int(r['km']) > most:
        sys.exit(f"line {r['khz']} {r['station']}: {r['km']} km, beyond {most}")
    if light and r['path'] != light:
        sys.exit(f"line {r['khz']} {r['station']}: path {r['path']}, not {light}")
print(len(rows), placed)
PY
}

# The English broadcasts to Europe on the air: a site for most, and the
# distances those sites' coordinates give.
run -- --sked "$sked" --now --lang E --target Eu --qth JO62qm --csv
e2e_assert_eq "$code" 0 "exit status of --sked --now --qth --csv"
counts=$(check_csv) || e2e_fail "--sked --now --qth --csv: $counts"
all=${counts% *} placed=${counts#* }
(( placed * 10 >= all * 7 )) || e2e_fail "only $placed of $all lines placed"
e2e_assert_eq "$(head -n 1 "$E2E_DIR/out")" $'khz,time,days,itu,station,language,target,remarks,p,start,stop,mark,site,site_name,site_lat,site_lon,km,bearing,path\r' "the CSV header"
# Lines the listener knows: Kashgar is some 4,900 km east, Pinneberg near Hamburg 270 km west-north-west.
run -- --sked "$sked" --now --lang E --target Eu --qth JO62qm --khz 13710
e2e_assert_eq "$out" "  13710  1400-1500  CHN  China Radio Int.  E  Eu  ka Kashi (Kashgar) (Xinj   4875 km   82°  day" "13710 kHz from Berlin"
run ORLX_QTH=52.52,13.40 -- --sked "$sked" --now --lang E --target Eu --khz 4583
e2e_assert_eq "$out" "  4583  0000-2400  D  DWD 1 Pinneberg RTTY  E  Eu  pi Pinneberg                272 km  300°  day" "ORLX_QTH in degrees"
e2e_pass "sites, distances and bearings of the lines on the air"

# --within and --path keep exactly the lines so, of all the lines now.
run -- --sked "$sked" --now --qth JO62qm --csv
everything=$(check_csv) || e2e_fail "--now --qth: $everything"
expected=$(python3 -c '
import csv, sys
rows = list(csv.DictReader(open(sys.argv[1], newline="", encoding="utf-8")))
print(sum(1 for r in rows if r["km"] and int(r["km"]) <= 2000), sum(1 for r in rows if r["path"] == "grey"))' "$E2E_DIR/out")
run -- --sked "$sked" --now --qth JO62qm --csv --within 2000
within=$(check_csv 2000) || e2e_fail "--within 2000: $within"
run -- --sked "$sked" --now --qth JO62qm --csv --path grey
grey=$(check_csv "" grey) || e2e_fail "--path grey: $grey"
e2e_assert_eq "${within% *} ${grey% *}" "$expected" "--within 2000 and --path grey lines"
[[ ${within% *} -gt 0 && ${grey% *} -gt 0 ]] || e2e_fail "--within or --path kept nothing: $within / $grey"
e2e_pass "--within 2000 keeps ${within% *} lines, --path grey ${grey% *}, of ${everything% *}"

# --tuned on a channel of several lines: nearest first, and how many.
cat >"$E2E_WORK/sked.csv" <<'CSV'
kHz:75;Time(UTC):93;Days:59;ITU:49;Station:201;Lng:49;Target:62;Remarks:135;P:35;Start:60;Stop:60;
9580;1400-1500;;CHN;Far;E;Eu;ka;1;;
9580;1400-1500;;D;Near;E;Eu;pi;1;;
9580;1400-1500;;XYZ;Nowhere;E;Eu;q;1;;
9580.5;1400-1500;;ALB;Between;E;Eu;s;1;;
9590;1400-1500;;D;Off the channel;E;Eu;pi;1;;
CSV
tune_rig 9580000
run -- --sked sked.csv --now --tuned "${RIG[@]}" --qth JO62qm
e2e_assert_eq "$code" 0 "exit status of --tuned with a place"
e2e_assert_eq "$(head -n 1 "$E2E_DIR/err")" "Receiver on 9580.0 kHz: 4 lines, nearest first" "the first line on stderr"
e2e_assert_eq "$(cut -c1-40 <<<"$out" | sed 's/ *$//')" "    9580  1400-1500  D    Near     E  Eu
  9580.5  1400-1500  ALB  Between  E  Eu
    9580  1400-1500  CHN  Far      E  Eu
    9580  1400-1500  XYZ  Nowhere  E  Eu" "--tuned: the nearest first, the unknown site last"
e2e_pass "--tuned lists the nearest first"

# A reception added from the receiver's frequency and the schedule's line
# keeps where it came from (Pinneberg, 53N40'23"-09E48'30", kept to the
# ten-thousandth of a degree), and ADIF gives it.
tune_rig 9590000
run -- --add-heard --tuned "${RIG[@]}" --sked sked.csv --qth JO62qm
e2e_assert_eq "$code" 0 "exit status of --add-heard --tuned --sked --qth"
e2e_assert_eq "$(head -c 16 "$E2E_WORK/ORLX.RCV")" "ORLX.RCV 02 0236" "the reception file's version"
run -- --heard --adif
e2e_assert_eq "$(grep -o '<LAT.*<EOR>' <<<"$out")" "<LAT:11>N053 40.386 <LON:11>E009 48.498 <DISTANCE:3>270 <MY_GRIDSQUARE:6>JO62qm <EOR>" "ADIF of the reception"
e2e_pass "--add-heard --tuned --sked with a place"

# --sites reads another list; a place that is none, or a filter without a
# place, is exit 2 with the reason.
printf '   D:   pi-Somewhere else 48N00-11E00\n' >"$E2E_WORK/sites.txt"
run -- --sked sked.csv --now --qth JO62qm --sites sites.txt --khz 9590
e2e_assert_eq "$out" "  9590  1400-1500  D  Off the channel  E  Eu  pi Somewhere else           530 km  199°  day" "--sites FILE"
run -- --sked sked.csv --now --qth Berlin
e2e_assert_eq "$code $err" "2 orlx: the listener's place (--qth or ORLX_QTH) \"Berlin\" is neither latitude,longitude in degrees (52.52,13.40) nor a locator of 4 or 6 characters (JO62qm)" "--qth Berlin"
run ORLX_QTH=95,10 -- --sked sked.csv --now
e2e_assert_eq "$code $err" "2 orlx: the listener's place (--qth or ORLX_QTH) \"95,10\" is out of range: latitude -90 .. 90, longitude -180 .. 180" "ORLX_QTH out of range"
run -- --sked sked.csv --now --within 100
e2e_assert_eq "$code $err" "2 orlx: --within needs the listener's place: --qth PLACE or ORLX_QTH" "--within without a place"
run -- --now --qth JO62qm
e2e_assert_eq "$code" 2 "--qth without --sked"
run -- --sked sked.csv --now --qth JO62qm --sites missing.txt
e2e_assert_eq "$code $err" "2 orlx: cannot read the site list missing.txt: File not found" "--sites of no file"
e2e_pass "--sites, and the mistakes"
e2e_exit
