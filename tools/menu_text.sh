#!/usr/bin/env bash
# Writes tools/menu_text.ld, the list of the functions a run executes from
# its start to the main menu, which the link puts first in the program's
# code. Each page of code a run touches brings in the pages around it:
# with this code side by side, a run at the main menu maps a few pages of
# the program instead of most of it.
#
#   tools/menu_text.sh [BUILD_DIR]    (build by default: its log tool makes the log)
#
# Builds the program with gcc's coverage counters in BUILD_DIR-menu, runs it
# in a private tmux server on a 5000-entry log to the main menu, has it
# write its counters there and end (signal RTMIN+3, which a small piece
# linked into that build only answers), and reads which functions ran from
# gcov's report.
# Run it again when the code a start runs has changed much (the memory
# benchmark's program_kB shows it).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:-$here/build}" && pwd)"
logtool="$build/orlx_log_tool"
profile="$build-menu"
for tool in tmux gcov python3; do
  command -v "$tool" >/dev/null || { echo "menu_text: $tool is not installed" >&2; exit 1; }
done
[ -x "$logtool" ] || { echo "menu_text: no log tool at $logtool (build the tests)" >&2; exit 1; }

mkdir -p "$profile"
# The counters written at signal RTMIN+3, while the run waits at the menu.
printf '%s\n' '#include <unistd.h>' '#include <csignal>' 'extern "C" void __gcov_dump();' \
  'static const bool kArmed = (std::signal(SIGRTMIN + 3, [](int) { __gcov_dump(); _exit(0); }), true);' \
  >"$profile/menu_dump.cpp"
c++ -c -O2 -o "$profile/menu_dump.o" "$profile/menu_dump.cpp"
cmake -S "$here" -B "$profile" -DCMAKE_BUILD_TYPE=Release -DORLX_TESTS=OFF -DORLX_BENCH=OFF \
  -DORLX_MENU_TEXT=OFF -DCMAKE_CXX_FLAGS=--coverage \
  "-DCMAKE_EXE_LINKER_FLAGS=--coverage $profile/menu_dump.o" >/dev/null
rm -f "$profile/orlx"  # linked again with this piece
cmake --build "$profile" -j4 --target orlx >/dev/null
find "$profile" -name '*.gcda' -delete

work="$(mktemp -d "${TMPDIR:-/tmp}/orlx-menu.XXXXXX")"
socket="orlx-menu-$$"
t() { tmux -L "$socket" -f /dev/null "$@"; }
cleanup() {
  t kill-server >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
"$logtool" make 5000 "$work/ORLX.LOG"
wait_for() {  # text
  local tries=0
  until t capture-pane -p -t orlx | grep -qF -- "$1"; do
    tries=$((tries + 1))
    [ $tries -lt 400 ] || { echo "menu_text: \"$1\" did not show" >&2; exit 1; }
    sleep 0.05
  done
}
t new-session -d -s orlx -x 80 -y 25 -c "$work" \
  "exec env TERM=xterm-256color LANG=C.UTF-8 $profile/orlx"
wait_for "Select Main Menu Option"
kill -s RTMIN+3 "$(t list-panes -t orlx -F '#{pane_pid}')"
# The run ends once its counters are written.
tries=0
while t has-session -t orlx 2>/dev/null; do
  tries=$((tries + 1))
  [ $tries -lt 400 ] || { echo "menu_text: the run did not write its counters" >&2; exit 1; }
  sleep 0.05
done
[ -n "$(find "$profile" -name main.cpp.gcda)" ] || { echo "menu_text: no counters" >&2; exit 1; }

# Every function that ran, by its symbol; the sections of its copies
# (.isra, .constprop, .part) come with it.
(cd "$profile" && find . -name '*.gcda' -print0 |
  xargs -0 gcov --json-format --stdout 2>/dev/null) |
  python3 -c '
import json, sys
names = set()
for line in sys.stdin:
    line = line.strip()
    if not line.startswith("{"):
        continue
    for f in json.loads(line).get("files", []):
        for fn in f.get("functions", []):
            if fn.get("execution_count", 0) > 0:
                names.add(fn["name"])
                # A lambda called through a function pointer runs its
                # static _FUN too (not const, as its operator() is).
                at = fn["name"].rfind("_clE")
                if at >= 0:
                    fun = fn["name"][:at] + "_4_FUNE" + fn["name"][at + 4:]
                    names.add(fun.replace("_ZNK", "_ZN", 1))
print("/* Written by tools/menu_text.sh: the functions a run executes from its")
print("   start to the main menu, first in the code. */")
print("SECTIONS")
print("{")
print("  .text.menu :")
print("  {")
print("    *(.text.startup .text.startup.*)")
print("    *Scrt1.o(.text) *crti.o(.text) *crtn.o(.text) *crtbeginS.o(.text)")
for member in ("new_op.o", "del_op.o", "del_ops.o", "guard.o", "tree.o", "chrono.o"):
    print("    *libstdc++.a:%s(.text .text.*)" % member)
for name in sorted(names):
    print("    *(.text.%s .text.%s.* .text.unlikely.%s)" % (name, name, name))
# The constructors, destructors and assignments the compiler writes itself
# have no counters in the report: all those of the program come along.
for ns in ("3app", "3ops", "7logbook", "6screen", "2ui", "8platform", "5entry", "6browse"):
    print("    *(.text._ZN%s*C[12]E* .text._ZN%s*D[012]Ev .text._ZN%s*aSE*)" % (ns, ns, ns))
print("  }")
print("}")
print("INSERT BEFORE .text;")
print("/* The constants only a few commands read, after the others. */")
print("SECTIONS")
print("{")
print("  .rodata.cold : { *(.rodata.orlx_cold) }")
print("}")
print("INSERT AFTER .rodata;")
' >"$here/tools/menu_text.ld"
echo "menu_text: $(grep -c '^    \*(\.text\._' "$here/tools/menu_text.ld") functions in tools/menu_text.ld"
