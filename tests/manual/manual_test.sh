#!/bin/sh
# The manual page formats without a warning and documents every option of
# the program's usage text.
# Usage: manual_test.sh MANUAL_PAGE PROGRAM
set -eu
page=$1 zorv=$2
warnings=$(groff -man -ww -z "$page" 2>&1)
[ -z "$warnings" ] || { echo "FAIL: groff warns:"; echo "$warnings"; exit 1; }
missing=""
for option in $("$zorv" --help | grep -o -- '--[a-z-]*' | sort -u); do
    escaped=$(printf '%s' "$option" | sed 's/-/\\\\-/g')
    grep -q -- "$escaped" "$page" || missing="$missing $option"
done
[ -z "$missing" ] || { echo "FAIL: not in the manual page:$missing"; exit 1; }
echo "manual page clean, every option documented"
