#!/usr/bin/env bash
# A kill at each file system call of the rewrite after F4 (the sort by TIME
# of a 2,100-entry log, written in three writes): the next start finds the
# old log or the new one, byte for byte, and no ORLX.LOG.new.
set -u
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/crash_lib.sh"
crash_init 2100 "$@"

prepare() { rm -f "$E2E_WORK"/*; cp "$E2E_DIR/old.log" "$E2E_WORK/ORLX.LOG"; }
before() { e2e_sort_by_time_but_enter; }
last() { e2e_keys Enter; }

crash_boundary_trials "the sort" prepare before last
