#!/usr/bin/env bash
# Builds ORLX when needed, saying so and showing the build's progress, then
# starts it in the current directory, passing the arguments on (the time
# zone, for example: ./run.sh PST). A failed build shows what the compiler
# said.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
. "$here/tools/check_deps.sh"
ensure_deps check_build_deps

build="$here/build"
log="$(mktemp "${TMPDIR:-/tmp}/orlx-build.XXXXXX")"
trap 'rm -f "$log"' EXIT

fail_with_log() {  # what failed
  echo >&2
  echo "$1; the compiler said:" >&2
  # Everything but the progress lines.
  grep -v '^\[[^]]*\] ' "$log" >&2 || true
  exit 1
}

heading=""
if [ ! -f "$build/CMakeCache.txt" ]; then
  heading="Building ORLX (first run only)..."
  echo "$heading"
  # shellcheck disable=SC2046
  cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release $(generator_args) >"$log" 2>&1 ||
    fail_with_log "Setting up the build failed"
fi

# The build's progress on one line of the terminal (one line each when the
# output is not a terminal). The heading comes with the first step that does
# some work, so a build with nothing to do says nothing.
show_progress() {
  local line worked=""
  while IFS= read -r line; do
    printf '%s\n' "$line" >>"$log"
    [[ $line =~ ^\[[^]]*\]\ (Building|Linking|Encoding|Generating) ]] || continue
    if [ -z "$worked" ] && [ -z "$heading" ]; then echo "Building ORLX (the sources changed)..."; fi
    worked=yes
    if [ -t 1 ]; then
      local width
      width=$(tput cols 2>/dev/null || echo 80)
      printf '\r\033[K  %s' "${line:0:$((width - 3))}"
    else
      printf '  %s\n' "$line"
    fi
  done
  if [ -n "$worked" ] && [ -t 1 ]; then printf '\r\033[K'; fi
}

set +e
cmake --build "$build" --target orlx -j "$(nproc)" 2>&1 | show_progress
status=${PIPESTATUS[0]}
set -e
[ "$status" -eq 0 ] || fail_with_log "The build failed"
if [ -n "$heading" ] || grep -qE '^\[[^]]*\] (Building|Linking)' "$log"; then
  echo "Built; starting ORLX."
fi

rm -f "$log"
exec "$build/orlx" "$@"
