#!/usr/bin/env bash
# A kill at each file system call of a rewrite in place: the sort after F4
# of a 2,100-entry log with a second hard link, which goes behind a journal
# (written, flushed, copied over the log in three writes, removed). The next
# start finishes a journal that was complete and says so, or drops one that
# was not; after it both links show the old log or the new one, byte for
# byte, and no journal is left.
set -u
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/crash_lib.sh"
crash_init 2100 "$@"

prepare() {
  rm -f "$E2E_WORK"/*
  cp "$E2E_DIR/old.log" "$E2E_WORK/ORLX.LOG"
  ln "$E2E_WORK/ORLX.LOG" "$E2E_WORK/SECOND.LOG"
}
before() { e2e_sort_by_time_but_enter; }
last() { e2e_keys Enter; }

crash_boundary_trials "the sort in place" prepare before last
