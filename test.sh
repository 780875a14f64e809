#!/usr/bin/env bash
# Installs what is missing, builds Dravel and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
werror=OFF
[ -n "${CI:-}" ] && werror=ON
scripts/build.sh -DDRAVEL_WERROR=$werror "$@"
ctest --test-dir build --output-on-failure -j"$(nproc)"
