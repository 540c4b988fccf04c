#!/usr/bin/env bash
# Real file faults: a file size limit (ulimit -f) reached by an append and
# by a rewrite, a read-only ORLX.LOG, a read-only directory with no place
# for a journal and a folder named ORLX.LOG. Each ends the program with the
# error's words and the file named, on a terminal put back as it was, with
# the log whole: the old one byte for byte and no temporary left. A
# read-only directory with a state folder, and another user's log, are
# sorted in place.
#
# Root writes whatever the permission bits say, so as root the permission
# cases run as the user nobody.
set -u
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
export LC_ALL=C
tool=$(dirname "$E2E_BIN")/orlx_log_tool

# A copy of the program and folders that nobody can reach.
e2e_as_nobody
user=("${E2E_USER[@]}")
owned() {  # the folders and files of a case, owned by whoever runs the program
  if [[ $(id -u) == 0 ]]; then chown -R nobody:"$(id -g nobody)" "$@"; fi
}

# A fresh folder with a log of COUNT entries, kept as old.log beside it.
fresh() {
  case_dir=$E2E_DIR/case$((++cases))
  mkdir -p "$case_dir"
  "$tool" make "$1" "$case_dir/ORLX.LOG" || e2e_fail "no sample log"
  cp "$case_dir/ORLX.LOG" "$E2E_DIR/old.log"
}
cases=0

# The program ends with the line, the terminal restored, the log the old one.
expect_end() {
  local line=$1 what=$2
  e2e_wait_exit
  e2e_assert_eq "$E2E_EXIT" 1 "exit code ($what)"
  e2e_assert_shows "$line"
  e2e_assert_terminal_restored
  if [[ -e $E2E_DIR/old.log ]]; then
    cmp -s "$case_dir/ORLX.LOG" "$E2E_DIR/old.log" || e2e_fail "$what: ORLX.LOG is not the old log"
  fi
  e2e_assert_eq "$(ls "$case_dir" | grep -c '\.new$')" 0 "temporaries left ($what)"
  e2e_pass "$what: \"$line\""
}

# 100 entries are 6600 bytes; 13 blocks of 512 hold 56 bytes more, not a record.
fresh 100
e2e_start -d "$case_dir" -x "ulimit -f 13"
e2e_wait_menu
e2e_add_entry 0100 "Past the limit"
expect_end "orlx: cannot write ORLX.LOG: Disk full" "ulimit -f during an append"

# 5000 entries are 330000 bytes: loaded whole, but a new log stops at 307200.
fresh 5000
e2e_start -d "$case_dir" -x "ulimit -f 600"
e2e_wait_menu
e2e_sort_by_time
expect_end "orlx: cannot write ORLX.LOG: Disk full" "ulimit -f during a rewrite"

fresh 10
chmod 0444 "$case_dir/ORLX.LOG"
owned "$case_dir"
e2e_start -d "$case_dir" "${user[@]}"
expect_end "orlx: cannot open ORLX.LOG: Permission denied" "a read-only ORLX.LOG"

# A read-only folder: no new log can be made beside it, so a sort rewrites
# the log in place, behind a journal in the state folder; with no state
# folder to be had either, it is refused.
fresh 10
mkdir -p "$E2E_DIR/state"
owned "$case_dir" "$E2E_DIR/state"
chmod 0555 "$case_dir"
inode=$(stat -c %i "$case_dir/ORLX.LOG")
e2e_start -d "$case_dir" -e XDG_STATE_HOME="$E2E_DIR/state" "${user[@]}"
e2e_wait_menu
e2e_sort_by_time
e2e_wait_menu
e2e_quit
e2e_assert_eq "$E2E_EXIT" 0 "exit code of a sort in a read-only folder"
cmp -s "$case_dir/ORLX.LOG" "$E2E_DIR/old.log" && e2e_fail "the sort in a read-only folder did nothing"
e2e_assert_eq "$(stat -c %i "$case_dir/ORLX.LOG")" "$inode" "inode of the log sorted in place"
e2e_assert_eq "$(find "$E2E_DIR/state" -name '*.journal' | wc -l)" 0 "journals left"
e2e_pass "a read-only directory: the sort rewrites the log in place"
cp "$case_dir/ORLX.LOG" "$E2E_DIR/old.log"
e2e_start -d "$case_dir" -e XDG_STATE_HOME= -e HOME=/nonexistent "${user[@]}"
e2e_wait_menu
e2e_sort_by_time
expect_end "orlx: cannot write ORLX.LOG: Permission denied" "a read-only directory and no state folder"
chmod 0755 "$case_dir"

# Another user's log that this user may write, in this user's folder: the
# new file could not be given the log's owner, so the sort goes in place
# and the log stays the other user's. Needs root to make such a log.
if [[ $(id -u) == 0 ]]; then
  fresh 10
  owned "$case_dir"
  chown root:root "$case_dir/ORLX.LOG"
  chmod 0666 "$case_dir/ORLX.LOG"
  e2e_start -d "$case_dir" "${user[@]}"
  e2e_wait_menu
  e2e_sort_by_time
  e2e_wait_menu
  e2e_quit
  e2e_assert_eq "$E2E_EXIT" 0 "exit code of a sort of another user's log"
  cmp -s "$case_dir/ORLX.LOG" "$E2E_DIR/old.log" && e2e_fail "the sort of another user's log did nothing"
  e2e_assert_eq "$(stat -c %U:%G "$case_dir/ORLX.LOG")" "root:root" "owner of the sorted log"
  e2e_assert_eq "$(ls -A "$case_dir" | grep -c 'journal\|\.new$')" 0 "files left beside the log"
  e2e_pass "another user's log keeps its owner across a sort"
else
  e2e_skip_part "another user's log (needs root to make one)"
fi

case_dir=$E2E_DIR/folder
rm -f "$E2E_DIR/old.log"
mkdir -p "$case_dir/ORLX.LOG"
e2e_start -d "$case_dir"
expect_end "orlx: cannot open ORLX.LOG: Path/File access error" "a folder named ORLX.LOG"
