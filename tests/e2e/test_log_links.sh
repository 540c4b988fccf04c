#!/usr/bin/env bash
# The log however it is reached: a linked ORLX.LOG stays a link across a
# sort (F4), with the target rewritten; two folders whose ORLX.LOG lead to
# one file make one run, the second refused, and so is an import; a folder
# that may be written but not read (0333) is guarded too; a FIFO or a
# device in the log's place is refused at once, never waited on.
#
# Root reads any folder whatever its mode, so as root the 0333 case runs as
# the user nobody.
set -u
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
export LC_ALL=C
menu="Select Main Menu Option using FUNCTION keys"
tool=$(dirname "$E2E_BIN")/orlx_log_tool
refusal="ORLX is already running in this directory"

# A log kept in a folder of its own, reached from two others by links.
mkdir -p "$E2E_DIR/real" "$E2E_DIR/a" "$E2E_DIR/b"
"$tool" make 200 "$E2E_DIR/real/ORLX.LOG" || e2e_fail "no sample log"
cp "$E2E_DIR/real/ORLX.LOG" "$E2E_DIR/old.log"
ln -s ../real/ORLX.LOG "$E2E_DIR/a/ORLX.LOG"
ln -s "$E2E_DIR/real/ORLX.LOG" "$E2E_DIR/b/ORLX.LOG"

e2e_start -d "$E2E_DIR/a"
e2e_wait_menu
first=$E2E_PANE

# The second folder: refused while the first runs, the import too.
e2e_start -k -d "$E2E_DIR/b"
e2e_wait_exit
e2e_assert_eq "$E2E_EXIT" 1 "exit code of a run on the same log from another folder"
e2e_assert_shows "$refusal"
e2e_tmux kill-session -t "$E2E_PANE"
E2E_PANE=$first
(cd "$E2E_DIR/b" && "$E2E_BIN" --import - >"$E2E_DIR/out" 2>"$E2E_DIR/err" </dev/null)
e2e_assert_eq "$?" 1 "exit code of an import on the same log from another folder"
grep -qF "$refusal" "$E2E_DIR/err" || e2e_fail "the import says \"$(cat "$E2E_DIR/err")\""
e2e_pass "two folders linked to one log: the second run and an import are refused"

# The sort rewrites the target; the link stays, and a run from the other
# folder is still kept out by the new log's lock.
e2e_sort_by_time
e2e_wait_for "$menu" 18
[[ -L $E2E_DIR/a/ORLX.LOG ]] || e2e_fail "ORLX.LOG is no longer a link"
cmp -s "$E2E_DIR/real/ORLX.LOG" "$E2E_DIR/old.log" && e2e_fail "the sort did not reach the target"
e2e_assert_eq "$(stat -c %s "$E2E_DIR/real/ORLX.LOG")" 13200 "size of the sorted log"
e2e_assert_eq "$(ls -A "$E2E_DIR/a" "$E2E_DIR/real" | grep -c '\.new$')" 0 "temporaries left"
e2e_start -k -d "$E2E_DIR/b"
e2e_wait_exit
e2e_assert_eq "$E2E_EXIT" 1 "exit code of a run from the other folder after the sort"
e2e_assert_shows "$refusal"
e2e_tmux kill-session -t "$E2E_PANE"
E2E_PANE=$first
cp "$E2E_DIR/real/ORLX.LOG" "$E2E_DIR/sorted.log"
e2e_keys F8
e2e_wait_exit
e2e_assert_eq "$E2E_EXIT" 0 "exit code after F8"
cmp -s "$E2E_DIR/real/ORLX.LOG" "$E2E_DIR/sorted.log" || e2e_fail "the log changed after the sort"
e2e_pass "a linked log stays linked across F4, and its new file stays locked"

# A folder that may be written but not read.
user=()
closed=$E2E_DIR/closed
mkdir -p "$closed"
"$tool" make 10 "$closed/ORLX.LOG" || e2e_fail "no sample log"
if [[ $(id -u) == 0 ]]; then
  e2e_as_nobody
  chown -R nobody:"$(id -g nobody)" "$closed"
  user=("${E2E_USER[@]}")
fi
chmod 0333 "$closed"
e2e_start -d "$closed" "${user[@]}"
e2e_wait_menu
first=$E2E_PANE
e2e_start -k -d "$closed" "${user[@]}"
e2e_wait_exit
e2e_assert_eq "$E2E_EXIT" 1 "exit code of a second run in a 0333 folder"
e2e_assert_shows "$refusal"
e2e_tmux kill-session -t "$E2E_PANE"
E2E_PANE=$first
e2e_keys F8
e2e_wait_exit
e2e_assert_eq "$E2E_EXIT" 0 "exit code of the first run in a 0333 folder"
chmod 0755 "$closed"
e2e_pass "a folder that cannot be read: one run, the second refused"

# Not a file: refused at once, with what it is, and nothing blocks.
odd=$E2E_DIR/odd
mkdir -p "$odd"
mkfifo "$odd/ORLX.LOG"
(cd "$odd" && timeout 10 "$E2E_BIN" --import - >"$E2E_DIR/out" 2>"$E2E_DIR/err" </dev/null)
code=$?
[[ $code == 124 ]] && e2e_fail "the import onto a FIFO hung"
e2e_assert_eq "$code" 1 "exit code of an import onto a FIFO"
grep -qF "orlx: ORLX.LOG is a FIFO, not a regular file" "$E2E_DIR/err" || e2e_fail "the import onto a FIFO says \"$(cat "$E2E_DIR/err")\""
e2e_start -d "$odd"
e2e_wait_exit 10
e2e_assert_eq "$E2E_EXIT" 1 "exit code of a start on a FIFO"
e2e_assert_shows "orlx: ORLX.LOG is a FIFO, not a regular file"
e2e_assert_not_shows "Beta"
rm "$odd/ORLX.LOG"
ln -s /dev/null "$odd/ORLX.LOG"
e2e_start -d "$odd"
e2e_wait_exit 10
e2e_assert_eq "$E2E_EXIT" 1 "exit code of a start on /dev/null"
e2e_assert_shows "orlx: ORLX.LOG is a device, not a regular file"
e2e_pass "a FIFO or a device as ORLX.LOG is refused at once"

# A temporary a crash left beside the log goes at the next start, and at
# the next import, before anything else is done.
tidy=$E2E_DIR/tidy
mkdir -p "$tidy"
"$tool" make 10 "$tidy/ORLX.LOG" || e2e_fail "no sample log"
echo "half a log" >"$tidy/ORLX.LOG.new"
e2e_start -d "$tidy"
e2e_wait_menu
[[ -e $tidy/ORLX.LOG.new ]] && e2e_fail "the start left ORLX.LOG.new"
e2e_keys F8
e2e_wait_exit
echo "half a log" >"$tidy/ORLX.LOG.new"
(cd "$tidy" && "$E2E_BIN" --import - >"$E2E_DIR/out" 2>"$E2E_DIR/err" </dev/null)
e2e_assert_eq "$?" 0 "exit code of an import of nothing"
[[ -e $tidy/ORLX.LOG.new ]] && e2e_fail "the import left ORLX.LOG.new"
e2e_pass "a leftover ORLX.LOG.new goes at the next start and the next import"
