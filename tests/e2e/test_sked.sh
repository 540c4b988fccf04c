#!/usr/bin/env bash
# orlx --sked on the shared schedule at fixed instants (faketime, the
# machine in other zones): --now, --at, --next and filters print exactly the
# broadcasts that a reading of the schedule's format written here (python3,
# from the format's description, not from the program) finds; the mark for
# a log made by --import; --csv read back; the lines' layout; ORLX_SKED;
# the exit codes.
set -u
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_need_command python3
e2e_need_faked_clock
export LC_ALL=C
sked=$(cd "$(dirname "$0")/../../.." && pwd)/shared/data/sked-a25.csv
[[ -r $sked ]] || e2e_skip "the shared schedule $sked is not there"

# sked [-i INSTANT] [-d DIR] [NAME=value...] -- args...: output in $out,
# errors in $err, exit status in $code; in the work folder (or DIR), UTF-8,
# the program on a clock that starts at INSTANT (UTC) when given.
sked() {
  local -a envs=() wrap=()
  if [[ $1 == -i ]]; then
    # shellcheck disable=SC2206
    wrap=(env FAKETIME_DONT_FAKE_MONOTONIC=1
      ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" "$E2E_FAKED_CLOCK" "$2:00 UTC")
    shift 2
  fi
  local dir=$E2E_WORK
  if [[ $1 == -d ]]; then
    dir=$2
    shift 2
  fi
  while [[ $1 != -- ]]; do envs+=("$1"); shift; done
  shift
  (cd "$dir" && env LANG=C.UTF-8 LC_ALL=C.UTF-8 "${envs[@]}" "${wrap[@]}" "$E2E_BIN" "$@" \
    >"$E2E_DIR/out" 2>"$E2E_DIR/err" </dev/null)
  code=$?
  out=$(cat "$E2E_DIR/out")
  err=$(cat "$E2E_DIR/err")
}

# expected INSTANT WHAT [FILTERS...]: the broadcasts of the schedule, one a
# line as "kHz|time|days|ITU|station", by the format's rules. WHAT is now,
# at, next:MIN or all; FILTERS are lang=E target=Eu khz=LOW-HIGH, and
# imported=E/Eu (or E/ for every target), which adds to each line "|*"
# where a log the import made of the broadcasts in that language to that
# target holds its entry (day code covering the day its run started on,
# start, "ITU - Station": the frequencies past an entry's 30 characters go
# into further entries of that day, start and station, so they count
# alike), else "|".
expected() {
  python3 - "$sked" "$@" <<'PY'
import datetime, sys
path, instant, what, *filters = sys.argv[1:]
names = ["Mo", "Tu", "We", "Th", "Fr", "Sa", "Su"]

def weekdays(days):
    """The weekdays (0 Monday) the Days column names; None: no fixed weekday."""
    if days == "":
        return set(range(7))
    if all(c in "1234567" for c in days):
        return {int(c) - 1 for c in days}
    out, i = set(), 0
    while i < len(days):
        first = days[i:i + 2]
        if first not in names:
            return None
        i += 2
        last = first
        if days[i:i + 1] == "-":
            last = days[i + 1:i + 3]
            if last not in names:
                return None
            i += 3
        d = names.index(first)
        while True:
            out.add(d)
            if d == names.index(last):
                break
            d = (d + 1) % 7
        if days[i:i + 1] == ",":
            i += 1
            if i == len(days):
                return None
    return out

def season_day(text):
    """ddmm as (month, day); None for no limit; False for no date."""
    if "[" in text:
        text = text[:text.index("[")]
    if text == "":
        return None
    if len(text) != 4 or not text.isdigit():
        return False
    try:
        datetime.date(2024, int(text[2:]), int(text[:2]))
    except ValueError:
        return False
    return (int(text[2:]), int(text[:2]))

def in_season(start, stop, date):
    d = (date.month, date.day)
    after = start is None or d >= start
    before = stop is None or d <= stop
    if start and stop and start > stop:
        return after or before
    return after and before

def day_codes(week):
    """The entries' day codes an import makes of a week, as names."""
    if week == set(range(7)):
        return ["Daily"]
    codes, rest = [], set(week)
    if set(range(5)) <= rest:
        codes.append("Weekdays")
        rest -= set(range(5))
    if {5, 6} <= rest:
        codes.append("Weekends")
        rest -= {5, 6}
    return codes + [names[d] for d in sorted(rest)]

def covering(week, d):
    for code in day_codes(week):
        if code == "Daily" or (code == "Weekdays" and d < 5) or (code == "Weekends" and d >= 5) \
                or code == names[d]:
            return code

imported = None
for flt in filters:
    if flt.startswith("imported="):
        imported = tuple(x.lower() for x in flt[9:].split("/"))
filters = [flt for flt in filters if not flt.startswith("imported=")]
keys = set()

now = datetime.datetime.strptime(instant, "%Y-%m-%d %H:%M")
minute = now.hour * 60 + now.minute
today = now.date()
rows = []
with open(path, encoding="latin-1", newline="") as f:
    lines = f.read().replace("\r\n", "\n").split("\n")
for number, line in enumerate(lines[1:]):
    f = [x.strip(" \t") for x in line.split(";")]
    if line.strip() == "" or len(f) < 7:
        continue
    f += [""] * (11 - len(f))
    khz, time, days, itu, station, lng, target = f[:7]
    start_day, stop_day = season_day(f[9]), season_day(f[10])
    if start_day is False or stop_day is False:
        continue  # a date that is none: skipped
    s, e = time.split("-")
    s, e = int(s[:2]) * 60 + int(s[2:]), int(e[:2]) * 60 + int(e[2:])
    week = weekdays(days)
    langs = [x.strip().lower() for x in lng.split(",")]
    entry_station = ((itu + " - " + station) if itu else station)[:30]
    if imported and imported[0] in langs and imported[1] in ("", target.lower()) and week is not None:
        keys.update((code, s, entry_station) for code in day_codes(week))
    ok = True
    for flt in filters:
        key, value = flt.split("=")
        if key == "lang":
            ok &= value.lower() in langs
        elif key == "target":
            ok &= target.lower() == value.lower()
        elif key == "khz":
            low, high = map(float, value.split("-"))
            ok &= low <= float(khz) <= high
    if not ok:
        continue
    runs = lambda date: week is not None and date.weekday() in week and in_season(start_day, stop_day, date)
    ahead, started = 0, today
    if what in ("now", "at"):
        yesterday = today - datetime.timedelta(days=1)
        if e > s:
            on = s <= minute < e and runs(today)
        elif minute >= s and runs(today):  # past midnight: this evening
            on = True
        else:  # or the morning after the day before
            on, started = minute < e and runs(yesterday), yesterday
        if not on:
            continue
    elif what.startswith("next:"):
        window = int(what[5:])
        if s >= minute and s - minute < window and runs(today):
            ahead = s - minute
        elif 1440 - minute + s < window and runs(today + datetime.timedelta(days=1)):
            ahead, started = 1440 - minute + s, today + datetime.timedelta(days=1)
        else:
            continue
    rows.append(((ahead, float(khz), s, number), [khz, time, days, itu, station],
                 (started.weekday(), s, entry_station, week)))
for _, fields, (d, s, entry_station, week) in sorted(rows, key=lambda r: r[0]):
    if imported:
        marked = week is not None and (covering(week, d), s, entry_station) in keys
        fields.append("*" if marked else "")
    print("|".join(fields))
PY
}

# got: the rows of the program's --csv output as expected prints them, the
# mark after a '|' when asked.
got() {
  python3 - "$E2E_DIR/out" "${1:-}" <<'PY'
import csv, sys
raw = open(sys.argv[1], "rb").read()
assert raw.count(b"\r\n") == raw.count(b"\n"), "CR LF line ends"
rows = list(csv.reader(raw.decode("utf-8").splitlines(keepends=True), strict=True))
assert rows[0] == ["khz", "time", "days", "itu", "station", "language", "target", "remarks", "p",
                   "start", "stop", "mark"], rows[0]
for r in rows[1:]:
    assert len(r) == 12, r
    print("|".join(r[:5] + ([r[11]] if sys.argv[2] else [])))
PY
}

# check LABEL INSTANT WHAT FILTERS -- ARGS...: the program's --csv rows at
# the instant are the expected ones, with the machine in TZ Asia/Tokyo.
check() {
  local label=$1 instant=$2 what=$3
  shift 3
  local -a filters=()
  while [[ $1 != -- ]]; do filters+=("$1"); shift; done
  shift
  local want
  want=$(expected "$instant" "$what" "${filters[@]}") || e2e_fail "the expected list of $label"
  [[ -n $want ]] || e2e_fail "$label: the case finds nothing, so shows nothing"
  sked -i "$instant" TZ=Asia/Tokyo -- --sked "$sked" --csv "$@"
  e2e_assert_eq "$code" 0 "exit status of $label (stderr: $err)"
  e2e_assert_eq "$(got)" "$want" "$label"
  e2e_pass "$label: $(wc -l <<<"$want") broadcasts, as the schedule's rules give"
}

# Wednesday 18 June 2025, 14:15 UTC; Thursday 1 May 2025, 00:10 UTC, past
# the midnight that ends the season of the broadcasts that stop on 30 April.
check "--now, Wednesday 14:15" "2025-06-18 14:15" now -- --now
check "--now --lang E --target Eu" "2025-06-18 14:15" now lang=E target=Eu -- --now --lang E --target Eu
check "--now past midnight, 1 May 00:10" "2025-05-01 00:10" now -- --now
check "--at 0010 --day thu" "2025-06-19 00:10" at khz=5900-6200 -- --at 0010 --day thu --khz 5900-6200
check "--at 2345 (today)" "2025-12-31 23:45" at -- --at 2345
check "--next 30 over midnight" "2025-06-18 23:50" next:30 -- --next 30
check "--next 1440 --lang E --khz 9400-9800" "2025-06-18 14:15" next:1440 lang=E khz=9400-9800 \
  -- --next 1440 --lang E --khz 9400-9800
check "--list" "2025-06-18 14:15" all -- --list
# --day names the next such day: from Monday 16 June, Thursday is the 19th.
want=$(expected "2025-06-19 00:10" at khz=5900-6200)
sked -i "2025-06-16 12:00" -- --sked "$sked" --csv --at 0010 --day thursday --khz 5900-6200
e2e_assert_eq "$(got)" "$want" "--at 0010 --day thursday asked on a Monday"
e2e_pass "--day is the next such day"
[[ $err == *"2 malformed lines skipped"* ]] || e2e_fail "the malformed lines are not counted: $err"
e2e_pass "the shared schedule's two lines with no date for a Stop are counted on stderr"
# -s keeps the warnings off; the answer, errors and the exit status stay.
sked -- --sked "$sked" --khz 9580
direct=$out
for words in "-s|0" "--no-messages --khz 1|1"; do
  read -ra args <<<"${words%|*}"
  sked -- --sked "$sked" --khz 9580 "${args[@]}"
  e2e_assert_eq "$code" "${words#*|}" "exit status with ${words%|*}"
  e2e_assert_eq "$err" "" "standard error with ${words%|*}"
done
sked -- --sked "$sked" --khz 9580 -s
e2e_assert_eq "$out" "$direct" "the answer with -s"
sked -- --sked "$E2E_DIR/missing.csv" -s
e2e_assert_eq "$code:$err" "2:orlx: cannot read $E2E_DIR/missing.csv: File not found" "an error with -s"
e2e_pass "-s keeps the malformed lines' warnings off, and only those"

# The mark: a log the import made of the English broadcasts to Europe
# holds exactly those; in the folder, or in the one -C names.
(cd "$E2E_WORK" && "$E2E_BIN" --import "$sked" --lang E --target Eu >/dev/null) || e2e_fail "the import"
for instant in "2025-06-18 14:15" "2025-06-19 00:10"; do
  sked -i "$instant" -- --sked "$sked" --now --csv
  want=$(expected "$instant" now imported=E/Eu)
  e2e_assert_eq "$(got mark)" "$want" "the marks of a log made by --import at $instant"
  grep -q '|\*$' <<<"$want" || e2e_fail "no broadcast is marked at $instant"
  grep -q '|$' <<<"$want" || e2e_fail "every broadcast is marked at $instant"
done
mkdir "$E2E_DIR/elsewhere"
sked -i "$instant" -d "$E2E_DIR/elsewhere" -- -C "$E2E_WORK" --sked "$sked" --now --csv
e2e_assert_eq "$(got mark)" "$want" "the marks with -C"
e2e_pass "the mark is on the broadcasts the imported log holds, with -C too"
# Every English broadcast, many in further entries of a day, start and
# station for the frequencies past the first entry's 30 characters.
rm "$E2E_WORK/ORLX.LOG"
(cd "$E2E_WORK" && "$E2E_BIN" --import "$sked" --lang E >/dev/null) || e2e_fail "the import --lang E"
for instant in "2025-06-18 14:15" "2025-06-21 20:00"; do
  sked -i "$instant" -- --sked "$sked" --now --csv
  e2e_assert_eq "$(got mark)" "$(expected "$instant" now imported=E/)" \
    "the marks of a log made by --import --lang E at $instant"
done
e2e_pass "the marks of a log with further entries"
rm "$E2E_WORK/ORLX.LOG"
sked -i "2025-06-18 14:15" -- --sked "$sked" --now --csv
grep -q '|\*$' <<<"$(got mark)" && e2e_fail "a mark without a log"
e2e_assert_eq "$code" 0 "exit status without a log"
e2e_pass "no log: no marks, and no error"

# The lines: aligned, the kHz to the right, in the terminal's set.
printf '%s\r\n' 'kHz:75;Time(UTC):93;Days:59;ITU:49;Station:201;Lng:49;Target:62;Remarks:135;P:35;Start:60;Stop:60;' \
  '9580;1400-1500;Mo-Fr;CHN;China Radio Int.;E;SAs;;1;;' \
  '16.3;0000-2400;;IND;VTX1 Indian Navy;;SAs;v;1;;' \
  $'11945;2330-0030;We-Mo;B;R\xe1dio Nacional "Amaz\xf4nia";P,E;SAm;"x", y;1;0103;3110[0924]' \
  '9580;1430-1500;irr;CHN;China Radio Int.;E;SAs;;1;;' \
  '6000;14-1500;;X;Bad;E;Eu;;1;;' \
  '' >"$E2E_DIR/small.csv"
sked -- --sked "$E2E_DIR/small.csv"
e2e_assert_eq "$code" 0 "exit status of the small schedule"
e2e_assert_eq "$out" "   16.3  0000-2400         IND  VTX1 Indian Navy                SAs
   9580  1400-1500  Mo-Fr  CHN  China Radio Int.           E    SAs
   9580  1430-1500  irr    CHN  China Radio Int.           E    SAs
  11945  2330-0030  We-Mo  B    Rádio Nacional \"Amazônia\"  P,E  SAm" "the lines of the small schedule"
e2e_assert_eq "$err" "orlx: $E2E_DIR/small.csv line 6: the time \"14-1500\" is not hhmm-hhmm; skipped
orlx: $E2E_DIR/small.csv: 1 malformed line skipped" "the malformed line"
sked -- --sked "$E2E_DIR/small.csv" --csv --find amazonia
python3 - "$E2E_DIR/out" <<'PY' || e2e_fail "the CSV does not read back: $(od -c "$E2E_DIR/out" | head)"
import csv, sys
raw = open(sys.argv[1], "rb").read()
rows = list(csv.reader(raw.decode("utf-8").splitlines(keepends=True), strict=True))
assert rows[1:] == [["11945", "2330-0030", "We-Mo", "B", 'Rádio Nacional "Amazônia"', "P,E", "SAm",
                     '"x", y', "1", "0103", "3110[0924]", ""]], rows
PY
e2e_pass "the lines' layout, and --csv with every column read back"

# The mark is by the day code covering the day the run started on: a log
# with only the Weekends entry of the We-Mo broadcast (code page 437: á
# 0xA0, ô 0x93).
e2e_record 9 2330 $'B - R\xa0dio Nacional "Amaz\x93nia"' 11945 >"$E2E_WORK/ORLX.LOG"
while IFS='|' read -r words mark; do
  read -ra args <<<"$words"
  sked -i "2025-06-18 12:00" -- --sked "$E2E_DIR/small.csv" --khz 11945 --csv "${args[@]}"
  e2e_assert_eq "$code" 0 "exit status of $words"
  e2e_assert_eq "$(got mark)" "11945|2330-0030|We-Mo|B|Rádio Nacional \"Amazônia\"|$mark" "the mark of $words"
done <<'CASES'
--at 2345 --day sat|*
--at 0010 --day sun|*
--at 0010 --day mon|*
--at 2345 --day mon|
--at 0010 --day tue|
--at 2345 --day wed|
--list|
CASES
rm "$E2E_WORK/ORLX.LOG"
e2e_pass "the mark is by the day code that covers the run's day"

if e2e_latin1_locale "the ISO-8859-1 lines"; then
  sked LOCPATH="$E2E_LOCALES" LANG=en_US.ISO-8859-1 LC_ALL=en_US.ISO-8859-1 -- --sked "$E2E_DIR/small.csv" --khz 11945
  e2e_assert_eq "$(od -An -c "$E2E_DIR/out" | tr -s ' \n' ' ')" \
    "$(printf '  11945  2330-0030  We-Mo  B  R\xe1dio Nacional "Amaz\xf4nia"  P,E  SAm\n' | od -An -c | tr -s ' \n' ' ')" \
    "the line in ISO-8859-1"
  e2e_pass "the lines in an ISO-8859-1 locale"
fi

# ORLX_SKED names the file of a --sked without one.
sked -- --sked "$sked" --khz 9580
direct=$out
sked ORLX_SKED="$sked" -- --sked --khz 9580
e2e_assert_eq "$code" 0 "exit status with ORLX_SKED"
e2e_assert_eq "$out" "$direct" "--sked with ORLX_SKED"
e2e_pass "ORLX_SKED"

# Exit status as grep's, and the reason.
sked -- --sked "$sked" --khz 1
e2e_assert_eq "$code" 1 "exit status when nothing is found"
echo "root:x:0:0:root:/root:/bin/bash" >"$E2E_DIR/passwd"
: >"$E2E_DIR/empty"
while IFS='|' read -r file reason; do
  sked -- --sked "$file" --list
  e2e_assert_eq "$code" 2 "exit status for $file"
  e2e_assert_eq "$err" "orlx: $reason" "what is said of $file"
  e2e_assert_eq "$out" "" "the output for $file"
done <<CASES
$E2E_DIR/missing.csv|cannot read $E2E_DIR/missing.csv: File not found
$E2E_DIR/passwd|$E2E_DIR/passwd is not a schedule: its first line does not name the columns kHz;Time(UTC);Days;ITU;Station;Lng;Target
$E2E_DIR/empty|$E2E_DIR/empty is not a schedule: it is empty
CASES
sked -- --sked
e2e_assert_eq "$code" 2 "exit status of --sked without FILE or ORLX_SKED"
e2e_assert_eq "$err" "orlx: --sked needs the schedule's file, or ORLX_SKED naming it" "--sked alone"
sked -- --sked "$sked" --next 0
e2e_assert_eq "$code" 2 "exit status of --next 0"
e2e_pass "exit status 1 for nothing found, 2 with the reason"
e2e_assert_eq "$(ls -A "$E2E_WORK")" "" "files left in the folder"

