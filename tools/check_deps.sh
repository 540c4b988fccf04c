# Checks for the tools and libraries ORLX needs and installs what is
# missing from Debian's packages when it can (as root, with apt-get);
# otherwise names the missing packages and stops. Sourced by run.sh,
# test.sh and tools/fuzz.sh: ensure_deps check_build_deps (or
# check_test_deps, check_fuzz_deps); try_deps does the same but returns 1
# instead of stopping.

missing=()   # what is missing, with its package, for the message
packages=()  # the Debian packages that bring it

need() {  # what package
  missing+=("$1 (Debian package $2)")
  packages+=("$2")
}

need_command() {  # command package
  command -v "$1" >/dev/null 2>&1 || need "$1" "$2"
}

need_file() {  # path package
  [ -e "$1" ] || need "$1" "$2"
}

need_header() {  # header package
  local dir
  for dir in /usr/include /usr/local/include /usr/include/x86_64-linux-gnu /usr/include/aarch64-linux-gnu; do
    [ -e "$dir/$1" ] && return 0
  done
  need "$1" "$2"
}

check_build_deps() {
  need_command cmake cmake
  need_command c++ g++
  need_command make make
  need_header ncursesw/curses.h libncurses-dev
  need_header hamlib/rig.h libhamlib-dev
}

check_test_deps() {
  check_build_deps
  need_header gtest/gtest.h libgtest-dev
  need_command tmux tmux
  # Tests of the clock run the program on a fixed instant with libfaketime
  # preloaded; the import test turns the log tool's code page text into
  # UTF-8 to compare with the screen.
  "$(dirname "${BASH_SOURCE[0]}")/../tests/e2e/faked_clock" --library >/dev/null 2>&1 ||
    need libfaketime faketime
  need_command iconv libc-bin
  # The rig-control test tunes Hamlib's dummy rig behind a rigctld.
  need_command rigctld libhamlib-utils
  need_command rigctl libhamlib-utils
  # The crash tests kill the program at chosen system calls of a rewrite.
  need_command strace strace
  # The charset test drives the program on a pseudo-terminal of its own and
  # builds an ISO-8859-1 locale into a temporary folder.
  need_command python3 python3
  need_command localedef libc-bin
  need_file /usr/share/i18n/locales/en_US locales
  need_file /usr/share/i18n/charmaps/ISO-8859-1.gz locales
  # The reception test reads the ADIF output back with the npm package
  # adif-parser-ts under node, which npm installs into a cache folder.
  need_command node nodejs
  need_command npm npm
  # The install test renders the manual page and finds it with man.
  need_command groff groff-base
  need_command man man-db
}

# The fuzz targets: clang and its libFuzzer runtime, found by linking an
# empty target.
check_fuzz_deps() {
  need_command clang clang
  need_command clang++ clang
  if command -v clang++ >/dev/null 2>&1; then
    local probe
    probe=$(mktemp -d)
    echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' \
      >"$probe/probe.cpp"
    clang++ -fsanitize=fuzzer "$probe/probe.cpp" -o "$probe/probe" >/dev/null 2>&1 ||
      need "the libFuzzer runtime" libclang-rt-dev
    rm -rf "$probe"
  fi
}

# try_deps CHECK: runs the check; installs what is missing when it may,
# then checks again; returns 1 with the list when something is still missing.
try_deps() {
  missing=()
  packages=()
  "$1"
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then
    local unique
    unique=$(printf '%s\n' "${packages[@]}" | sort -u | tr '\n' ' ')
    echo "Installing the Debian packages ORLX needs: $unique"
    # shellcheck disable=SC2086
    if apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $unique >/dev/null; then
      missing=()
      packages=()
      "$1"
      [ ${#missing[@]} -eq 0 ] && return 0
    fi
  fi
  return 1
}

# The missing list and how to install it.
report_missing() {
  local m
  for m in "${missing[@]}"; do echo "  - $m" >&2; done
  echo "Install with: apt-get install <package>" >&2
}

# ensure_deps CHECK: as try_deps, but stops when something is still missing.
ensure_deps() {
  try_deps "$1" && return 0
  echo "ORLX cannot be built here; missing:" >&2
  report_missing
  exit 1
}

# Ninja when present, else make.
generator_args() {
  if command -v ninja >/dev/null 2>&1; then echo "-G Ninja"; fi
}
