#!/usr/bin/env bash
# Configures and builds Dravel into build/ (or $DRAVEL_BUILD_DIR), passing extra arguments to cmake.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${DRAVEL_BUILD_DIR:-build}
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=${DRAVEL_BUILD_TYPE:-RelWithDebInfo} "$@"
cmake --build "$dir"
