# Helpers for the crash tests, on top of lib.sh: strace watches the file
# system calls a rewrite makes on ORLX.LOG, its temporary ORLX.LOG.new, its
# journal and their folder, and kills the program at a chosen one of them
# (or slows each of them down for kills at random moments).
#
#   source "$(dirname "$0")/crash_lib.sh"   # after lib.sh and e2e_init
#   crash_need_strace                        # exit 77 without a working strace
#   crash_watch                              # the paths of the log as it is now
#   e2e_start -w "$(crash_strace "$E2E_DIR/t" -e inject=write:signal=KILL:when=3)"
#   crash_boundaries TRACE FROM [TO]         # the rewrite's calls: NAME ORDINAL SIGNATURE
#   crash_killed_at TRACE NAME ORDINAL SIGNATURE
#   crash_boundary_trials WHAT PREPARE BEFORE LAST   # a kill at each call, checked
#
# The boundaries are found in a recorded run, not counted in advance: a
# change in how ORLX writes (a bigger buffer, a lock or a mark more) changes
# the list, and every call on it gets its own trial.
#
# strace counts the calls for when=N only among those it traces, and -P
# makes it trace only the calls on the watched paths: the N-th write to the
# watched files stays the N-th however much ORLX writes to the terminal
# meanwhile, so the ordinal of a call in the recorded run is its ordinal in
# every trial (and each trial checks from its own trace that it died there).
# A journal in the state folder ($XDG_STATE_HOME/orlx) is not watched: the
# tests keep theirs beside the log.

# What a start says about a rewrite a crash left half-way. These are the
# only words the crash tests match; change them here.
CRASH_SAYS_FINISHED="finished the rewrite a run that ended half-way left"
# What it says about a journal that was not complete and is dropped (empty:
# it drops it without a word).
CRASH_SAYS_DROPPED=""

# The journal of an in-place rewrite, beside the log: its name as stat -c
# makes it from the log, as a regular expression, and as a glob.
CRASH_JOURNAL_NAME='orlx-%d-%i.journal'
CRASH_JOURNAL_RE='orlx-[0-9]+-[0-9]+[.]journal'
CRASH_JOURNAL_GLOB='*.journal'

# Every call that changes a file, a folder or a lock.
CRASH_CALLS=write,writev,pwrite64,pwritev,pwritev2,fsync,fdatasync,sync_file_range
CRASH_CALLS+=,rename,renameat,renameat2,link,linkat,unlink,unlinkat,ftruncate,truncate,fallocate
CRASH_CALLS+=,fsetxattr,setxattr,lsetxattr,fremovexattr,removexattr,lremovexattr,flock,fcntl

CRASH_WATCH=()

# Exits 77 (skipped) when strace is missing or cannot trace here.
crash_need_strace() {
  e2e_need_command strace
  strace -f -o /dev/null true 2>/dev/null || e2e_skip "strace cannot trace processes here"
}

# crash_init ENTRIES BINARY: the start of a crash script: the test's
# terminal and folders, strace, the C locale, and a log of ENTRIES entries
# made by the log tool as $E2E_DIR/old.log.
crash_init() {
  local entries=$1
  shift
  e2e_init "$@"
  crash_need_strace
  export LC_ALL=C
  "$(dirname "$E2E_BIN")/orlx_log_tool" make "$entries" "$E2E_DIR/old.log" || e2e_fail "no sample log"
}

# crash_watch: the -P words for ORLX.LOG in $E2E_WORK as it is now, its
# temporary, its journal and the folder itself, each as ORLX names it
# (relative to the folder, its working folder) and as strace names an open
# descriptor (the absolute path). Call it again after the log was replaced:
# the journal's name holds the log's inode number.
crash_watch() {
  local dir=$E2E_WORK f journal
  journal=$(stat -c "$CRASH_JOURNAL_NAME" "$dir/ORLX.LOG") || e2e_fail "no ORLX.LOG to watch"
  CRASH_WATCH=(-P "$dir")
  for f in ORLX.LOG ORLX.LOG.new "$journal"; do CRASH_WATCH+=(-P "$f" -P "$dir/$f"); done
}

# crash_strace TRACE [strace words...]: the words that run a program under
# strace, writing the watched calls with their times and paths to TRACE.
# A sanitizer build leaves out its leak check, which cannot run traced.
crash_strace() {
  local trace=$1
  shift
  rm -f "$trace"
  printf 'strace -f -ttt -y -o %q -e trace=%s,openat' "$trace" "$CRASH_CALLS"
  printf ' %q' "${CRASH_WATCH[@]}" "$@" env "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
}

# crash_calls TRACE: every traced call of TRACE, one a line:
#   TIME PID NAME ORDINAL BOUNDARY DONE SIGNATURE
# ORDINAL counts the calls of that name of that process so far (what
# when=N counts), BOUNDARY is 1 for a call that changes a file or a lock
# (fcntl only when it sets a lock), DONE is 1 when the call returned (0: the
# program died in it), SIGNATURE is the call without its result,
# its descriptor numbers, the data it writes and the journal's inode.
crash_calls() {
  awk -v calls=",$CRASH_CALLS," -v journal="$CRASH_JOURNAL_RE" '
    $2 ~ /^[0-9]+\.[0-9]+$/ && $3 ~ /^[a-z0-9_]+\(/ {
      name = $3
      sub(/\(.*/, "", name)
      n[$1 SUBSEP name]++
      s = $0
      sub(/^[0-9]+ +[0-9.]+ +/, "", s)
      gsub(/"([^"\\]|\\.)*"\.\.\./, "S", s)
      gsub(/[0-9]+</, "<", s)
      gsub(journal, "JOURNAL", s)
      done = s !~ / = \?$/ && s !~ /<unfinished \.\.\.>$/
      sub(/ <unfinished \.\.\.>$/, "", s)
      sub(/ += [^=]*$/, "", s)
      b = index(calls, "," name ",") > 0 && (name != "fcntl" || s ~ /F_(OFD_)?SETLKW?/)
      print $2, $1, name, n[$1 SUBSEP name], b ? 1 : 0, done ? 1 : 0, s
    }' "$1"
}

# crash_boundaries TRACE FROM [TO]: the calls that change a file or a lock
# between the times FROM and TO (seconds since the epoch, as
# EPOCHREALTIME), one a line: NAME ORDINAL SIGNATURE.
crash_boundaries() {
  crash_calls "$1" | awk -v from="$2" -v to="${3:-}" '
    $5 == 1 && $1 + 0 >= from + 0 && (to == "" || $1 + 0 <= to + 0) {
      s = $0
      sub(/^[^ ]+ +[^ ]+ +[^ ]+ +[^ ]+ +[^ ]+ +[^ ]+ +/, "", s)
      print $3, $4, s
    }'
}

# crash_time_of TRACE TEXT: the time of the first call that holds TEXT.
crash_time_of() { grep -F -- "$2" "$1" | head -n 1 | awk '{ print $2 }'; }

# crash_killed_at TRACE NAME ORDINAL SIGNATURE: true when the program of
# TRACE died of SIGKILL in that call (its last one), its NAME-th ORDINAL.
crash_killed_at() {
  grep -q '+++ killed by SIGKILL +++' "$1" || return 1
  local last
  last=$(crash_calls "$1" | tail -n 1)
  [[ -n $last ]] || return 1
  local _time _pid name ordinal _b _done sig
  read -r _time _pid name ordinal _b _done sig <<<"$last"
  [[ $name == "$2" && $ordinal == "$3" && $sig == "$4" ]]
}

# crash_landed_at AT TRACE NAME ORDINAL SIGNATURE: crash_killed_at; when
# false, says on stderr where the trace of trial AT ended instead.
crash_landed_at() {
  crash_killed_at "$2" "$3" "$4" "$5" && return 0
  echo "$1: the kill did not land there; the trace ends with:" >&2
  tail -n 3 "$2" >&2
  return 1
}

# crash_killed TRACE: true when the program of TRACE died of SIGKILL.
crash_killed() { grep -q '+++ killed by SIGKILL +++' "$1"; }

# crash_done TRACE FROM: how many calls that change a file or a lock the
# program of TRACE made after FROM and finished, and how many it began.
crash_done() {
  crash_calls "$1" | awk -v from="$2" '
    $5 == 1 && $1 + 0 >= from + 0 { began++; done += $6 }
    END { print done + 0, began + 0 }'
}

# crash_check_order BOUNDARIES WHAT: the rewrite of BOUNDARIES (lines of
# crash_boundaries) puts its work on the disk before it goes on. A new
# log written beside the old one is flushed before it takes the log's name,
# and the folder after the rename; a journal's body is flushed before its
# header is written, and the whole journal, and its folder, before the
# first byte of the log is written, and the log is flushed before
# the journal goes; the log itself is never written without one of the
# two. A kill cannot tell a missing flush (the data stays in the page
# cache), so the order is checked on the recorded calls. CRASH_FILE names
# another file rewritten so (ORLX.LOG when unset).
crash_check_order() {
  local problem
  problem=$(awk -v file="${CRASH_FILE:-ORLX.LOG}" '
    BEGIN { name_re = file; gsub(/\./, "[.]", name_re) }
    function target(s,   a) {
      a = s
      sub(/^[a-z0-9_]+\(/, "", a)
      sub(/,.*$/, "", a)
      sub(/\)$/, "", a)
      if (a ~ /JOURNAL/) return "journal"
      if (a ~ (name_re "[.]new")) return "temp"
      if (a ~ (name_re "[>\"]")) return "log"
      return "folder"
    }
    {
      name = $1
      s = $0
      sub(/^[^ ]+ +[^ ]+ +/, "", s)
      t = target(s)
      i = NR
      writes = name ~ /^(p?writev?|pwrite64|pwritev2|ftruncate|truncate)$/
      flush = name ~ /^(fsync|fdatasync)$/
      if (writes) { last[t] = i; if (!(t in first)) first[t] = i }
      # The journal is its body behind a header of zeros, then the header
      # at offset 0: the body must be on the disk before the header makes
      # it count.
      if (writes && t == "journal" && s ~ /, 0\)$/ && !header) header = i
      if (writes && t == "journal" && !header) body = i
      if (flush) flushes[t] = flushes[t] " " i
      if (name ~ /^rename/ && s ~ (name_re "[.]new")) renamed = i
      if (name ~ /^unlink/ && s ~ /JOURNAL/ && !unlinked) unlinked = i
    }
    function flushed(t, after, before,   k, n, f) {
      n = split(flushes[t], f, " ")
      for (k = 1; k <= n; k++) if (f[k] + 0 > after && f[k] + 0 < before) return 1
      return 0
    }
    END {
      if (("log" in last) && !("temp" in last) && !("journal" in last))
        print file " is written in place with neither a temporary nor a journal"
      if ("temp" in last) {
        if (!renamed) { print file ".new is written but never renamed"; exit }
        if (!flushed("temp", last["temp"], renamed)) print file ".new is not flushed between its last write and its rename"
        if (!flushed("folder", renamed, NR + 1)) print "the folder is not flushed after the rename"
      }
      if ("journal" in last) {
        if (!("log" in first)) { print "the journal is written but the log never"; exit }
        if (!header) print "the journal is never given its header"
        else if (body && !flushed("journal", body, header)) print "the journal is not flushed between its body and its header"
        if (!flushed("journal", last["journal"], first["log"])) print "the journal is not flushed between its last write and the first write to the log"
        if (!flushed("folder", first["journal"], first["log"])) print "the folder is not flushed between the journal'"'"'s first write and the first write to the log"
        if (!unlinked) { print "the journal is never removed"; exit }
        if (!flushed("log", last["log"], unlinked)) print "the log is not flushed between its last write and the journal'"'"'s removal"
      }
    }' "$1")
  [[ -z $problem ]] || e2e_fail "$2: $problem"$'\n'"$(cat "$1")"
}

# crash_journal_state LOG NEW: after a kill, 0 when no journal is left
# beside LOG, 2 when one is left but LOG is NEW already (the kill came
# after the copy was complete and its mark taken away, before the journal
# went), else 1.
crash_journal_state() {
  compgen -G "$(dirname "$1")/$CRASH_JOURNAL_GLOB" >/dev/null || { echo 0; return; }
  if cmp -s "$1" "$2"; then echo 2; else echo 1; fi
}

# crash_judge WHAT JOURNAL_LEFT SAID_FINISHED SAID_DROPPED LOG OLD NEW:
# after the start that followed a kill, LOG is OLD or NEW byte for byte
# (printed: old or new), no temporary and no journal is left beside it, and
# what the start said fits: a journal the kill left was finished (NEW, the
# start says so) or dropped (OLD; the start says so where CRASH_SAYS_DROPPED
# has words); one left behind a log that was NEW already leaves it NEW,
# whatever the start says; and without one the start finished nothing.
crash_judge() {
  local what=$1 left=$2 finished=$3 dropped=$4 log=$5 which
  which=$(e2e_old_or_new "$log" "$6" "$7" "$what") || exit 1
  local dir
  dir=$(dirname "$log")
  [[ ! -e $log.new ]] || e2e_fail "$what: $(basename "$log").new is still there after the next start"
  if compgen -G "$dir/$CRASH_JOURNAL_GLOB" >/dev/null; then
    e2e_fail "$what: a journal is still there after the next start: $(ls "$dir")"
  fi
  if [[ $left == 2 ]]; then
    [[ $which == new ]] || e2e_fail "$what: the log was the new one before the start, and is not after it"
  elif [[ $left == 1 ]]; then
    if [[ $finished == 1 && $which != new ]]; then
      e2e_fail "$what: the start says it finished the rewrite, but the log is the old one"
    elif [[ $finished == 0 && $which != old ]]; then
      e2e_fail "$what: the start left the journal's new log without saying it finished it"
    elif [[ $finished == 0 && -n $CRASH_SAYS_DROPPED && $dropped == 0 ]]; then
      e2e_fail "$what: the start dropped the journal without saying \"$CRASH_SAYS_DROPPED\""
    fi
  elif [[ $finished == 1 ]]; then
    e2e_fail "$what: no journal was left, yet the start says it finished a rewrite"
  fi
  echo "$which"
}

# crash_said TEXT FILE: 1 when FILE holds TEXT, else 0 (also for no TEXT).
crash_said() {
  if [[ -n $1 ]] && grep -qF -- "$1" "$2"; then echo 1; else echo 0; fi
}

# The program's process id in the current terminal, also under strace.
crash_pid() {
  local pane tracer
  pane=$(e2e_pane_format '#{pane_pid}') || return 1
  tracer=$(pgrep -P "$pane" -x strace) || {
    pgrep -P "$pane" -x orlx
    return
  }
  pgrep -P "$tracer" -x orlx
}

# crash_wait_end [SECONDS]: until the program of the current terminal has
# ended (0, its exit code in E2E_EXIT) or is back at the main menu (1, it
# was not killed).
crash_wait_end() {
  local deadline=$(($(e2e_now_ms) + ${1:-20} * 1000))
  while :; do
    if e2e_screen -J | grep -qF -- "$E2E_EXIT_MARK"; then
      e2e_wait_exit
      return 0
    fi
    if e2e_shows "$E2E_MENU"; then return 1; fi
    (($(e2e_now_ms) > deadline)) && e2e_fail "the program neither ended nor came back to the menu"
    sleep 0.02
  done
}

# crash_monotone OUTCOMES WHAT: the outcomes of the kills in the order of
# the calls ("old new ...") never go back from the new log to the old one.
crash_monotone() {
  [[ " $1 " != *" new "*" old "* ]] || e2e_fail "$2: a kill at a later call left the old log after an earlier one left the new one: $1"
}

# crash_next_start AT FILE OLD NEW: after a kill, the next full-screen
# start in the work folder and what it leaves: without a journal left FILE
# must be OLD or NEW byte for byte already, and stay so; after the start it
# must be one of them by crash_judge, AT naming the trial. Sets
# CRASH_JOURNAL (crash_journal_state before the start), CRASH_FINISHED (1
# when the start said it finished a rewrite) and CRASH_WHICH (old or new).
crash_next_start() {
  local at=$1 file=$2 old=$3 new=$4 before_start=""
  CRASH_JOURNAL=$(crash_journal_state "$file" "$new")
  # Without a journal nothing can mend the file: it must be whole already.
  if [[ $CRASH_JOURNAL == 0 ]]; then
    before_start=$(e2e_old_or_new "$file" "$old" "$new" "$at, before the next start") || exit 1
  fi
  e2e_start
  e2e_wait_menu 18
  e2e_quit
  e2e_assert_eq "$E2E_EXIT" 0 "$at: exit code of the next start"
  e2e_screen -J >"$E2E_DIR/said"
  CRASH_FINISHED=$(crash_said "$CRASH_SAYS_FINISHED" "$E2E_DIR/said")
  CRASH_WHICH=$(crash_judge "$at" "$CRASH_JOURNAL" "$CRASH_FINISHED" \
    "$(crash_said "$CRASH_SAYS_DROPPED" "$E2E_DIR/said")" "$file" "$old" "$new") || exit 1
  [[ -z $before_start || $CRASH_WHICH == "$before_start" ]] ||
    e2e_fail "$at: $(basename "$file") was the $before_start one after the kill, the $CRASH_WHICH one after the next start"
}

# crash_boundary_trials WHAT PREPARE BEFORE LAST: a kill at each call of a
# rewrite in the full-screen program. PREPARE puts the old log in place
# ($E2E_DIR/old.log, maybe with a second link SECOND.LOG), BEFORE gives
# every key of the operation from the main menu but the last, LAST the last
# one. A run under strace that is not interrupted records the calls the
# rewrite makes after LAST and the new log ($E2E_DIR/new.log); then each of
# those calls is a trial: the program is killed there, the start after it
# must show the old or the new log, byte for byte, and finish or drop a
# journal the kill left. Fails unless every kill landed at its call.
crash_boundary_trials() {
  local what=$1 prepare=$2 before=$3 last=$4
  local log=$E2E_WORK/ORLX.LOG rec=$E2E_DIR/record.trace trace=$E2E_DIR/trial.trace
  local list=$E2E_DIR/boundaries from to
  $prepare
  crash_watch
  e2e_start -w "$(crash_strace "$rec")"
  e2e_wait_menu 18
  $before
  from=$EPOCHREALTIME
  $last
  e2e_wait_menu 30
  to=$EPOCHREALTIME
  e2e_quit
  e2e_assert_eq "$E2E_EXIT" 0 "exit code of $what under strace"
  cp "$log" "$E2E_DIR/new.log"
  cmp -s "$log" "$E2E_DIR/old.log" && e2e_fail "$what did not change the log"
  crash_boundaries "$rec" "$from" "$to" >"$list"
  [[ -s $list ]] || e2e_fail "$what: strace saw no call of the rewrite"$'\n'"$(cat "$rec")"
  crash_check_order "$list" "$what"
  echo "$what: the rewrite's calls: $(awk '{ printf "%s ", $1 }' "$list")"

  local tried=0 landed=0 old=0 new=0 left=0 finished=0 dropped=0 outcomes=""
  local name ordinal sig at
  while read -r -u 3 name ordinal sig; do
    tried=$((tried + 1))
    at="$what, kill $tried at $name #$ordinal: $sig"
    $prepare
    crash_watch
    e2e_start -w "$(crash_strace "$trace" -e "inject=$name:signal=KILL:when=$ordinal")"
    e2e_wait_menu 18
    $before
    $last
    if ! crash_wait_end 30; then
      echo "$at: the kill did not come; the program went back to the menu" >&2
      e2e_quit
    elif crash_landed_at "$at" "$trace" "$name" "$ordinal" "$sig"; then
      landed=$((landed + 1))
    fi
    crash_next_start "$at" "$log" "$E2E_DIR/old.log" "$E2E_DIR/new.log"
    if [[ -e $E2E_WORK/SECOND.LOG ]] && ! cmp -s "$log" "$E2E_WORK/SECOND.LOG"; then
      e2e_fail "$at: the two links of the log differ after the next start"
    fi
    ((CRASH_JOURNAL)) && left=$((left + 1))
    if [[ $CRASH_WHICH == old ]]; then old=$((old + 1)); else new=$((new + 1)); fi
    ((CRASH_JOURNAL && CRASH_FINISHED)) && finished=$((finished + 1))
    ((CRASH_JOURNAL && !CRASH_FINISHED)) && dropped=$((dropped + 1))
    outcomes+=" $CRASH_WHICH"
  done 3<"$list"
  local summary="$what: $tried calls of the rewrite, $landed kills landed at their call;"
  summary+=" $old left the old log, $new the new one; $left left a journal ($finished finished, $dropped dropped)"
  ((landed > 0 && landed == tried)) || e2e_fail "$summary; only $landed of $tried kills landed inside the rewrite"
  crash_monotone "$outcomes" "$what"
  e2e_pass "$summary; none a mixture"
}

# For kills at random moments: the words for crash_strace that slow each
# watched call down by CRASH_DELAY_US microseconds (half before it, half
# after), so that a rewrite of a few milliseconds takes long enough for a
# random kill to come in the middle of it.
CRASH_DELAY_US=${CRASH_DELAY_US:-10000}
crash_slowly() {
  printf '%s\n' -e "inject=$CRASH_CALLS:delay_enter=$((CRASH_DELAY_US / 2)):delay_exit=$((CRASH_DELAY_US / 2))"
}

# crash_span TRACE FROM: seconds from FROM to the last call that changes a
# file or a lock in TRACE (the time an uninterrupted rewrite takes).
crash_span() {
  crash_calls "$1" | awk -v from="$2" '$5 == 1 && $1 + 0 >= from + 0 { last = $1 }
    END { printf "%.3f\n", last ? last - from : 0 }'
}

# crash_kill_within SECONDS PID: kill -9 at a random moment of the next
# SECONDS, then waits until the program is gone.
crash_kill_within() {
  sleep "$(awk -v s="$1" -v r="$RANDOM" 'BEGIN { printf "%.3f", s * r / 32767 }')"
  kill -9 "$2" 2>/dev/null
  while kill -0 "$2" 2>/dev/null; do sleep 0.01; done
}

# crash_landed TRACE FROM CALLS: 1 when the kill of TRACE came inside the
# rewrite that began after FROM and makes CALLS calls: after its first call
# began and before its last one returned; else 0.
crash_landed() {
  local returned began
  read -r returned began < <(crash_done "$1" "$2")
  if crash_killed "$1" && ((began > 0 && returned < $3)); then echo 1; else echo 0; fi
}
