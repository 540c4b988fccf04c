#!/usr/bin/env bash
# A sort of a hard-linked 4,000-entry log rewritten in place, its copy cut
# short by SIGKILL at its second write to the log (strace), and what comes
# next: a start from the other folder finishes it and its work stays; a
# query from either folder refuses the half-copied log; another user, whose
# start cannot reach the journal in the first user's state folder, is
# refused with the folder to finish it in; a log restored or edited by hand
# after the crash is left as it is and the journal kept aside, and so is
# the journal of a log saved over as a new file; a mark that
# names no journal of the log is said and left, every file as it was; and queries
# during a slowed copy read the old or the new log or say it is being
# rewritten, never a mixture.
set -u
source "$(dirname "$0")/lib.sh"
e2e_need_command strace
e2e_init "$@"
export LC_ALL=C
tool=$(dirname "$E2E_BIN")/orlx_log_tool
A=$E2E_DIR/A B=$E2E_DIR/B
"$tool" make 4000 "$E2E_DIR/old.log" || e2e_fail "no sample log"
: >"$E2E_DIR/empty.csv"
e2e_record 1 0100 "Added by hand" "9410" >"$E2E_DIR/record"

fresh() {  # the old log in A, a hard link to it in B, no state
  rm -rf "$A" "$B" "$E2E_DIR"/state*
  mkdir -p "$A" "$B"
  cp "$E2E_DIR/old.log" "$A/ORLX.LOG"
  ln "$A/ORLX.LOG" "$B/ORLX.LOG"
}
journals() { find "$E2E_DIR" -name '*.journal' | wc -l; }
kept() { find "$E2E_DIR" -name '*.kept' | wc -l; }
# query DIR args...: a query run in DIR; exit code in $code, answer in
# $E2E_DIR/out and $E2E_DIR/err.
query() {
  local dir=$1
  shift
  (cd "$dir" && "$E2E_BIN" "$@" >"$E2E_DIR/out" 2>"$E2E_DIR/err" </dev/null)
  code=$?
}
# start DIR [env...]: what a start does before the screen, without one: a
# dry-run import of nothing, which finishes or refuses as a start does.
start() {
  local dir=$1
  shift
  (cd "$dir" && env "$@" "$E2E_BIN" --import "$E2E_DIR/empty.csv" --dry-run \
    >"$E2E_DIR/out" 2>"$E2E_DIR/err" </dev/null)
  code=$?
}
# sort_under DIR STRACE [WORDS [e2e_start args...]]: the sort by time in
# DIR, in a terminal, under strace with these options on the writes to the
# log, WORDS between strace and the program (setpriv ...).
sort_under() {
  local dir=$1 opts=$2 words=${3:-}
  shift 2
  shift $(($# > 0))
  e2e_start -d "$dir" -w "strace -f -o /dev/null -P $dir/ORLX.LOG -e trace=pwrite64 $opts $words" "$@"
  e2e_wait_menu 20
  e2e_sort_by_time
}
# cut_short DIR [WORDS [e2e_start args...]]: the copy cut at its second
# write to the log: the run is killed, the log is neither old nor new, a
# journal is left.
cut_short() {
  sort_under "$1" "-e inject=pwrite64:signal=KILL:when=2" "${@:2}"
  e2e_wait_exit 20
  e2e_assert_eq "$E2E_EXIT" 137 "exit code of the run killed in the copy"
  cmp -s "$1/ORLX.LOG" "$E2E_DIR/old.log" && e2e_fail "the kill came before the copy"
  cmp -s "$1/ORLX.LOG" "$E2E_DIR/new.log" && e2e_fail "the kill came after the copy"
  (($(journals) == 1)) || e2e_fail "no journal left by the cut-short copy"
}

# The new log and both listings, from a sort that is not cut short.
fresh
sort_under "$A" ""
deadline=$(($(e2e_now_ms) + 20000))
until ! cmp -s "$A/ORLX.LOG" "$E2E_DIR/old.log" && (($(journals) == 0)); do
  (($(e2e_now_ms) > deadline)) && e2e_fail "the sort did not end"
  sleep 0.05
done
e2e_quit
cp "$A/ORLX.LOG" "$E2E_DIR/new.log"
query "$A" --list && cp "$E2E_DIR/out" "$E2E_DIR/new.list"
cp "$E2E_DIR/old.log" "$A/ORLX.LOG"
query "$A" --list && cp "$E2E_DIR/out" "$E2E_DIR/old.list"
cmp -s "$E2E_DIR/old.list" "$E2E_DIR/new.list" && e2e_fail "the sort changed nothing"

# 1. Hard-linked folders: queries from both refuse; a start in B finishes
# the rewrite and its new entry stays through the next start in A.
fresh
cut_short "$A"
for dir in "$A" "$B"; do
  for how in --list --csv; do
    query "$dir" "$how"
    e2e_assert_eq "$code" 2 "exit code of $how in $dir after the cut"
    e2e_assert_eq "$(cat "$E2E_DIR/err")" \
      "ORLX.LOG is half-rewritten; finish it by starting ORLX in $A" "$how in $dir"
    [[ -s $E2E_DIR/out && $how == --list ]] && e2e_fail "$how in $dir printed entries"
  done
done
e2e_start -d "$B"
e2e_wait_menu 20
e2e_add_entry 0100 "Added in B" "9410" 4001
e2e_quit
e2e_assert_eq "$E2E_EXIT" 0 "exit code of the start in B"
e2e_assert_shows "finished the rewrite a run that ended half-way left"
head -c 264000 "$A/ORLX.LOG" | cmp -s - "$E2E_DIR/new.log" || e2e_fail "B did not finish the sort"
e2e_start -d "$A"
e2e_wait_menu 20
e2e_quit
e2e_assert_not_shows "finished the rewrite"
e2e_assert_eq "$(stat -c %s "$A/ORLX.LOG")" 264066 "length of the log after the start in A"
query "$A" --find "Added in B"
e2e_assert_eq "$code" 0 "the entry made in B, found from A"
(($(journals) + $(kept) == 0)) || e2e_fail "a journal is left after the starts"

# 2. Two state folders: the log's folder takes no new file from the user
# nobody, so the journal of nobody's run goes to its state folder; a start
# of nobody's with another state folder finishes it from the mark, while
# another user's start cannot read it and is refused, naming the folder.
if e2e_as_nobody; then
  as() { echo "setpriv --reuid=$(id -u "$1") --regid=$(id -g "$1") --clear-groups"; }
  for who in other-state other-user; do
    fresh
    chmod 0666 "$A/ORLX.LOG"
    chmod 0555 "$A"
    mkdir -m 0700 "$E2E_DIR/stateA" "$E2E_DIR/stateB"
    chown nobody "$E2E_DIR/stateA" "$E2E_DIR/stateB"
    cut_short "$A" "$(as nobody)" -e "XDG_STATE_HOME=$E2E_DIR/stateA"
    [[ -n $(find "$E2E_DIR/stateA" -name '*.journal') ]] || e2e_fail "the journal is not in the state folder"
    query "$A" --list
    e2e_assert_eq "$code" 2 "exit code of a query with the journal in another state folder"
    if [[ $who == other-user ]]; then
      (cd "$A" && $(as daemon) env XDG_STATE_HOME=/nonexistent "$E2E_BIN" --import \
        "$E2E_DIR/empty.csv" --dry-run >"$E2E_DIR/out" 2>"$E2E_DIR/err" </dev/null)
      code=$?
      e2e_assert_eq "$code" 1 "exit code of another user's start"
      e2e_assert_eq "$(head -n 1 "$E2E_DIR/err")" \
        "ORLX.LOG is half-rewritten; finish it by starting ORLX in $A" "another user's start"
      e2e_assert_eq "$(sed -n 2p "$E2E_DIR/err")" \
        "orlx: its journal is neither beside it nor in a state folder of this user's; this start leaves it alone" \
        "why another user's start leaves the journal alone"
      cmp -s "$A/ORLX.LOG" "$E2E_DIR/old.log" && e2e_fail "the refused start changed the log"
      (($(journals) == 1)) || e2e_fail "the refused start took the journal"
    fi
    (cd "$A" && $(as nobody) env XDG_STATE_HOME="$E2E_DIR/stateB" "$E2E_BIN" --import \
      "$E2E_DIR/empty.csv" --dry-run >"$E2E_DIR/out" 2>"$E2E_DIR/err" </dev/null)
    code=$?
    e2e_assert_eq "$code" 0 "exit code of a start with another state folder ($who)"
    grep -q "finished the rewrite" "$E2E_DIR/err" || e2e_fail "not finished: $(cat "$E2E_DIR/err")"
    cmp -s "$A/ORLX.LOG" "$E2E_DIR/new.log" || e2e_fail "$who: the log is not the new one"
    (($(journals) == 0)) || e2e_fail "$who: the journal is left"
    chmod 0755 "$A"
  done
else
  e2e_skip_part "two state folders and another user (needs root to run as nobody and daemon)"
fi

# 3. After the crash the log is restored or edited by hand: it is left as
# it is, the journal kept aside, and said.
head -c 198000 "$E2E_DIR/old.log" >"$E2E_DIR/backup.log"
for how in restored-in-place restored-new-file edited; do
  fresh
  cut_short "$A"
  inode=$(stat -c %i "$A/ORLX.LOG")
  case $how in
    restored-in-place) cat "$E2E_DIR/backup.log" >"$A/ORLX.LOG" ;;
    restored-new-file) rm "$A/ORLX.LOG" "$B/ORLX.LOG" && cp "$E2E_DIR/backup.log" "$A/ORLX.LOG" ;;
    edited) cat "$E2E_DIR/record" >>"$A/ORLX.LOG" ;;
  esac
  cp "$A/ORLX.LOG" "$E2E_DIR/changed.log"
  start "$A"
  e2e_assert_eq "$code" 0 "exit code of the start after the log was $how"
  cmp -s "$A/ORLX.LOG" "$E2E_DIR/changed.log" || e2e_fail "$how: the start changed the log"
  if [[ $how != restored-new-file || $(stat -c %i "$A/ORLX.LOG") == "$inode" ]]; then
    (($(journals) == 0)) || e2e_fail "$how: the journal is still to be picked up"
    grep -q "is not the file a rewrite that ended half-way left.*journal kept as .*\.journal\.kept" \
      "$E2E_DIR/err" || e2e_fail "$how: not said: $(cat "$E2E_DIR/err")"
    (($(kept) == 1)) || e2e_fail "$how: no journal kept aside"
  fi
  query "$A" --list
  e2e_assert_eq "$code" 0 "exit code of a query after the log was $how"
done

# A log saved over as a new file after the crash, as an editor saves (the
# link in B keeps the old inode, so the new file has another): the start in
# A keeps the old inode's journal aside and says so, once.
fresh
cut_short "$A"
cp "$E2E_DIR/backup.log" "$A/saved" && mv "$A/saved" "$A/ORLX.LOG"
start "$A"
e2e_assert_eq "$code" 0 "exit code of the start after the log was saved over"
cmp -s "$A/ORLX.LOG" "$E2E_DIR/backup.log" || e2e_fail "saved over: the start changed the log"
grep -q "journal of a rewrite cut short on a file no longer in the folder of ORLX.LOG.* is kept as .*\.journal\.kept" \
  "$E2E_DIR/err" || e2e_fail "saved over: not said: $(cat "$E2E_DIR/err")"
(($(journals) == 0 && $(kept) == 1)) || e2e_fail "saved over: the journal is not kept aside"
start "$A"
e2e_assert_eq "$(cat "$E2E_DIR/err")" "" "the second start after the log was saved over"

# 4. A mark is data: one that names no journal of the log (ORLX.TXT, the
# log itself, the other link, a FIFO, a path with ..) is said in one line
# at the start, which goes on; every file keeps its name and bytes, the
# mark stays, and a query reads the log.
fresh
printf 'export\r\n' >"$A/ORLX.TXT"
mkfifo "$A/fifo"
snapshot() { (cd "$E2E_DIR" && find A B -printf '%p %y %s\n' | sort && find A B -type f -exec md5sum {} + | sort); }
setmark() { python3 -c 'import os, sys; os.setxattr(sys.argv[1], "user.orlx.journal", sys.argv[2].encode() + b"\0" + sys.argv[3].encode())' "$@"; }
if e2e_part_needs "marks naming no journal" python3; then
  for named in "$A/ORLX.TXT" "$A/ORLX.LOG" "$B/ORLX.LOG" "$A/fifo" "$B/../A/$(stat -c 'orlx-%d-%i.journal' "$A/ORLX.LOG")"; do
    setmark "$A/ORLX.LOG" "$named" "$B"
    before=$(snapshot)
    start "$A"
    e2e_assert_eq "$code" 0 "exit code of a start with a mark naming $named"
    e2e_assert_eq "$(cat "$E2E_DIR/err")" \
      "orlx: ORLX.LOG: its rewrite mark (user.orlx.journal) names no journal of this file; the mark and what it names are left as they are" \
      "what a start says of a mark naming $named"
    e2e_assert_eq "$(snapshot)" "$before" "the files after a start with a mark naming $named"
    e2e_assert_eq "$(python3 -c 'import os, sys; print(os.getxattr(sys.argv[1], "user.orlx.journal").split(b"\0")[0].decode())' "$A/ORLX.LOG")" \
      "$named" "the mark after the start"
    query "$B" --list
    e2e_assert_eq "$code" 0 "exit code of a query with a mark naming $named"
    cmp -s "$E2E_DIR/out" "$E2E_DIR/old.list" || e2e_fail "a query with a mark naming $named did not list the log"
  done
fi

# 5. Queries during a copy slowed to 1.5 s a write (its three writes last
# well past a query's 2 s wait for the lock): each one is the old or
# the new listing, or exit 2 "being rewritten"; at least one came during
# the copy.
fresh
sort_under "$A" "-e inject=pwrite64:delay_enter=1500000"
deadline=$(($(e2e_now_ms) + 30000 * E2E_SLACK))
until (($(journals) > 0)); do
  (($(e2e_now_ms) > deadline)) && e2e_fail "no journal during the slowed sort"
  sleep 0.01
done
old=0 new=0 busy=0
while (($(journals) > 0)); do
  (($(e2e_now_ms) > deadline)) && e2e_fail "the slowed copy did not end"
  query "$B" --list
  if [[ $code == 2 ]]; then
    e2e_assert_eq "$(cat "$E2E_DIR/err")" "ORLX.LOG is being rewritten" "a refused query"
    busy=$((busy + 1))
  elif cmp -s "$E2E_DIR/out" "$E2E_DIR/old.list"; then
    old=$((old + 1))
  elif cmp -s "$E2E_DIR/out" "$E2E_DIR/new.list"; then
    new=$((new + 1))
  else
    e2e_fail "a query during the copy printed neither the old nor the new log (exit $code)"
  fi
done
((busy > 0)) || e2e_fail "no query came during the copy"
e2e_quit
cmp -s "$A/ORLX.LOG" "$E2E_DIR/new.log" || e2e_fail "the slowed sort did not write the new log"
e2e_pass "cut-short copies finished from the other link, refused to another user, kept aside after a restore or an edit; queries during the slowed copy: $old old, $new new, $busy being rewritten, none mixed"
