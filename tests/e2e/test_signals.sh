#!/usr/bin/env bash
# Signals at the main menu, after an entry was added: each one that ends the
# program puts the terminal back first (normal screen, no mouse reports,
# echo and line editing on) and the log holds the entry; SIGXFSZ is ignored
# (a write past the file size limit then fails as a full disk does). A
# suspend gives the terminal back, and fg brings the screen back drawn.
set -u
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
export LC_ALL=C
log=$E2E_WORK/ORLX.LOG
"$(dirname "$E2E_BIN")/orlx_log_tool" make 3 "$E2E_DIR/old.log" || e2e_fail "no sample log"

# F1, a Sunday entry at 1234 on 9999 with the given station; back at the menu.
add_entry() { e2e_add_entry 1234 "$1" 9999 4; }

# signal   what it does
cases=(
  "INT     ends"
  "TERM    ends"
  "HUP     ends"
  "QUIT    ends"
  "PIPE    ends"
  "XFSZ    ignored"
  "SEGV    ends"
)
for c in "${cases[@]}"; do
  read -r sig effect <<<"$c"
  cp "$E2E_DIR/old.log" "$log"
  e2e_start
  e2e_wait_menu
  add_entry "Signal $sig"
  kill -"$sig" "$(e2e_pid)"
  if [[ $effect == ignored ]]; then
    # Keys sent after the signal are answered: F3 lists, Esc comes back.
    e2e_keys F3
    e2e_wait_for "Left/Right=500 recs" 25
    e2e_keys Escape
    e2e_wait_menu
    e2e_assert_running "after SIG$sig"
    e2e_assert_eq "$(e2e_pane_format '#{alternate_on}')" 1 "full screen after SIG$sig"
    e2e_quit
    e2e_assert_eq "$E2E_EXIT" 0 "exit code after F8"
  else
    e2e_wait_exit
    e2e_assert_eq "$E2E_EXIT" $((128 + $(kill -l "$sig"))) "exit code after SIG$sig"
  fi
  e2e_assert_terminal_restored
  { cat "$E2E_DIR/old.log"; e2e_record 1 1234 "Signal $sig" 9999; } >"$E2E_DIR/expected.log"
  cmp -s "$log" "$E2E_DIR/expected.log" || e2e_fail "SIG$sig: ORLX.LOG is not the old log and the entry"
  e2e_pass "SIG$sig $effect: terminal restored, the log whole"
done

# Suspend and resume under a shell with job control: the shell runs stty
# while the program is stopped, then fg at Enter.
cp "$E2E_DIR/old.log" "$log"
runner=$E2E_DIR/jobs.sh
cat >"$runner" <<EOF
set -m
cd $(printf '%q' "$E2E_WORK") || exit 1
env -u LC_ALL TERM=xterm-256color LANG=C.UTF-8 $(printf '%q' "$E2E_BIN")
status=\$?
while [ \$status = 148 ]; do  # stopped by SIGTSTP
  echo "[orlx suspended]"
  stty -a
  read -r _
  fg
  status=\$?
done
echo "$E2E_EXIT_MARK \$status]"
exec sleep 3600
EOF
old=$E2E_PANE
E2E_RUNS=$((E2E_RUNS + 1))
E2E_PANE=jobs
e2e_tmux new-session -d -s "$E2E_PANE" -x 80 -y 25 "bash $runner" || e2e_fail "no job shell"
e2e_tmux kill-session -t "$old" >/dev/null 2>&1
e2e_keys Space
e2e_wait_menu
pid=$(e2e_pid)
kill -TSTP "$pid"
e2e_wait_for "[orlx suspended]"
e2e_assert_shows "isig icanon iexten echo echoe"  # the shell's stty -a in the pane
e2e_assert_eq "$(ps -o stat= -p "$pid" | cut -c1)" T "process state while suspended"
e2e_assert_eq "$(e2e_pane_format '#{alternate_on} #{mouse_any_flag}#{mouse_sgr_flag}')" "0 00" \
  "screen while suspended"
e2e_assert_tty_sane
e2e_keys Enter  # fg
e2e_wait_for "Beta" 23
e2e_wait_menu
e2e_assert_not_shows "[orlx suspended]"
e2e_assert_eq "$(e2e_pane_format '#{alternate_on} #{mouse_any_flag}#{mouse_sgr_flag}')" "1 11" \
  "screen after fg"
add_entry "After a suspend"
e2e_quit
e2e_assert_eq "$E2E_EXIT" 0 "exit code after F8"
e2e_assert_terminal_restored
{ cat "$E2E_DIR/old.log"; e2e_record 1 1234 "After a suspend" 9999; } >"$E2E_DIR/expected.log"
cmp -s "$log" "$E2E_DIR/expected.log" || e2e_fail "ORLX.LOG after the suspend"
e2e_pass "SIGTSTP suspends with the terminal restored, fg redraws the screen"
