#!/usr/bin/env bash
# cmake --install under a temporary prefix puts the program in bin/ and the
# manual page in share/man/man1/, and both work from there.
# Without groff or man that part is skipped, and the test exits 77.
set -u
source "$(dirname "$0")/../e2e/lib.sh"
build=${1:?usage: $0 build-dir}
prefix=$(mktemp -d "${TMPDIR:-/tmp}/orlx-install.XXXXXX")
E2E_AT_EXIT+=('rm -rf "$prefix"')
trap e2e_exit EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >"$prefix/install.txt" 2>&1 ||
  { cat "$prefix/install.txt" >&2; fail "cmake --install failed"; }
[[ -x $prefix/bin/orlx ]] || fail "no bin/orlx under the prefix"
[[ -f $prefix/share/man/man1/orlx.1 ]] || fail "no share/man/man1/orlx.1 under the prefix"
version=$("$prefix/bin/orlx" --version) || fail "the installed orlx --version failed"
[[ $version == "ORLX "* ]] || fail "the installed orlx says \"$version\""
grep -qF "\"$version\"" "$prefix/share/man/man1/orlx.1" ||
  fail "the manual page is not for $version"
echo "ok: program and manual page installed under the prefix"

# The page renders without a warning, and man finds it through MANPATH.
if e2e_part_needs "the page rendered by groff" groff; then
  warnings=$(groff -man -Tutf8 -ww -z "$prefix/share/man/man1/orlx.1" 2>&1)
  [[ -z $warnings ]] || fail "groff warns about the manual page: $warnings"
fi
# At 80 columns every line of the page fits, the examples' too.
if e2e_part_needs "the page at 80 columns" groff python3; then
  wide=$(groff -man -Tutf8 -rLL=80n -P-cbou "$prefix/share/man/man1/orlx.1" 2>/dev/null |
    python3 -c 'import sys
for line in sys.stdin.buffer.read().decode("utf-8").splitlines():
    if len(line) > 80: print(len(line), line)')
  [[ -z $wide ]] || fail "lines of the manual page are wider than 80 columns: $wide"
  echo "ok: the manual page fits 80 columns"
fi
# Every .nf block is closed by its .fi before the next one or the next
# section: groff does not warn about one left open, it runs the rest of the
# page on unfilled.
unclosed=$(awk '/^\.nf/ { if (open) print FILENAME ":" open; open = FNR }
                /^\.fi/ { if (!open) print FILENAME ":" FNR " (.fi without .nf)"; open = 0 }
                /^\.SH/ { if (open) print FILENAME ":" open; open = 0 }
                END { if (open) print FILENAME ":" open }' "$prefix/share/man/man1/orlx.1")
[[ -z $unclosed ]] || fail "an .nf block of the manual page is not closed by .fi: $unclosed"
echo "ok: every .nf block of the manual page is closed"

if e2e_part_needs "man orlx" man; then
  # man's sandbox would refuse the calls of a preloaded library (faketime).
  page=$(MAN_DISABLE_SECCOMP=1 MANPATH="$prefix/share/man" MANWIDTH=80 man -P cat orlx 2>&1) ||
    fail "man does not find orlx under the prefix: $page"
  grep -q "log book for shortwave listeners" <<<"$page" || fail "man shows another page: $page"
  grep -q "ORLX_EMS_PAGES" <<<"$page" || fail "the page lacks ORLX_EMS_PAGES"
  echo "ok: man orlx shows the page"
fi
