#!/usr/bin/env bash
# Checks the reader's documents: the README's sections come in a newcomer's order (what Dravel is,
# installing, using it, the data file, the settings, building, developing) and it points to
# LICENSE; the manual page has the sections a manual page is looked up for, and man and mandoc
# find nothing to warn about.
# Usage: check-docs.sh <README.md> <LICENSE> <built manual page>
set -euo pipefail
readme=$1 license=$2 manual=$3
status=0
fail() { echo "FAIL: $*" >&2; status=1; }

order=("Installing" "Using Dravel" "The data file" "Where the settings live" "Building from source"
       "Developing and testing" "License")
mapfile -t headings < <(sed -n 's/^## //p' "$readme")
at=0
for wanted in "${order[@]}"; do
    found=
    for ((i = at; i < ${#headings[@]}; i++)); do
        if [ "${headings[i]}" = "$wanted" ]; then found=$i; break; fi
    done
    if [ -z "$found" ]; then
        fail "README.md has no section '## $wanted' in its place (its sections: ${headings[*]})"
    else
        at=$((found + 1))
    fi
done
[ -s "$license" ] || fail "no LICENSE file"
grep -q '](LICENSE)' "$readme" || fail "README.md does not point to LICENSE"

for section in NAME SYNOPSIS DESCRIPTION OPTIONS FILES ENVIRONMENT 'SEE ALSO' BUGS; do
    grep -Eq "^\.SH (\"$section\"|$section)\$" "$manual" || fail "the manual page has no $section section"
done
warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$manual" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "man warns about the manual page: $warnings"
# mandoc's checks, down to matters of style (the date in .TH as YYYY-MM-DD among them).
lint=$(mandoc -Tlint -W style "$manual" 2>&1)
[ -z "$lint" ] || fail "mandoc -Tlint: $lint"
exit $status
