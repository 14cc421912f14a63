#!/usr/bin/env bash
# Checks a manual page: groff and man render it without a single warning.
# With a program given, every option that its --help lists must be in the page
# (the program's command may start with an emulator that runs it).
#   check_manpage.sh PAGE [PROGRAM...]
set -euo pipefail
page="$1"
program=("${@:2}")
status=0

warnings="$(groff -wall -man -Tutf8 "$page" 2>&1 >/dev/null)"
if [ -n "$warnings" ]; then
  echo "groff warns about $page:"; echo "$warnings"; status=1
fi

warnings="$(MANWIDTH=80 man --warnings=all -P cat -l "$page" 2>&1 >/dev/null)"
if [ -n "$warnings" ]; then
  echo "man warns about $page:"; echo "$warnings"; status=1
fi

if [ ${#program[@]} -gt 0 ]; then
  options="$("${program[@]}" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u)"
  [ -n "$options" ] || { echo "${program[*]} --help lists no options"; status=1; }
  for option in $options; do
    if ! grep -qF -- "${option//-/\\-}" "$page"; then
      echo "$page does not describe $option"; status=1
    fi
  done
fi
exit $status
