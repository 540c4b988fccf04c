#!/usr/bin/env bash
# How much the program costs while it waits. Runs build/orlx in a private
# tmux server on a 5000-entry log made from the shared broadcast schedule,
# brings it to each of its waits in turn, leaves it there and prints the
# processor share and the wake-ups per second of that time, read from the
# process's own accounting in /proc, beside those of an idle less in the
# same run over the same time.
#
#   tools/idle_waits.sh [BUILD_DIR] [SECONDS]    (build, 10 by default)
#
# Processor time is the scheduler's nanosecond count (/proc/PID/schedstat),
# wake-ups the context switches (/proc/PID/status). The 2-second waits (the
# title at start-up and at the end) and the 5-second wait (the message
# without expanded memory) are measured over the time they last. Some waits
# are measured again with a mouse button held down (a press whose release
# never comes, as when a window loses focus mid-drag).
#
# orlx --wait, asleep until a start days ahead, is measured the same way
# (and its figures taken to 10 minutes), with its private memory beside
# the main menu's (Private_Clean + Private_Dirty of /proc/PID/smaps_rollup).
#
# Then the time from start to the main menu and from F8 to the shell's
# prompt, each with a key that cuts the title's wait short, as the pane
# shows them (read every few milliseconds): the median of 5 runs.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:-$here/build}" && pwd)"
secs="${2:-10}"
orlx="$build/orlx"
logtool="$build/orlx_log_tool"
for tool in tmux less; do
  command -v "$tool" >/dev/null || { echo "idle_waits: $tool is not installed" >&2; exit 1; }
done
[ -x "$orlx" ] || { echo "idle_waits: no program at $orlx (build it first)" >&2; exit 1; }
[ -x "$logtool" ] || { echo "idle_waits: no log tool at $logtool (build the tests)" >&2; exit 1; }

work="$(mktemp -d "${TMPDIR:-/tmp}/orlx-idle.XXXXXX")"
socket="orlx-idle-$$"
t() { tmux -L "$socket" -f /dev/null "$@"; }
cleanup() {
  t kill-server >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
"$logtool" make 5000 "$work/ORLX.LOG"
seq 1 200 >"$work/less.txt"

now_ns() { date +%s%N; }
cpu_ns() { cut -d' ' -f1 "/proc/$1/schedstat"; }
switches() { awk '/^(non)?voluntary_ctxt_switches/ { n += $2 } END { print n }' "/proc/$1/status"; }
shows() { t capture-pane -p -t "$1" | grep -qF -- "$2"; }
wait_for() {  # session text [pause between looks, seconds] [looks at most]
  local tries=0 pause=${3:-0.025} most=${4:-400}
  until shows "$1" "$2"; do
    tries=$((tries + 1))
    [ $tries -lt "$most" ] || { echo "idle_waits: \"$2\" did not show" >&2; exit 1; }
    sleep "$pause"
  done
}
wait_gone() {  # session text
  local tries=0
  while shows "$1" "$2"; do
    tries=$((tries + 1))
    [ $tries -lt 400 ] || { echo "idle_waits: \"$2\" did not go" >&2; exit 1; }
    sleep 0.025
  done
}
pane_pid() { t list-panes -t "$1" -F '#{pane_pid}'; }
private_kb() { awk '/^Private_(Clean|Dirty):/ { n += $2 } END { print n }' "/proc/$1/smaps_rollup"; }

# Samples both processes, lets the wait run for $1 seconds, samples again.
declare -A before
sample() {
  before[t]=$(now_ns)
  local p
  for p in "$@"; do
    before[c$p]=$(cpu_ns "$p")
    before[s$p]=$(switches "$p")
  done
}
figures() {  # pid: processor share and time, wake-ups a second and in all, since the sample
  local now cpu sw c0="${before[c$1]}" s0="${before[s$1]}" t0="${before[t]}"
  now=$(now_ns)
  cpu=$(cpu_ns "$1")
  sw=$(switches "$1")
  awk -v c="$((cpu - c0))" -v e="$((now - t0))" -v s="$((sw - s0))" \
    'BEGIN { printf "%7.4f %% %6d us %7.2f/s %4d", 100 * c / e, c / 1000, s * 1e9 / e, s }'
}
measure() {  # label seconds
  sample "$orlx_pid" "$less_pid"
  sleep "$2"
  printf '%-28s %s    %s\n' "$1" "$(figures "$orlx_pid")" "$(figures "$less_pid")"
}

# What one key costs in terminal output: bytes and write calls, from
# /proc/PID/io, averaged over a few presses.
io() { awk -v k="$2" '$1 == k ":" { print $2 }' "/proc/$1/io"; }
keycost() {  # label presses key...
  local label=$1 n=$2
  shift 2
  local bytes writes
  bytes=$(io "$orlx_pid" wchar)
  writes=$(io "$orlx_pid" syscw)
  for _ in $(seq "$n"); do
    t send-keys -t orlx "$@"
    sleep 0.2
  done
  bytes=$(($(io "$orlx_pid" wchar) - bytes))
  writes=$(($(io "$orlx_pid" syscw) - writes))
  keys+=("$(awk -v l="$label" -v b="$bytes" -v w="$writes" -v n="$n" \
    'BEGIN { printf "%-28s %8.1f bytes %6.2f write calls", l, b / n, w / n }')")
}
keys=()

# The programs run with an exec so that the pane's process is the program.
start() {  # session command...
  local s=$1
  shift
  t new-session -d -s "$s" -x 80 -y 25 -c "$work" \
    "exec env TERM=xterm-256color LANG=C.UTF-8 $*"
}
start less "less $work/less.txt"
wait_for less "1"
less_pid=$(pane_pid less)

printf '%-28s %-36s    %s\n' "wait" "orlx: cpu share, time, wake-ups" "idle less, the same time"
start orlx "$orlx"
orlx_pid=$(pane_pid orlx)
sleep 0.3  # the title is up
measure "title at start-up (2 s)" 1.5
wait_for orlx "Select Main Menu Option"
sleep 0.5
measure "main menu" "$secs"
menu_kb=$(private_kb "$orlx_pid")
press() { t send-keys -t orlx -l $'\e[<0;40;12M'; sleep 0.3; }
release() { t send-keys -t orlx -l $'\e[<0;40;12m'; sleep 0.3; }
press
measure "main menu, button held" "$secs"
release
t send-keys -t orlx F1
wait_for orlx "Weekends"
sleep 0.5
measure "pick box (day chooser)" "$secs"
t send-keys -t orlx Enter
wait_gone orlx "Weekends"
sleep 0.5
measure "field editor (time)" "$secs"
press
measure "field editor, button held" "$secs"
release
keycost "one typed character" 4 -l 1
t send-keys -t orlx Escape
wait_for orlx "Select Main Menu Option"
t send-keys -t orlx F3
wait_for orlx "Page Up/Down"
sleep 0.5
measure "list browser" "$secs"
keycost "one highlight move (Up)" 10 Up
t send-keys -t orlx Escape
wait_for orlx "Select Main Menu Option"
t send-keys -t orlx F2
wait_for orlx "LOCATION-PROGRAM"
t send-keys -t orlx Down Enter
wait_for orlx "Enter TIME"
t send-keys -t orlx -l "00"
t send-keys -t orlx Enter
wait_for orlx "Tag Items To Edit"
sleep 0.5
measure "tag screen" "$secs"
t send-keys -t orlx Escape
wait_for orlx "Select Main Menu Option"
t send-keys -t orlx F5
wait_gone orlx "Beta"
sleep 0.5
measure "Track Mode" "$secs"
t send-keys -t orlx Escape
wait_for orlx "Select Main Menu Option"
sleep 0.3
t send-keys -t orlx F8
sleep 0.8  # the closing transition, then the title
measure "title at the end (2 s)" 1
sleep 1.5

# Without expanded memory the program shows its message for 5 seconds.
start noems "env ORLX_EMS_PAGES=0 $orlx"
orlx_pid=$(pane_pid noems)
sleep 2.8  # the title (2 s) and the opening transition
measure "no-memory message (5 s)" 3

echo
echo "one key, terminal output"
printf '%s\n' "${keys[@]}"

# Start-up and quitting with a key at each title. The pane runs the program
# and then prints a line, which stands for the shell's prompt.
now_ms() { local t=${EPOCHREALTIME/[.,]/}; echo $((t / 1000)); }
# Polls the pane every few milliseconds, so the times are close.
until_shows() { wait_for "$1" "$2" 0.003 2000; }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
# The no-memory run ends first: it holds the folder's run lock.
while t has-session -t noems 2>/dev/null; do sleep 0.1; done
starts=() quits=()
for run in 1 2 3 4 5; do
  s="timing$run"
  t0=$(now_ms)
  t new-session -d -s "$s" -x 80 -y 25 -c "$work" \
    "env TERM=xterm-256color LANG=C.UTF-8 $orlx; echo prompt-is-back; sleep 60"
  tries=0
  until [ "$(t display-message -p -t "$s" '#{alternate_on}')" = 1 ]; do
    tries=$((tries + 1))
    [ $tries -lt 2000 ] || { echo "idle_waits: the program did not start" >&2; exit 1; }
    sleep 0.002
  done
  t send-keys -t "$s" Space
  until_shows "$s" "Select Main Menu Option"
  starts+=($(($(now_ms) - t0)))
  sleep 0.3
  t0=$(now_ms)
  t send-keys -t "$s" F8 Space
  until_shows "$s" "prompt-is-back"
  quits+=($(($(now_ms) - t0)))
  t kill-session -t "$s"
done
echo
echo "start-up to the main menu, a key at the title: median $(printf '%s\n' "${starts[@]}" | median) ms" \
  "(runs: ${starts[*]})"
echo "F8 and a key to the prompt:                    median $(printf '%s\n' "${quits[@]}" | median) ms" \
  "(runs: ${quits[*]})"

# orlx --wait for a start on the day before today's UTC weekday: next
# week's, six days or more ahead. The log's query and the schedule's, run
# last, when no other orlx maps the program's pages (they would count as
# shared, not private).
per10() {  # pid: wake-ups and processor time taken to 10 minutes
  local cpu sw e c0="${before[c$1]}" s0="${before[s$1]}" t0="${before[t]}"
  cpu=$(($(cpu_ns "$1") - c0))
  sw=$(($(switches "$1") - s0))
  e=$(($(now_ns) - t0))
  awk -v c="$cpu" -v s="$sw" -v e="$e" \
    'BEGIN { printf "%.1f wake-ups and %.3f ms of processor time in 10 minutes", s * 600e9 / e, c * 600e3 / e / 1e6 }'
}
yesterday=$(date -u -d yesterday +%a)
sked="$here/../shared/data/sked-a25.csv"
waits=()
for what in log sked; do
  words=(--wait --day "$yesterday")
  if [ "$what" = sked ]; then
    [ -f "$sked" ] || continue
    words=(--sked "$sked" -s --wait --day "$yesterday" --lang E)
  fi
  (cd "$work" && exec "$orlx" "${words[@]}" >/dev/null 2>"$work/wait.err") &
  orlx_pid=$!
  until grep -q nanosleep "/proc/$orlx_pid/wchan" 2>/dev/null; do
    kill -0 "$orlx_pid" 2>/dev/null || { echo "idle_waits: orlx --wait ended: $(cat "$work/wait.err")" >&2; exit 1; }
    sleep 0.05
  done
  sample "$orlx_pid" "$less_pid"
  sleep "$secs"
  printf '%-28s %s    %s\n' "orlx --wait ($what)" "$(figures "$orlx_pid")" "$(figures "$less_pid")"
  waits+=("$(printf '%-20s %s; %s kB private (the main menu: %s kB)' "orlx --wait ($what)" \
    "$(per10 "$orlx_pid")" "$(private_kb "$orlx_pid")" "$menu_kb")")
  kill "$orlx_pid"
  wait "$orlx_pid" 2>/dev/null || true
done
echo
printf '%s\n' "${waits[@]}"
