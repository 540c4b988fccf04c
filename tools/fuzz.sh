#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang in build-fuzz and runs
# them side by side for SECONDS each (60 unless given), starting from the
# seed corpus in fuzz/corpus/<target> and what earlier runs kept in
# build-fuzz/corpus/<target>. A crash, a sanitizer report or a hang is
# written to build-fuzz/findings/ and makes the script fail.
#
#   tools/fuzz.sh [SECONDS]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
. "$root/tools/check_deps.sh"
ensure_deps check_fuzz_deps

seconds="${1:-60}"
build="$root/build-fuzz"
jobs="${JOBS:-$(nproc)}"
targets=(screen_image input_decoder load_log journal_mark schedule read_receptions site_list)

echo "== libFuzzer targets, ${seconds}s each =="
CC=clang CXX=clang++ cmake -S "$root" -B "$build" $(generator_args) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DORLX_FUZZ=ON -DORLX_TESTS=OFF -DORLX_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs" >/dev/null

mkdir -p "$build/findings"
pids=()
for t in "${targets[@]}"; do
  mkdir -p "$build/corpus/$t"
  # New inputs go to the first folder; the seeds in the repository stay as
  # they are.
  "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$build/findings/$t-" "$build/corpus/$t" "$root/fuzz/corpus/$t" \
    >"$build/fuzz_$t.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  log="$build/fuzz_$t.log"
  status=0
  wait "${pids[$i]}" || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  if [ "$status" -ne 0 ]; then
    failed=1
    echo "fuzz_$t: FINDING after ${runs:-?} executions (exit $status); see $log and $build/findings/" >&2
    grep -m 8 -E 'ERROR|SUMMARY|runtime error|check failed|Test unit written' "$log" >&2 || true
  else
    echo "fuzz_$t: ${runs:-?} executions in ${seconds}s, no finding"
  fi
done
exit "$failed"
