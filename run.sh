#!/usr/bin/env bash
# Builds ORLX when needed and starts it in the current directory, passing the
# arguments on (the time zone, for example: ./run.sh PST).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
. "$here/tools/check_deps.sh"
check_build_deps
stop_if_missing

build="$here/build"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release $(generator_args) >/dev/null
fi
cmake --build "$build" --target orlx -j "$(nproc)" >/dev/null
exec "$build/orlx" "$@"
