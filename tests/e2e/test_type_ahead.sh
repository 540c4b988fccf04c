#!/usr/bin/env bash
# Keys typed in one burst with F8 at the main menu: F8, the key that cuts
# the closing title short and a shell command come in a single write, and
# the command, left unread in the terminal, runs in the shell afterwards.
# And the main menu, which reads a key's bytes one at a time, still takes
# a function key whole when each read takes longer than the wait for a
# lone Esc (every read slowed 40 ms under strace, as on a loaded machine).
set -u
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

hex() { printf '%s' "$1" | od -An -tx1 | tr -s ' \n' ' '; }
f8='1b 5b 31 39 7e'  # F8 in xterm: ESC [ 1 9 ~
burst="$f8 20 $(hex 'echo typed-ahead') 0d"

e2e_start -S
e2e_wait_menu
# One send-keys: tmux writes the whole burst to the terminal at once.
# shellcheck disable=SC2086
e2e_keys -H $burst
e2e_wait_exit
e2e_assert_eq "$E2E_EXIT" 0 "exit code after F8"
e2e_wait_until "the shell printing typed-ahead" eval 'e2e_screen | grep -qx "typed-ahead"'

e2e_need_command strace
e2e_start -w "strace -f -o /dev/null -e trace=read -e inject=read:delay_exit=40000"
e2e_wait_menu
e2e_keys F4
e2e_wait_for "Select Sort Criteria" 18
e2e_keys Escape
e2e_wait_menu
e2e_keys F8
e2e_wait_exit
e2e_pass "a command typed in the burst with F8 runs in the shell; F4 read slowly is F4"
