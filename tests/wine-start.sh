#!/usr/bin/env bash
# Starts a test program of the Windows build under wine, and starts it again when wine failed to
# start it at all. Usage: wine-start.sh <wine> <program.exe> [arguments...]
#
# Under load, wine now and then ends a program it is starting at once, with status 1 and not a
# byte written, before the program ran any code of its own. Every Dravel test program writes
# something first thing (GoogleTest its filter or test list, a Qt test its log, named by
# DRAVEL_WINE_OUTPUT when it is a file), so status 1 with nothing written anywhere is that failed
# start and nothing else: it is said loudly on stderr and the program is started again, at most
# twice more. Any other outcome, a failed test above all, is passed on as it is, at once.
set -uo pipefail
wine=$1
shift
out=$(mktemp "${TMPDIR:-/tmp}/dravel-wine-start-XXXXXX")
err=$(mktemp "${TMPDIR:-/tmp}/dravel-wine-start-XXXXXX")
trap 'rm -f "$out" "$err"' EXIT

attempts=3
for attempt in $(seq 1 $attempts); do
    "$wine" "$@" >"$out" 2>"$err"
    status=$?
    written=$(($(stat -c %s "$out") + $(stat -c %s "$err")))
    if [ -n "${DRAVEL_WINE_OUTPUT:-}" ] && [ -f "$DRAVEL_WINE_OUTPUT" ]; then
        written=$((written + $(stat -c %s "$DRAVEL_WINE_OUTPUT")))
    fi
    if [ "$status" != 1 ] || [ "$written" != 0 ] || [ "$attempt" = $attempts ]; then break; fi
    echo "wine-start.sh: wine ended $1 with status 1 before it wrote anything (start" \
        "$attempt of $attempts failed in wine); starting it again" >&2
done
if [ "$status" = 1 ] && [ "$written" = 0 ]; then
    echo "wine-start.sh: wine ended $1 with status 1 before it wrote anything, in all" \
        "$attempts starts" >&2
fi
cat "$out"
cat "$err" >&2
exit "$status"
