#!/usr/bin/env bash
# Installs what is missing, builds Dravel and starts it with the bundled data.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
scripts/build.sh -DDRAVEL_BUILD_TESTS=OFF
exec build/bin/dravel
