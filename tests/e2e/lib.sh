# Helpers for the end-to-end tests: each test drives the built program in a
# terminal of a private tmux server and reads the screen back.
#
#   source "$(dirname "$0")/lib.sh"
#   e2e_init "$@"                      # $1: the program; skips without tmux
#   e2e_need_command rigctld rigctl    # skips (exit 77) unless all are installed
#   e2e_need_faked_clock               # skips unless libfaketime is installed
#   e2e_start [-s 80x25] [-e NAME=value]... [-x 'ulimit -f 13'] [-w 'setpriv ...'] [-k] [-T] [-r] [-- args...]
#   e2e_wait_menu                      # the main menu is up
#   e2e_wait_for "Beta" 23             # text, optionally on a row (1-based)
#   e2e_keys F1                        # tmux key names: F1, Enter, Escape, Left, C-c ...
#   e2e_type "text"                    # literal text
#   e2e_add_entry 0100 "Station" "9410" 1   # F1, a Sunday entry, back at the menu
#   e2e_quit; e2e_assert_eq "$E2E_EXIT" 0 "exit code"   # F8, the closing cut short
#   e2e_assert_terminal_restored
#   e2e_wait_until "what" CMD...       # polls until CMD succeeds
#   e2e_copy_output; e2e_keys t; e2e_keys Enter; e2e_copied_until "Gamma"
#                                      # all that was drawn up to Enter's effect
#
# The program runs in $E2E_WORK (a fresh temporary folder) with TERM
# (xterm-256color unless E2E_TERM says otherwise) and LANG=C.UTF-8. A key
# cuts the title short at start-up (-T keeps it). When the program ends the
# pane prints "[orlx exited with N]" and stays open, so the state it left
# the terminal in can be checked. Everything is removed on exit.
#
# A test that cannot run here, for a missing tool, exits 77: ctest reports
# it Skipped, never Passed. A part of a test that cannot run is skipped with
# e2e_part_needs or e2e_skip_part; the rest runs, and a test that failed
# nothing then exits 77 too, naming the parts skipped.

E2E_BIN=""
E2E_DIR=""
E2E_WORK=""
E2E_SOCKET=""
E2E_PANE=""
E2E_EXIT=""
E2E_RUNS=0
E2E_TIMEOUT=${E2E_TIMEOUT:-10}
# Every wait for something to show lasts this many times its seconds: a
# wait ends as soon as the thing shows, so the slack only costs time when a
# test fails, and it keeps a sanitizer build under strace on a loaded
# two-processor machine from failing for being slow.
E2E_SLACK=${E2E_SLACK:-3}
E2E_EXIT_MARK="[orlx exited with"
E2E_MENU="Select Main Menu Option using FUNCTION keys"

E2E_SKIPPED=()
E2E_AT_EXIT=()

# e2e_skip REASON: ends the test as skipped (exit code 77) with the reason.
e2e_skip() {
  echo "skipped: $*"
  exit 77
}

# e2e_need_command CMD...: ends the test as skipped, naming each command
# that is not installed, unless all of them are. Callable before e2e_init.
e2e_need_command() {
  local cmd
  local -a missing=()
  for cmd in "$@"; do
    command -v "$cmd" >/dev/null 2>&1 || missing+=("$cmd")
  done
  if ((${#missing[@]} > 0)); then e2e_skip "not installed: ${missing[*]}"; fi
}

# The faked clock: "$E2E_FAKED_CLOCK" DATE COMMAND... runs COMMAND on a
# clock that reads DATE at its start (see faked_clock).
E2E_FAKED_CLOCK=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/faked_clock

# e2e_need_faked_clock: ends the test as skipped unless libfaketime is
# installed. Callable before e2e_init.
e2e_need_faked_clock() {
  "$E2E_FAKED_CLOCK" --library >/dev/null 2>&1 ||
    e2e_skip "not installed: libfaketime (Debian package faketime)"
}

# e2e_skip_part WHAT: the part WHAT of the test does not run; the test goes
# on, and if it fails nothing it ends with exit code 77 naming the part.
e2e_skip_part() {
  echo "skipped: $*"
  E2E_SKIPPED+=("$*")
}

# e2e_part_needs WHAT CMD...: returns 0 when every command is installed;
# otherwise skips the part WHAT (e2e_skip_part), naming those missing, and
# returns 1.
e2e_part_needs() {
  local what=$1 cmd
  local -a missing=()
  shift
  for cmd in "$@"; do
    command -v "$cmd" >/dev/null 2>&1 || missing+=("$cmd")
  done
  ((${#missing[@]} == 0)) && return 0
  e2e_skip_part "$what (not installed: ${missing[*]})"
  return 1
}

# The exit trap: runs the test's own E2E_AT_EXIT commands, removes the tmux
# server and the temporary folder, and turns a pass with skipped parts into
# exit code 77.
e2e_exit() {
  local status=$? hook
  for hook in "${E2E_AT_EXIT[@]}"; do eval "$hook"; done
  e2e_cleanup
  if ((status == 0 && ${#E2E_SKIPPED[@]} > 0)); then
    echo "skipped parts: ${#E2E_SKIPPED[@]}"
    exit 77
  fi
}

e2e_init() {
  e2e_need_command tmux
  if [[ $# -lt 1 || -z $1 ]]; then
    echo "usage: $0 path/to/orlx" >&2
    exit 2
  fi
  E2E_BIN=$(cd "$(dirname "$1")" 2>/dev/null && pwd)/$(basename "$1")
  if [[ ! -f $E2E_BIN || ! -x $E2E_BIN ]]; then
    echo "FAIL: the program $1 does not exist or cannot run" >&2
    exit 1
  fi
  E2E_DIR=$(mktemp -d "${TMPDIR:-/tmp}/orlx-e2e.XXXXXX")
  E2E_WORK=$E2E_DIR/work
  mkdir -p "$E2E_WORK"
  E2E_SOCKET="orlx-e2e-$$-$RANDOM"
  trap e2e_exit EXIT
}

e2e_cleanup() {
  if [[ -n $E2E_SOCKET ]]; then
    local socket
    socket=$(e2e_tmux display-message -p '#{socket_path}' 2>/dev/null)
    e2e_tmux kill-server >/dev/null 2>&1
    if [[ -n $socket && -S $socket ]]; then rm -f "$socket"; fi
  fi
  if [[ -n $E2E_DIR ]]; then rm -rf "$E2E_DIR"; fi
  e2e_tidy_faked_clocks
}

# libfaketime keeps a little shared memory for each process it runs in
# (/dev/shm/faketime_shm_PID, sem.faketime_sem_PID) and leaves it behind
# when the process is killed, as these tests do: this user's memory of
# processes that are gone is removed.
e2e_tidy_faked_clocks() {
  local file pid
  for file in /dev/shm/faketime_shm_* /dev/shm/sem.faketime_sem_*; do
    [[ -O $file ]] || continue
    pid=${file##*_}
    if [[ $pid =~ ^[0-9]+$ && ! -e /proc/$pid ]]; then rm -f "$file"; fi
  done
}

e2e_tmux() { tmux -L "$E2E_SOCKET" -f /dev/null "$@"; }

# Starts the program in a new terminal (the previous one, if any, is closed).
#   -s COLSxROWS   terminal size, 80x25 by default
#   -e NAME=value  extra environment, may be repeated
#   -d DIR         working folder instead of $E2E_WORK
#   -x COMMAND     a shell command run just before the program (ulimit -f 13)
#   -w WORDS       words put before the program's command (setpriv ...)
#   -k             keeps the previous terminal open (its name was $E2E_PANE)
#   -T             keeps the title's 2-second wait (no key is sent to cut it)
#   -r             after the program the pane's shell reads one line and
#                  shows it as "shell read: [line]"
#   -S             after the program an interactive bash (with line
#                  editing, as at a prompt) takes the terminal: a command
#                  typed ahead runs there
#   -- args...     the program's command line
e2e_start() {
  local size=80x25 dir=$E2E_WORK before="" wrapper="" keep=0 title=0 readline=0
  local -a envs=()
  while [[ $# -gt 0 ]]; do
    case $1 in
      -s) size=$2; shift 2 ;;
      -e) envs+=("$2"); shift 2 ;;
      -d) dir=$2; shift 2 ;;
      -x) before=$2; shift 2 ;;
      -w) wrapper="$2 "; shift 2 ;;
      -k) keep=1; shift ;;
      -T) title=1; shift ;;
      -r) readline=1; shift ;;
      -S) readline=2; shift ;;
      --) shift; break ;;
      *) break ;;
    esac
  done
  local runner=$E2E_DIR/run$E2E_RUNS.sh
  {
    echo "cd $(printf '%q' "$dir") || exit 1"
    if [[ -n $before ]]; then echo "$before"; fi
    printf '%senv -u LC_ALL TERM=%q LANG=C.UTF-8' "$wrapper" "${E2E_TERM:-xterm-256color}"
    local e a
    for e in "${envs[@]}"; do printf ' %q' "$e"; done
    printf ' %q' "$E2E_BIN"
    for a in "$@"; do printf ' %q' "$a"; done
    echo
    echo "echo \"$E2E_EXIT_MARK \$?]\""
    if [[ $readline == 1 ]]; then echo 'IFS= read -r line; echo "shell read: [$line]"'; fi
    if [[ $readline == 2 ]]; then echo 'PS1="$ " exec bash --norc --noprofile -i'; fi
    echo "exec sleep 3600"
  } >"$runner"
  local old=$E2E_PANE
  # One run per directory: the program of the terminal closed below ends
  # before the new one starts.
  if [[ -n $old && $keep == 0 ]]; then e2e_stop_program; fi
  E2E_RUNS=$((E2E_RUNS + 1))
  E2E_PANE="run$E2E_RUNS"
  E2E_EXIT=""
  e2e_tmux new-session -d -s "$E2E_PANE" -x "${size%x*}" -y "${size#*x}" "sh $runner" ||
    e2e_fail "tmux could not start a session"
  if [[ -n $old && $keep == 0 ]]; then e2e_tmux kill-session -t "$old" >/dev/null 2>&1; fi
  if [[ $title == 0 ]]; then e2e_skip_title; fi
  return 0
}

# Cuts the title's wait short with a key, once the program has the terminal
# (full screen on, or anything shown: the title on a terminal without a
# full-screen mode, or the line of a program that ended at once). The key is
# read by the title's wait; a program that never waits there drops it.
e2e_skip_title() {
  local deadline=$(($(e2e_now_ms) + 5000))
  until [[ $(e2e_pane_format '#{alternate_on}' 2>/dev/null) == 1 ]] || e2e_screen 2>/dev/null | grep -q '[^ ]'; do
    (($(e2e_now_ms) > deadline)) && return 0
    sleep 0.01
  done
  e2e_keys Space
}

# Ends the program of the current terminal, if it still runs, and waits
# until it is gone.
e2e_stop_program() {
  local pane pids deadline
  pane=$(e2e_pane_format '#{pane_pid}' 2>/dev/null) || return 0
  pids=$(pgrep -P "$pane" -x orlx) || return 0
  kill -HUP $pids 2>/dev/null
  deadline=$(($(e2e_now_ms) + 5000))
  while kill -0 $pids 2>/dev/null; do
    if (($(e2e_now_ms) > deadline)); then kill -9 $pids 2>/dev/null; fi
    sleep 0.01
  done
}

# The program's process id in the current terminal.
e2e_pid() {
  local pid
  pid=$(pgrep -P "$(e2e_pane_format '#{pane_pid}')" -x orlx) || e2e_fail "no orlx process"
  echo "$pid"
}

e2e_keys() { e2e_tmux send-keys -t "$E2E_PANE" "$@"; }
e2e_type() { e2e_tmux send-keys -t "$E2E_PANE" -l "$1"; }
e2e_resize() { e2e_tmux resize-window -t "$E2E_PANE" -x "${1%x*}" -y "${1#*x}"; }
# A tmux format for the pane, e.g. '#{alternate_on}'.
e2e_pane_format() { e2e_tmux display-message -p -t "$E2E_PANE" "$1"; }
# The pane as text; -e keeps the colours and attributes as escape sequences.
e2e_screen() { e2e_tmux capture-pane -p -t "$E2E_PANE" "$@"; }
e2e_row() { e2e_screen | sed -n "${1}p"; }

# Milliseconds of the shell's own clock: no process per reading, and under
# faketime the clock runs on from the shell's start as it does for sleep.
e2e_now_ms() {
  local t=${EPOCHREALTIME/[.,]/}
  echo $((t / 1000))
}

# The environment words for a command that preloads libfaketime itself: a
# test run inside another faketime (the whole suite at a fixed instant)
# still gets the instant it asks for. faked_clock leaves these out itself.
E2E_CLEAN_CLOCK="-u LD_PRELOAD -u FAKETIME -u FAKETIME_SHARED -u FAKETIME_FMT"

# e2e_clock_at "YYYY-MM-DD hh:mm": the words for e2e_start -w that
# run the program on a clock that starts at that UTC instant and runs on
# (faked_clock). The instant is given in the fixed zone EST5, so the program
# needs -e TZ=EST5 beside it; told "EST", it then sees that instant as UTC,
# whether it counts UTC as local time plus five hours or from the system's
# UTC. A sanitizer build is told that the preloaded clock library comes
# before its runtime. A test that uses it calls e2e_need_faked_clock first:
# inside $(...) nothing can end the test.
e2e_clock_at() {
  printf "env FAKETIME_DONT_FAKE_MONOTONIC=1 ASAN_OPTIONS=%q %q -f '@%s'" \
    "${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" "$E2E_FAKED_CLOCK" \
    "$(TZ=EST5 date -d "$1 UTC" '+%Y-%m-%d %H:%M:%S')"
}

# e2e_latin1_locale [PART]: builds the locale en_US.ISO-8859-1 into
# $E2E_DIR/locales and sets E2E_LOCALES to that folder (for LOCPATH).
# Without localedef or the locale's sources the test is skipped, or with
# PART only that part (e2e_skip_part, returns 1); a localedef that fails on
# them fails the test.
E2E_LOCALES=""
e2e_latin1_locale() {
  local source
  local -a missing=()
  command -v localedef >/dev/null 2>&1 || missing+=(localedef)
  for source in /usr/share/i18n/locales/en_US /usr/share/i18n/charmaps/ISO-8859-1.gz; do
    [[ -e $source ]] || missing+=("$source")
  done
  if ((${#missing[@]} > 0)); then
    if [[ -z ${1:-} ]]; then e2e_skip "not installed: ${missing[*]}"; fi
    e2e_skip_part "$1 (not installed: ${missing[*]})"
    return 1
  fi
  E2E_LOCALES=$E2E_DIR/locales
  mkdir -p "$E2E_LOCALES"
  if ! localedef -f ISO-8859-1 -i en_US "$E2E_LOCALES/en_US.ISO-8859-1" >"$E2E_DIR/localedef.txt" 2>&1; then
    cat "$E2E_DIR/localedef.txt" >&2
    e2e_fail "localedef could not build en_US.ISO-8859-1"
  fi
}

# e2e_record DAY TIME STATION FREQUENCIES: one 66-byte log record on stdout
# (run with LC_ALL=C so that the widths count bytes).
e2e_record() {
  printf "\\$(printf %03o "$1")\\000%-4s%-30s%-30s" "$2" "$3" "$4"
}

# e2e_wait_for TEXT [ROW] [SECONDS]: until the text shows (on the row, if
# given). Fails the test when it does not come in time.
e2e_wait_for() {
  local text=$1 row=${2:-} secs=$((${3:-$E2E_TIMEOUT} * E2E_SLACK))
  local deadline=$(($(e2e_now_ms) + secs * 1000))
  while :; do
    if e2e_shows "$text" "$row"; then return 0; fi
    if (($(e2e_now_ms) > deadline)); then
      e2e_fail "\"$text\" did not show${row:+ on row $row} within ${secs}s"
    fi
    sleep 0.05
  done
}

# e2e_wait_menu [SECONDS]: until the main menu's prompt shows.
e2e_wait_menu() { e2e_wait_for "$E2E_MENU" "" "${1:-$E2E_TIMEOUT}"; }

# e2e_quit [SECONDS]: F8 at the main menu, a key that cuts the closing
# title's wait short, then e2e_wait_exit.
e2e_quit() {
  e2e_keys F8 Space
  e2e_wait_exit "$@"
}

# e2e_add_entry TIME STATION [FREQUENCIES [COUNT]]: F1 at the main menu, a
# Sunday entry with these fields, F1 to validate. With COUNT, waits until
# the status line counts that many records, then ESC back to the main
# menu; without, returns right after the F1.
e2e_add_entry() {
  e2e_keys F1
  e2e_wait_for "Sunday" 6
  e2e_keys Enter
  e2e_type "$1"
  e2e_keys Enter
  e2e_type "$2"
  e2e_keys Enter
  if [[ -n ${3:-} ]]; then e2e_type "$3"; fi
  e2e_keys Enter F1
  if [[ -n ${4:-} ]]; then
    e2e_wait_for "Records : $4 " 4
    e2e_keys Escape
    e2e_wait_menu
  fi
}

# e2e_wait_until WHAT COMMAND...: until the command succeeds; fails the
# test, saying WHAT did not come, when it does not within E2E_TIMEOUT.
e2e_wait_until() {
  local what=$1
  shift
  local deadline=$(($(e2e_now_ms) + E2E_TIMEOUT * E2E_SLACK * 1000))
  until "$@"; do
    if (($(e2e_now_ms) > deadline)); then e2e_fail "$what: not within $((E2E_TIMEOUT * E2E_SLACK))s"; fi
    sleep 0.05
  done
}

# e2e_copy_output: from now on every byte the program writes to its
# terminal is copied into $E2E_DIR/output, to see afterwards what was drawn
# even when it was taken away again. Send the later key on its own: keys
# that come together are all answered before the screen is drawn.
e2e_copy_output() {
  : >"$E2E_DIR/output"
  e2e_tmux pipe-pane -t "$E2E_PANE" "cat >>$(printf %q "$E2E_DIR/output")" ||
    e2e_fail "tmux cannot copy the pane's output"
}

# e2e_wait_output TEXT: until the copy holds TEXT, written in one run.
e2e_wait_output() {
  e2e_wait_until "\"$1\" in the program's output" grep -qaF -- "$1" "$E2E_DIR/output"
}

# e2e_copied_until TEXT: waits until the copy holds TEXT, written by a later
# key (whatever the program wrote before is then in the copy too), and
# stops copying. The copy stays in $E2E_DIR/output.
e2e_copied_until() {
  e2e_wait_output "$1"
  e2e_tmux pipe-pane -t "$E2E_PANE"
}

# e2e_wait_gone TEXT [ROW] [SECONDS]: until the text is no longer shown.
e2e_wait_gone() {
  local text=$1 row=${2:-} secs=$((${3:-$E2E_TIMEOUT} * E2E_SLACK))
  local deadline=$(($(e2e_now_ms) + secs * 1000))
  while e2e_shows "$text" "$row"; do
    if (($(e2e_now_ms) > deadline)); then
      e2e_fail "\"$text\" still shows${row:+ on row $row} after ${secs}s"
    fi
    sleep 0.05
  done
}

e2e_shows() {
  if [[ -n ${2:-} ]]; then
    e2e_row "$2" | grep -qF -- "$1"
  else
    e2e_screen | grep -qF -- "$1"
  fi
}

# e2e_wait_exit [SECONDS]: until the program has ended; its exit code is
# then in E2E_EXIT.
e2e_wait_exit() {
  local secs=$((${1:-$E2E_TIMEOUT} * E2E_SLACK))
  local deadline=$(($(e2e_now_ms) + secs * 1000))
  local line
  while :; do
    # Joined: a program killed in raw mode leaves the cursor anywhere, and
    # the mark may wrap at the right edge.
    line=$(e2e_screen -J | grep -F -- "$E2E_EXIT_MARK" | tail -n 1)
    if [[ -n $line ]]; then
      E2E_EXIT=${line##*"$E2E_EXIT_MARK "}
      E2E_EXIT=${E2E_EXIT%%]*}
      return 0
    fi
    if (($(e2e_now_ms) > deadline)); then e2e_fail "the program did not end within ${secs}s"; fi
    sleep 0.05
  done
}

# The program is still running: no exit line in the pane.
e2e_assert_running() {
  if e2e_screen -J | grep -qF -- "$E2E_EXIT_MARK"; then e2e_fail "the program ended${1:+: $1}"; fi
}

# After the program ended: normal screen, cursor shown, no mouse reporting,
# and the terminal's line settings back (echo, line editing, signal keys,
# CR and NL translated).
e2e_assert_terminal_restored() {
  local state
  state=$(e2e_pane_format 'alternate=#{alternate_on} cursor=#{cursor_flag} mouse=#{mouse_any_flag}#{mouse_button_flag}#{mouse_standard_flag}#{mouse_sgr_flag}')
  e2e_assert_eq "$state" "alternate=0 cursor=1 mouse=0000" "terminal state after the program"
  e2e_assert_tty_sane
}

# The pane's terminal has its line settings back, as `stty -a` shows them.
e2e_assert_tty_sane() {
  local settings flag
  settings=$(stty -a -F "$(e2e_pane_format '#{pane_tty}')" | tr ' ;' '\n\n') ||
    e2e_fail "cannot read the terminal settings"
  for flag in echo icanon isig icrnl opost onlcr; do
    grep -qx -- "$flag" <<<"$settings" || e2e_fail "the terminal is left with -$flag"
  done
}

e2e_assert_eq() {
  if [[ $1 != "$2" ]]; then e2e_fail "${3:-value}: expected \"$2\", got \"$1\""; fi
}

e2e_assert_shows() {
  if ! e2e_shows "$1" "${2:-}"; then e2e_fail "\"$1\" is not shown${2:+ on row $2}"; fi
}

e2e_assert_not_shows() {
  if e2e_shows "$1" "${2:-}"; then e2e_fail "\"$1\" is shown${2:+ on row $2}"; fi
}

# Fails the test: the reason, then the screen as it is.
e2e_fail() {
  echo "FAIL: $*" >&2
  if [[ -n $E2E_PANE ]]; then
    echo "--- screen ---" >&2
    e2e_screen >&2 2>/dev/null
    echo "--------------" >&2
  fi
  exit 1
}

e2e_pass() { echo "ok: $*"; }

# e2e_sort_by_time: F4 at the main menu and the TIME criterion chosen; the
# sort and its write-back run from there.
e2e_sort_by_time() {
  e2e_sort_by_time_but_enter
  e2e_keys Enter
}

# e2e_sort_by_time_but_enter: all of e2e_sort_by_time but its last key, so
# that a crash test can send the Enter that starts the rewrite itself.
e2e_sort_by_time_but_enter() {
  e2e_keys F4
  e2e_wait_for "Select Sort Criteria" 18
  e2e_keys Down
}

# e2e_delete_one: F7 at the main menu, a search by TIME "00", the
# highlighted match tagged and deleted; the rewrite runs from there.
e2e_delete_one() {
  e2e_delete_one_but_enter
  e2e_keys Enter
}

# e2e_delete_one_but_enter: all of e2e_delete_one but its last key.
e2e_delete_one_but_enter() {
  e2e_keys F7
  e2e_wait_for "LOCATION-PROGRAM"
  e2e_keys Down Enter
  e2e_wait_for "Enter TIME (hhmm) to search" 18
  e2e_type "00"
  e2e_keys Enter
  e2e_wait_for "Tag Items To DELETE" 25
  e2e_keys Space
}

# e2e_old_or_new LOG OLD NEW WHAT: LOG is byte for byte OLD (prints "old")
# or NEW (prints "new"); anything else fails the test, keeping a copy as
# mixed.log, with WHAT saying which trial it was.
e2e_old_or_new() {
  if cmp -s "$1" "$2"; then
    echo old
  elif cmp -s "$1" "$3"; then
    echo new
  else
    cp "$1" "$E2E_DIR/mixed.log"
    e2e_fail "$4: ORLX.LOG is neither the old nor the new log ($(stat -c %s "$1") bytes)"
  fi
}

# e2e_as_nobody: when run as root, makes E2E_BIN a copy of the program that
# the user nobody can run, and E2E_USER the e2e_start words that run it as
# nobody; returns 1 (E2E_USER empty) for any other user.
E2E_USER=()
e2e_as_nobody() {
  E2E_USER=()
  [[ $(id -u) == 0 ]] || return 1
  chmod 0711 "$E2E_DIR"
  mkdir -p "$E2E_DIR/bin"
  cp "$E2E_BIN" "$E2E_DIR/bin/orlx"
  chmod 0755 "$E2E_DIR/bin" "$E2E_DIR/bin/orlx"
  E2E_BIN=$E2E_DIR/bin/orlx
  E2E_USER=(-w "setpriv --reuid=$(id -u nobody) --regid=$(id -g nobody) --clear-groups")
}
