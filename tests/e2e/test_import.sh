#!/usr/bin/env bash
# orlx --import on the shared broadcast schedule, filtered to English: a
# dry run writes nothing; the import fills the log, skipping the lines
# --sked skips and keeping every frequency, and ORLX then counts it on its
# status line, lists it in F3 and shows it in Track Mode; a second import
# adds nothing, and a log an older import cut gets the rest; an import
# while ORLX runs in the folder is refused, and one that cannot write
# leaves the log as it was; -s keeps the malformed lines' warnings off.
set -u
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_need_command iconv python3
e2e_need_faked_clock
export LC_ALL=C
tool=$(dirname "$E2E_BIN")/orlx_log_tool
data=${ORLX_TEST_DATA:-$(dirname "$0")/../../../shared/data}
sked=$(cd "$data" 2>/dev/null && pwd)/sked-a25.csv
[[ -r $sked ]] || e2e_skip "no shared schedule at $sked"
log=$E2E_WORK/ORLX.LOG

import() {  # args...: exit code in $code, output in $E2E_DIR/out and err
  (cd "$E2E_WORK" && "$E2E_BIN" --import "$sked" "$@" >"$E2E_DIR/out" 2>"$E2E_DIR/err" </dev/null)
  code=$?
}
count() {  # the number on the report's line with this label
  sed -n "s/^  $1  *\([0-9]*\)$/\1/p" "$E2E_DIR/out"
}

import --lang E --dry-run
e2e_assert_eq "$code" 0 "exit code of the dry run"
[[ ! -e $log ]] || e2e_fail "the dry run wrote ORLX.LOG"
grep -qF "The first 10 of the entries to add:" "$E2E_DIR/out" || e2e_fail "no entries shown: $(cat "$E2E_DIR/out")"
planned=$(count "entries to add")
e2e_pass "a dry run tells $planned entries and writes nothing"

import --lang E
e2e_assert_eq "$code" 0 "exit code of the import"
cat "$E2E_DIR/out"
added=$(count "entries added")
e2e_assert_eq "$added" "$planned" "entries added"
e2e_assert_eq "$(count "lines read")" 9750 "lines read"
(($(stat -c %s "$log") == added * 66)) || e2e_fail "ORLX.LOG is not $added records"
e2e_assert_eq "$(ls -A "$E2E_WORK")" "ORLX.LOG" "files in the folder"
cp "$log" "$E2E_DIR/imported.log"
e2e_pass "the import added $added entries"

# The import skips the lines --sked skips, for the same reasons.
skipped=$(grep -v ' malformed lines\? skipped$' "$E2E_DIR/err")
e2e_assert_eq "$(count "malformed, skipped")" 2 "malformed lines"
(cd "$E2E_WORK" && "$E2E_BIN" --sked "$sked" --khz 1 >/dev/null 2>"$E2E_DIR/sked.err")
e2e_assert_eq "$skipped" "$(grep -v ' malformed lines\? skipped$' "$E2E_DIR/sked.err")" \
  "the lines the import and --sked skip"
e2e_pass "the import and --sked skip the same two lines"

# Every frequency of the English broadcasts is in the log, by a reading of
# the schedule's format written here: the entries of one day, time and
# station list their kHz in ascending order, each once, every entry as
# full as its 30 characters allow.
python3 - "$sked" "$log" <<'PY' || e2e_fail "the log does not hold every frequency"
import collections, datetime, re, sys, unicodedata
names = ["Mo", "Tu", "We", "Th", "Fr", "Sa", "Su"]

def weekdays(days):
    if days == "":
        return set(range(7))
    if all(c in "1234567" for c in days):
        return {int(c) - 1 for c in days}
    out, i = set(), 0
    while i < len(days):
        if days[i:i + 2] not in names:
            return None
        first = last = names.index(days[i:i + 2])
        i += 2
        if days[i:i + 1] == "-":
            if days[i + 1:i + 3] not in names:
                return None
            last = names.index(days[i + 1:i + 3])
            i += 3
        d = first
        while True:
            out.add(d)
            if d == last:
                break
            d = (d + 1) % 7
        if days[i:i + 1] == ",":
            i += 1
            if i == len(days):
                return None
    return out

def day_codes(week):  # the log's: 1 Sunday, 2 Monday ... 7 Saturday, 8 Weekdays, 9 Weekends, 10 Daily
    if week == set(range(7)):
        return [10]
    codes, rest = [], set(week)
    if set(range(5)) <= rest:
        codes.append(8)
        rest -= set(range(5))
    if {5, 6} <= rest:
        codes.append(9)
        rest -= {5, 6}
    return codes + [1 if d == 6 else d + 2 for d in sorted(rest)]

def is_date(text):
    text = text[:text.index("[")] if "[" in text else text
    if text == "":
        return True
    try:
        return len(text) == 4 and text.isdigit() and bool(datetime.date(2024, int(text[2:]), int(text[:2])))
    except ValueError:
        return False

def code_page(text):
    """The station in code page 437: a letter it lacks as the letter without its accent."""
    out = b""
    for ch in text:
        try:
            out += ch.encode("cp437")
        except UnicodeEncodeError:
            bare = {"\u00f8": "o", "\u00d8": "O"}.get(ch) or unicodedata.normalize("NFKD", ch)[0]
            out += bare.encode("cp437")
    return out[:30]

def is_time(t, end):
    return len(t) == 4 and t.isdigit() and int(t[2:]) <= 59 and (int(t[:2]) <= 23 or (end and t == "2400"))

wanted = collections.defaultdict(dict)  # (code, start, station) -> {kHz value: text}
lines = open(sys.argv[1], encoding="latin-1", newline="").read().replace("\r\n", "\n").split("\n")
for line in lines[1:]:
    f = [x.strip(" \t") for x in line.split(";")]
    if len(f) < 7:
        continue
    f += [""] * (11 - len(f))
    khz, time = f[0], f[1]
    if not re.fullmatch(r"[0-9]+(\.[0-9]+)?", khz) or len(khz) > 30 or not f[4]:
        continue
    if len(time) != 9 or time[4] != "-" or not is_time(time[:4], False) or not is_time(time[5:], True):
        continue
    if not is_date(f[9]) or not is_date(f[10]) or "e" not in [x.strip().lower() for x in f[5].split(",")]:
        continue
    week = weekdays(f[2])
    station = code_page((f[3] + " - " + f[4]) if f[3] else f[4])
    if week is None:
        continue
    for code in day_codes(week):
        wanted[(code, time[:4], station)].setdefault(float(khz), khz)

got = collections.defaultdict(list)  # the same key -> the entries' frequency fields, in the log's order
data = open(sys.argv[2], "rb").read()
for at in range(0, len(data), 66):
    r = data[at:at + 66]
    got[(int.from_bytes(r[:2], "little"), r[2:6].decode(), r[6:36].rstrip(b" "))].append(
        r[36:66].decode("ascii").rstrip())
assert set(got) == set(wanted), f"other entries: {sorted(set(got) ^ set(wanted))[:3]}"
further = 0
for key, fields in got.items():
    texts = [wanted[key][v] for v in sorted(wanted[key])]
    assert " ".join(fields).split(" ") == texts, f"{key}: {fields}, not {texts}"
    for field, after in zip(fields, fields[1:]):
        assert len(field) + 1 + len(after.split(" ")[0]) > 30, f"{key}: {field!r} not full"
    further += len(fields) - 1
print(f"{len(got)} days, times and stations, {further} further entries")
PY
e2e_assert_eq "$(count "further entries (kHz past 30)")" \
  "$(($(count "entries made") - $(count "entries by day") + $(count "merged (same station, time, day)")))" \
  "further entries in the report"
e2e_pass "the log holds every frequency, in entries as full as they go"

e2e_start -e TZ=EST5 -- EST
e2e_wait_menu
e2e_assert_shows "Records : $added " 4

# While ORLX runs here, an import is refused and touches nothing.
import --lang F
e2e_assert_eq "$code" 1 "exit code of an import while ORLX runs"
grep -qF "ORLX is already running in this directory" "$E2E_DIR/err" ||
  e2e_fail "the refusal says \"$(cat "$E2E_DIR/err")\""
cmp -s "$log" "$E2E_DIR/imported.log" || e2e_fail "a refused import changed ORLX.LOG"
e2e_pass "an import while ORLX runs is refused"

# F3 lists the imported entries, ending with the last one. The log tool
# writes the code page; the screen shows UTF-8.
"$tool" text "$log" | iconv -f CP437 -t UTF-8 | tr -d '\r' | sed 's/ *$//' >"$E2E_DIR/entries.txt"
e2e_keys F3
e2e_wait_for "Left/Right=500 recs"
e2e_wait_for "$(tail -n 1 "$E2E_DIR/entries.txt")"
e2e_assert_shows "$(tail -n 2 "$E2E_DIR/entries.txt" | head -n 1)"
e2e_keys Escape
e2e_wait_menu
e2e_quit
e2e_assert_eq "$E2E_EXIT" 0 "exit code after F8"
e2e_pass "F3 lists the imported entries"

# Track Mode shows the imported entries of the current UTC slot and day, on
# a clock set to a fixed instant: a quarter to two, when the last entry on
# the air has an accented station, and five past ten in the evening.
on_air() {  # the entries of the slot $1 (hhm) on UTC weekday $2 (Monday ...)
  local weekdays=""
  case $2 in Saturday | Sunday) weekdays=Weekends ;; *) weekdays=Weekdays ;; esac
  awk -v s="$1" -v d="$2" -v w="$weekdays" \
    '{ day = substr($0, 1, 9); sub(/ +$/, "", day) }
     substr($0, 11, 3) == s && (day == d || day == w || day == "Daily")' "$E2E_DIR/entries.txt"
}
# instant | its slot (hhm) | its UTC weekday
while IFS='|' read -r instant slot weekday; do
  expected=$(on_air "$slot" "$weekday" | tail -n 1)
  [[ -n $expected ]] || e2e_fail "no imported entry on the air at $instant UTC"
  e2e_start -e TZ=EST5 -w "$(e2e_clock_at "$instant")" -- EST
  e2e_wait_menu
  e2e_keys F5
  e2e_wait_for "$expected"
  e2e_keys Escape
  e2e_wait_menu
  e2e_quit
  e2e_assert_eq "$E2E_EXIT" 0 "exit code after F8"
  e2e_pass "Track Mode at $instant UTC shows the imported entries on the air: $expected"
done <<'INSTANTS'
2026-12-16 01:55|015|Wednesday
2026-12-16 22:05|220|Wednesday
INSTANTS
cmp -s "$log" "$E2E_DIR/imported.log" || e2e_fail "the run changed ORLX.LOG"

# The same import again adds nothing.
import --lang E
e2e_assert_eq "$code" 0 "exit code of the second import"
e2e_assert_eq "$(count "entries added")" 0 "entries added by the second import"
e2e_assert_eq "$(count "already in the log")" "$added" "entries already in the log"
cmp -s "$log" "$E2E_DIR/imported.log" || e2e_fail "the second import changed ORLX.LOG"
e2e_pass "a second import adds nothing"

# A log that an older import made, each broadcast's frequencies cut at its
# first entry, gets the further entries, and nothing more.
python3 - "$E2E_DIR/imported.log" "$log" <<'PY'
import sys
data, seen, first = open(sys.argv[1], "rb").read(), set(), b""
for at in range(0, len(data), 66):
    if data[at:at + 36] not in seen:  # day, time and station
        seen.add(data[at:at + 36])
        first += data[at:at + 66]
open(sys.argv[2], "wb").write(first)
PY
import --lang E
e2e_assert_eq "$(count "entries added")" "$(count "further entries (kHz past 30)")" \
  "entries added to a log of the first entries alone"
"$tool" same "$log" "$E2E_DIR/imported.log" || e2e_fail "the log is not what one import makes"
import --lang E
e2e_assert_eq "$(count "entries added")" 0 "entries added by the import after"
e2e_pass "a log of an older import gets the frequencies it lacked, once"
cp "$E2E_DIR/imported.log" "$log"

# A log that cannot be written stays as it was.
chmod a-w "$log"
import --lang F
chmod u+w "$log"
e2e_assert_eq "$code" 1 "exit code of an import into a read-only log"
grep -qF "cannot write ORLX.LOG: Permission denied" "$E2E_DIR/err" ||
  e2e_fail "the failure says \"$(cat "$E2E_DIR/err")\""
cmp -s "$log" "$E2E_DIR/imported.log" || e2e_fail "a failed import changed ORLX.LOG"
e2e_assert_eq "$(ls -A "$E2E_WORK")" "ORLX.LOG" "files in the folder after a failed import"
e2e_pass "a failed import leaves the log whole"

# A malformed line is reported with its number and skipped.
printf '%s\r\n' "kHz:75;Time(UTC):93;Days:59;ITU:49;Station:201;Lng:49;Target:62" \
  "6000;0100-0200;;CUB;R.Havana Cuba;S;CAm" "6070;1:00-2:00;;CAN;CFRX Toronto;E;NAm" \
  >"$E2E_DIR/small.csv"
(cd "$E2E_WORK" && "$E2E_BIN" --import "$E2E_DIR/small.csv" >"$E2E_DIR/out" 2>"$E2E_DIR/err")
e2e_assert_eq "$?" 0 "exit code with a malformed line"
grep -qF "small.csv line 3: the time \"1:00-2:00\" is not hhmm-hhmm; skipped" "$E2E_DIR/err" ||
  e2e_fail "the malformed line is reported as \"$(cat "$E2E_DIR/err")\""
e2e_assert_eq "$(count "entries added")" 1 "entries added from the small schedule"
e2e_pass "a malformed line is reported and skipped"
rm "$log"
(cd "$E2E_WORK" && "$E2E_BIN" --import "$E2E_DIR/small.csv" -s >"$E2E_DIR/out" 2>"$E2E_DIR/err")
e2e_assert_eq "$?" 0 "exit code with -s"
e2e_assert_eq "$(cat "$E2E_DIR/err")" "" "standard error with -s"
e2e_assert_eq "$(count "malformed, skipped")" 1 "malformed lines counted with -s"
e2e_pass "-s keeps the malformed line's warning off; the report counts it"
