#!/usr/bin/env bash
# In an ISO-8859-1 locale the screen goes out in ISO-8859-1: the letters
# the set has as its own bytes, lines through the terminal's line-drawing
# set, characters neither side has as "?" and an arrow the terminal cannot
# draw as its plain stand-in; a letter typed in ISO-8859-1 is stored in the
# code page. The program runs in a pseudo-terminal of its own, since tmux
# would convert its output; the locale is built into a temporary folder.
# A space cuts the title short at start-up and at the end.
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
e2e_init "$@"
e2e_need_command python3
export LC_ALL=C
e2e_latin1_locale

# One entry whose station holds é, the smiley (code 1), the up arrow
# (code 24) and a double line (code 205).
printf '\001\0001200Caf\202 \001 \030 \315%21s%-30s' '' 9410 >"$E2E_WORK/ORLX.LOG"

F1=$'\\eOP' F3=$'\\eOR' F8=$'\\e[19~'
(cd "$E2E_WORK" && env -i PATH="$PATH" TERM=xterm LANG=en_US.ISO-8859-1 LOCPATH="$E2E_LOCALES" \
  python3 "$here/pty_run.py" "$E2E_DIR/out.bin" \
  'send: ' 'wait:Select Main Menu' quiet:300 \
  "send:$F3" 'wait:Left/Right=500 recs' quiet:300 'send:\e' quiet:400 \
  "send:$F1" 'wait:F1 = Validate' quiet:300 'send:\r' quiet:200 'send:1300\r' quiet:200 \
  'send:Z\xe9ro' quiet:200 "send:$F1" quiet:300 'send:\e' quiet:400 "send:$F8" 'send: ' \
  -- "$E2E_BIN")
e2e_assert_eq "$?" 0 "exit code"

python3 - "$E2E_DIR/out.bin" <<'PY' || e2e_fail "the output is not ISO-8859-1 as it should be"
import re
import sys
out = open(sys.argv[1], "rb").read()
checks = [
    ("the entry's line: é as 0xE9, ? for the smiley, ^ for the arrow",
     b"Sunday    1200 Caf\xe9 ? ^ " in out),
    ("no byte above 0x7F but é", set(b for b in out if b > 0x7F) == {0xE9}),
    ("lines through the line-drawing set",
     re.search(rb"\x1b\(0(?:\x1b\[[\d;]*m)*[qxlkmj]", out) is not None),
    ("no UTF-8 double line", "═".encode() not in out),
]
for what, ok in checks:
    print(("ok    " if ok else "FAIL  ") + what)
sys.exit(0 if all(ok for _, ok in checks) else 1)
PY
e2e_pass "the screen goes out in ISO-8859-1"

station=$(dd if="$E2E_WORK/ORLX.LOG" bs=1 skip=$((66 + 6)) count=4 2>/dev/null | od -An -tx1 | tr -d ' ')
e2e_assert_eq "$station" "5a82726f" "the typed station Zéro in code page 437"
e2e_pass "a letter typed in ISO-8859-1 is stored in the code page"
