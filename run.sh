#!/usr/bin/env bash
# Installs what building and running need, builds Dravel into build/ and starts it with the
# bundled data (build/bin/dravel.dat, refreshed from data/dravel.dat by each build).
# Usage: run.sh [--build-only]   (--build-only: build, but do not start the window)
set -euo pipefail
cd "$(dirname "$0")"
build_only=
case ${1:-} in
--build-only) build_only=1 ;;
"") ;;
*) echo "usage: $0 [--build-only]" >&2; exit 2 ;;
esac
scripts/install-deps.sh run
scripts/build.sh
[ -n "$build_only" ] || exec build/bin/dravel
