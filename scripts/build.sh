#!/usr/bin/env bash
# Configures and builds Dravel into build/ (or $DRAVEL_BUILD_DIR), passing extra arguments to
# cmake. Without arguments it builds the program alone, without the test suite, as run.sh,
# `cmake --install build` and the Debian package use it; test.sh builds into build-tests/.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${DRAVEL_BUILD_DIR:-build}
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=${DRAVEL_BUILD_TYPE:-RelWithDebInfo} \
    -DBUILD_TESTING=OFF "$@"
cmake --build "$dir"
