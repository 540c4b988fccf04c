#!/usr/bin/env bash
# Real file faults: a file size limit (ulimit -f) reached by an append and
# by a rewrite, a read-only ORLX.LOG, a read-only directory and a folder
# named ORLX.LOG. Each ends the program with the error's words and the file
# named, on a terminal put back as it was, with the log whole: the old one
# byte for byte and no temporary left.
#
# Root writes whatever the permission bits say, so as root the permission
# cases run as the user nobody.
set -u
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
export LC_ALL=C
tool=$(dirname "$E2E_BIN")/orlx_log_tool

user=()
if [[ $(id -u) == 0 ]]; then
  # A copy of the program and folders that nobody can reach.
  chmod 0711 "$E2E_DIR"
  mkdir -p "$E2E_DIR/bin"
  cp "$E2E_BIN" "$E2E_DIR/bin/orlx"
  chmod 0755 "$E2E_DIR/bin" "$E2E_DIR/bin/orlx"
  E2E_BIN=$E2E_DIR/bin/orlx
  user=(-w "setpriv --reuid=$(id -u nobody) --regid=$(id -g nobody) --clear-groups")
fi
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

sort_by_time() {
  e2e_keys F4
  e2e_wait_for "Select Sort Criteria" 18
  e2e_keys Down Enter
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
sort_by_time
expect_end "orlx: cannot write ORLX.LOG: Disk full" "ulimit -f during a rewrite"

fresh 10
chmod 0444 "$case_dir/ORLX.LOG"
owned "$case_dir"
e2e_start -d "$case_dir" "${user[@]}"
expect_end "orlx: cannot open ORLX.LOG: Permission denied" "a read-only ORLX.LOG"

# A read-only folder: the log loads, but no new log can be made beside it
# for a sort.
fresh 10
owned "$case_dir"
chmod 0555 "$case_dir"
e2e_start -d "$case_dir" "${user[@]}"
e2e_wait_menu
sort_by_time
expect_end "orlx: cannot write ORLX.LOG: Permission denied" "a read-only directory"
chmod 0755 "$case_dir"

case_dir=$E2E_DIR/folder
rm -f "$E2E_DIR/old.log"
mkdir -p "$case_dir/ORLX.LOG"
e2e_start -d "$case_dir"
expect_end "orlx: cannot open ORLX.LOG: Path/File access error" "a folder named ORLX.LOG"
