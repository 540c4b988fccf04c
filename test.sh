#!/usr/bin/env bash
# Builds ORLX and runs the whole test suite twice: a Release build, then a
# build with AddressSanitizer and UndefinedBehaviorSanitizer; then runs each
# fuzz target briefly. The end-to-end tests drive the built program in tmux.
# A test that ctest reports Skipped (a tool it needs is missing) fails the
# run, named with the build it was skipped in.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
. "$here/tools/check_deps.sh"
ensure_deps check_test_deps

jobs="$(nproc)"
# Most end-to-end tests spend their time waiting for a screen, so on a
# machine of few processors more of them run at once than it has.
test_jobs=$((jobs < 4 ? 4 : jobs))
run_suite() {  # build-dir label cmake-args...
  local dir="$1" label="$2"
  shift 2
  echo "== $label =="
  cmake -S "$here" -B "$dir" $(generator_args) "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$test_jobs" | tee "$dir/ctest-output.txt"
  fail_on_skipped "$dir/ctest-output.txt" "$label"
}

# fail_on_skipped CTEST-OUTPUT LABEL: stops with the names of the tests
# that ctest's summary lists as Skipped, if any. Every tool is there by
# now, so as root a skip is a fault; as another user the cases that need
# root (another user's log) skip, which is only reported.
fail_on_skipped() {
  local skipped
  skipped=$(sed -nE 's/^[[:space:]]*[0-9]+ - (.*) \(Skipped\)$/\1/p' "$1")
  [[ -z $skipped ]] && return 0
  if [[ $(id -u) -ne 0 ]]; then
    echo "== $2: skipped, as some cases need root: ==" >&2
    sed 's/^/  - /' <<<"$skipped" >&2
    return 0
  fi
  echo "== $2: tests were skipped; each must run: ==" >&2
  sed 's/^/  - /' <<<"$skipped" >&2
  echo "Each one says why in $(dirname "$1")/Testing/Temporary/LastTest.log" >&2
  exit 1
}

run_suite "$here/build" "Release build" -DCMAKE_BUILD_TYPE=Release
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  run_suite "$here/build-asan" "AddressSanitizer + UndefinedBehaviorSanitizer build" \
  -DCMAKE_BUILD_TYPE=Debug -DORLX_SANITIZE=ON -DORLX_BENCH=OFF

# A short run of every fuzz target from its seed corpus (tools/fuzz.sh
# SECONDS for a longer one). Only a machine without clang skips it.
if try_deps check_fuzz_deps; then
  JOBS="$jobs" "$here/tools/fuzz.sh" 5
else
  echo "== Fuzzing skipped: it needs clang with its libFuzzer runtime; missing: =="
  report_missing
fi
