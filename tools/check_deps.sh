# Checks for the tools and libraries ORLX needs, naming the Debian package of
# whatever is missing. Sourced by run.sh and test.sh; call need_* functions.

missing=()

need_command() {  # command package
  command -v "$1" >/dev/null 2>&1 || missing+=("$1 (Debian package $2)")
}

need_header() {  # header package
  local found=""
  for dir in /usr/include /usr/local/include /usr/include/x86_64-linux-gnu /usr/include/aarch64-linux-gnu; do
    [ -e "$dir/$1" ] && found=yes
  done
  [ -n "$found" ] || missing+=("$1 (Debian package $2)")
}

check_build_deps() {
  need_command cmake cmake
  need_command c++ g++
  need_command make make
  need_header ncursesw/curses.h libncurses-dev
}

check_test_deps() {
  check_build_deps
  need_header gtest/gtest.h libgtest-dev
  need_command tmux tmux
}

stop_if_missing() {
  if [ ${#missing[@]} -gt 0 ]; then
    echo "ORLX cannot be built here; missing:" >&2
    for m in "${missing[@]}"; do echo "  - $m" >&2; done
    echo "Install with: apt-get install <package>" >&2
    exit 1
  fi
}

# Ninja when present, else make.
generator_args() {
  if command -v ninja >/dev/null 2>&1; then echo "-G Ninja"; fi
}
