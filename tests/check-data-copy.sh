#!/usr/bin/env bash
# Checks that the build keeps the program's bin/dravel.dat in step with data/dravel.dat: the copy
# is a build output of its own (made again when missing, without relinking the program), an
# edit of data/dravel.dat reaches it with the next build, and an edit made to the copy after
# that stays until data/dravel.dat changes again. The edit of data/dravel.dat is simulated by
# moving its modification time forward; its content is never touched, and the time is put back.
# Usage: check-data-copy.sh <build dir> <data/dravel.dat>
set -euo pipefail
build=$1 source=$2
copy=$build/bin/dravel.dat

fail() { echo "FAIL: $*" >&2; exit 1; }
stamp=$(mktemp)
touch -r "$source" "$stamp"
trap 'touch -r "$stamp" "$source"; rm -f "$stamp"; cp "$source" "$copy"' EXIT
data() { cmake --build "$build" --target dravel_data >/dev/null; }

rm -f "$copy"
data
cmp -s "$source" "$copy" || fail "building the data target made no copy of data/dravel.dat"

printf 'stale\r\n' >"$copy"
touch "$source"
data
cmp -s "$source" "$copy" || fail "the build kept a copy older than data/dravel.dat"

printf 'edited copy\r\n' >"$copy"
data
[ "$(cat "$copy")" = $'edited copy\r' ] || fail "the build overwrote an edit made to the copy"
echo "ok: $copy follows $source"
