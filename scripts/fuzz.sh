#!/usr/bin/env bash
# Installs what is missing, builds the libFuzzer targets with clang and runs each for a bounded
# time (seconds, default 60). Undefined behaviour ends a run like a crash.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
scripts/install-deps.sh fuzz
dir=build-fuzz
CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DDRAVEL_BUILD_UI=OFF -DBUILD_TESTING=OFF -DDRAVEL_BUILD_FUZZ=ON -DDRAVEL_WERROR=ON \
    -DDRAVEL_HARDENING=OFF \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"
cmake --build "$dir"
# Each target with its seed corpus, copied so that the run's findings stay out of the repository.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
run() {
    local target=$1 seeds=$2
    mkdir "$work/$target"
    cp "$seeds"/* "$work/$target"/
    "$dir"/bin/"$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 "$work/$target"
}
run refdata_fuzz fuzz/corpus
run refdata_grow_fuzz fuzz/grow-corpus
run storedvalue_fuzz fuzz/storedvalue-corpus
