#!/usr/bin/env bash
# Installs what the tests need, builds Dravel with its whole test suite into build-tests/ and
# runs every test; fails when any test fails or when no test ran. Extra arguments go to cmake.
# CMAKE_BUILD_PARALLEL_LEVEL limits the build's jobs, CTEST_PARALLEL_LEVEL the tests run at once
# (default: one for each processor).
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh test
werror=OFF
[ -n "${CI:-}" ] && werror=ON
DRAVEL_BUILD_DIR=build-tests scripts/build.sh -DBUILD_TESTING=ON -DDRAVEL_WERROR=$werror "$@"
ctest --test-dir build-tests --output-on-failure --no-tests=error -j"${CTEST_PARALLEL_LEVEL:-$(nproc)}"
