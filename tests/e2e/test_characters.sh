#!/usr/bin/env bash
# Characters the code page lacks. Typed into a field, one whose nearest
# form is a single character goes in as that form ("RÁDIO Bjørnøya" is
# stored as "RADIO Bjornoya"), and one without such a form (€, ☃) rings
# the bell and is not typed; at the main menu, in the day chooser, in the
# list and in Track Mode the same key is ignored without a sound. The
# import stores the nearest form too, a longer one included, and "?" only
# for what has none, and counts both; --find bjorn then finds the typed
# entry and the imported one. The zone word shows with only a-z made
# capitals ("zürich" as ZüRICH). The full-screen run is in the C locale
# (LC_ALL=C), the queries in C.UTF-8: both set here, none taken from the
# machine.
set -u
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_need_command od
export LC_ALL=C
log=$E2E_WORK/ORLX.LOG

# no_bell WHAT: nothing copied since e2e_copy_output rang the bell.
no_bell() {
  if grep -qaF $'\a' "$E2E_DIR/output"; then e2e_fail "$1 rang the bell"; fi
}

# The runner script is read by sh, which knows no $'...': the word is
# written into it as it is, quoted in a UTF-8 locale.
LC_ALL=C.UTF-8 e2e_start -e LC_ALL=C -- zürich
e2e_wait_menu
e2e_wait_for "Time Zone : ZüRICH " 6
e2e_assert_not_shows "Z├╝RICH"
e2e_pass "the zone word comes from the terminal's set, a-z in capitals"

# Each silent place: the keys typed there, then a key whose effect is
# drawn; up to that drawing no bell.
e2e_copy_output
e2e_type "€☃"
e2e_keys F1
e2e_copied_until "F1 = Validate"
no_bell "€ at the main menu"
e2e_wait_for "Sunday" 6
e2e_copy_output
e2e_type "€"
e2e_keys Down
e2e_copied_until "Monday"
no_bell "€ in the day chooser"
e2e_keys Up Enter
e2e_type "1200"
e2e_keys Enter
# The station field: € rings the bell and is left out; Á, ø and Ø go in
# as their letters.
e2e_copy_output
e2e_type "RÁDIO €Bjørnøya"
e2e_wait_output $'\a'
e2e_tmux pipe-pane -t "$E2E_PANE"
e2e_wait_for "RADIO Bjornoya" 13
e2e_keys Enter
e2e_type "9410"
e2e_keys Enter F1
e2e_wait_for "Records : 1 " 4
e2e_keys Escape
e2e_wait_menu
e2e_pass "typed into a field: the nearest form, or the bell"

e2e_keys F3
e2e_wait_for "Left/Right=500 recs" 25
e2e_copy_output
e2e_type "€"
e2e_keys Escape
e2e_copied_until "Select Main Menu"
no_bell "€ in the list"
e2e_wait_menu
e2e_keys F5
e2e_wait_gone "$E2E_MENU"
e2e_copy_output
e2e_type "€"
e2e_keys Escape
e2e_copied_until "Select Main Menu"
no_bell "€ in Track Mode"
e2e_wait_menu
e2e_pass "elsewhere the same key is ignored without a sound"
e2e_quit
e2e_assert_eq "$E2E_EXIT" 0 "exit code after F8"

e2e_record 1 1200 "RADIO Bjornoya" "9410" >"$E2E_DIR/expected.log"
cmp "$log" "$E2E_DIR/expected.log" >&2 || {
  od -c "$log" >&2
  e2e_fail "ORLX.LOG does not hold the typed entry as RADIO Bjornoya"
}
e2e_pass "typed \"RÁDIO Bjørnøya\" is stored as \"RADIO Bjornoya\""

# The import, from Latin-1: ø o, Þ TH, © (C); ¤ has no form.
printf 'kHz;Time(UTC);Days;ITU;Station;Lng;Target;Remarks;P;Start;Stop;\n' >"$E2E_DIR/sked.csv"
printf '6000;0200-0300;;NOR;Bj\370rn\370ya Radio;E;Eu;;1;;\n' >>"$E2E_DIR/sked.csv"
printf '7000;0300-0400;;ISL;\336ing \251 \244;E;Eu;;1;;\n' >>"$E2E_DIR/sked.csv"
report=$(cd "$E2E_WORK" && env LC_ALL=C.UTF-8 "$E2E_BIN" --import "$E2E_DIR/sked.csv")
e2e_assert_eq "$?" 0 "the import's exit status"
for row in '  entries added                           2' \
  '  characters stored in nearest form       4' \
  '  characters stored as "?"                1'; do
  grep -qxF -- "$row" <<<"$report" || e2e_fail "the import's report lacks \"$row\": $report"
done
{
  e2e_record 1 1200 "RADIO Bjornoya" "9410"
  e2e_record 10 0200 "NOR - Bjornoya Radio" "6000"
  e2e_record 10 0300 "ISL - THing (C) ?" "7000"
} >"$E2E_DIR/expected.log"
cmp "$log" "$E2E_DIR/expected.log" >&2 || {
  od -c "$log" >&2
  e2e_fail "the import did not store the nearest forms"
}
e2e_pass "the import stores the nearest forms and counts them"

found=$(cd "$E2E_WORK" && env LC_ALL=C.UTF-8 "$E2E_BIN" --find bjorn)
e2e_assert_eq "$?" 0 "the exit status of --find bjorn"
e2e_assert_eq "$found" "Sunday    1200 RADIO Bjornoya                 9410
Daily     0200 NOR - Bjornoya Radio           6000" "what --find bjorn prints"
found=$(cd "$E2E_WORK" && env LC_ALL=C.UTF-8 "$E2E_BIN" --find "bjørn")
e2e_assert_eq "$found" "Sunday    1200 RADIO Bjornoya                 9410
Daily     0200 NOR - Bjornoya Radio           6000" "what --find bjørn prints"
e2e_pass "--find bjorn and bjørn find the typed entry and the imported one"
