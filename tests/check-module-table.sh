#!/usr/bin/env bash
# Checks that docs/architecture.md's module table names every C++ source file of every module:
# each folder at the top of the source tree that holds C++ sources (but the benchmarks, the fuzz
# targets, the packaging and the tests) has a row, and its row names each of the folder's own
# sources in backticks, by the file's name (`platform_posix.cpp`) or by its unit's (`datafile`
# for datafile.cpp and datafile.h; `programfacts.h` for programfacts.h.in). A module's tests/ and
# resources/ hold no sources of its own.
# Usage: check-module-table.sh <source dir>
set -euo pipefail
root=$1
doc=$root/docs/architecture.md
status=0
problem() {
    echo "$doc: $*" >&2
    status=1
}

declare -A rows
row='^\| `([^`/]+)/` \|(.*)$'
while IFS= read -r line; do
    if [[ $line =~ $row ]]; then rows[${BASH_REMATCH[1]}]=${BASH_REMATCH[2]}; fi
done <"$doc"
[ ${#rows[@]} -gt 0 ] || problem "no module table"

for dir in "$root"/*/; do
    module=$(basename "$dir")
    case $module in
    bench | fuzz | packaging | tests | debian | docs | scripts | data | cmake | build*) continue ;;
    esac
    files=()
    for path in "$dir"*.cpp "$dir"*.h "$dir"*.h.in; do
        [ -f "$path" ] && files+=("$(basename "$path")")
    done
    [ ${#files[@]} -gt 0 ] || continue
    if [ -z "${rows[$module]+set}" ]; then
        problem "$module/ holds sources but has no row in the module table"
        continue
    fi
    named=" $(grep -o '`[^`]*`' <<<"${rows[$module]}" | tr -d '`' | tr '\n' ' ') "
    for file in "${files[@]}"; do
        header=${file%.in}  # programfacts.h.in is programfacts.h once generated
        unit=${header%.*}
        [[ $named == *" $file "* || $named == *" $header "* || $named == *" $unit "* ]] ||
            problem "the $module/ row does not name $file (as \`$unit\` or \`$header\`)"
    done
done
for module in "${!rows[@]}"; do
    [ -d "$root/$module" ] || problem "the module table has a row for $module/, which is not there"
done
[ $status -eq 0 ] && echo "ok: the module table names every source of its modules"
exit $status
