#!/usr/bin/env bash
# Installs what is missing, builds Dravel's benchmarks in Release mode into build-bench/ and runs
# every benchmark program, passing extra arguments to each. Each program ends with its targets,
# one "name: value (target <= limit)" line each; the script fails when any program misses one.
# Last, it reloads a generated ten-million-verb file once and prints the time and peak memory.
# With --build-only it builds them and runs nothing (CI does this, so the benchmarks keep building).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh bench
dir=build-bench
werror=OFF
[ -n "${CI:-}" ] && werror=ON
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDRAVEL_BUILD_BENCH=ON \
    -DBUILD_TESTING=OFF -DDRAVEL_BUILD_UI=ON -DDRAVEL_WERROR=$werror
cmake --build "$dir"
if [ "${1:-}" = --build-only ]; then
    exit 0
fi

# The window benchmarks run offscreen; each keeps its settings in a temporary directory.
export QT_QPA_PLATFORM=offscreen
mapfile -t benches < "$dir/bench/benchmarks.txt"
status=0
for bench in "${benches[@]}"; do
    [ -n "$bench" ] || continue
    echo "=== $(basename "$bench")"
    "$bench" "$@" || status=1
done
echo "=== big_load"
"$dir/bin/big_load" || status=1
exit $status
