#!/usr/bin/env bash
# Installs what is missing, builds the libFuzzer targets with clang and runs each for a bounded
# time (seconds, default 60).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
scripts/install-deps.sh fuzz
dir=build-fuzz
CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DDRAVEL_BUILD_UI=OFF -DDRAVEL_BUILD_TESTS=OFF -DDRAVEL_BUILD_FUZZ=ON -DDRAVEL_WERROR=ON \
    -DDRAVEL_HARDENING=OFF \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined"
cmake --build "$dir"
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
cp fuzz/corpus/* "$corpus"/
"$dir"/bin/refdata_fuzz -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 "$corpus"
