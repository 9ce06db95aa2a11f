#!/usr/bin/env bash
# The manual page: formatted by man and groff without a warning, and
# naming every subcommand, format and exit status that the program's own
# help lists. Usage: manual_page_test.sh PROGRAM MANUAL_PAGE
set -uo pipefail
# The page is English and man refuses a locale the machine lacks (the suite
# runs once more under a Spanish one).
export LC_ALL=C.UTF-8
program=$1
page=$2
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
[[ -z $warnings ]] || fail "man --warnings: $warnings"
warnings=$(groff -ww -z -man "$page" 2>&1)
[[ -z $warnings ]] || fail "groff -ww: $warnings"

text=$(MANWIDTH=200 man -l "$page" 2>/dev/null | col -b)
help=$("$program" --help) || fail "visor-fp3 --help failed"
for command in $(sed -n 's/^  visor-fp3 \([a-z][a-z]*\).*/\1/p' <<<"$help" | sort -u); do
  grep -q "visor-fp3 $command" <<<"$text" || fail "subcommand $command missing from the synopsis"
done
for format in $(sed -n 's/^FORMAT: //p' <<<"$help"); do
  grep -qE "(^|[ ,])$format([ ,]|$)" <<<"$(sed -n '/^FORMATS/,/^PAGE RANGES/p' <<<"$text")" ||
    fail "format $format missing from FORMATS"
done
exits=$(sed -n '/^EXIT STATUS/,$p' <<<"$text")
for status in $(sed -n '/^EXIT STATUS/,$s/^  \([0-9][0-9]*\)  .*/\1/p' <<<"$help"); do
  grep -qE "^ +$status( |$)" <<<"$exits" || fail "exit status $status missing"
done
for variable in VISOR_SMTP_PASSWORD VISOR_THREADS; do
  grep -q "$variable" <<<"$(sed -n '/^ENVIRONMENT/,/^FILES/p' <<<"$text")" || fail "$variable missing from ENVIRONMENT"
done

if ((failures > 0)); then
  echo "$failures manual page failures"
  exit 1
fi
echo "manual page: no warnings, every subcommand, format and exit status"
