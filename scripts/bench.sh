#!/usr/bin/env bash
# Installs what is missing, builds Dravel's benchmarks in Release mode into build-bench/ and runs
# every benchmark program, passing extra arguments to each. Each program ends with its targets,
# one "name: value (target <= limit)" line each; the script fails when any program misses one.
# Last, it reloads a generated ten-million-verb file once and prints the time and peak memory.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh bench
dir=build-bench
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDRAVEL_BUILD_BENCH=ON \
    -DDRAVEL_BUILD_TESTS=OFF -DDRAVEL_BUILD_UI=ON
cmake --build "$dir"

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
