#!/bin/sh
# Runs a Qt test program of the Windows build under wine and shows its log: the program's own
# output does not reach wine's console, so it writes the log into a file, shown afterwards. It is
# started through wine-start.sh, which knows the log as the program's output.
# Usage: wine-qtest.sh <wine> <test.exe> [arguments...]
wine=$1 program=$2
shift 2
log=$(mktemp "${TMPDIR:-/tmp}/dravel-qtest-XXXXXX.txt")
DRAVEL_WINE_OUTPUT=$log "$(dirname "$0")/wine-start.sh" "$wine" "$program" -o "Z:$log,txt" "$@"
status=$?
cat "$log"
rm -f "$log"
exit $status
