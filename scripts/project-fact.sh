#!/usr/bin/env bash
# Prints one of the project's facts as the top-level CMakeLists.txt sets it, for the scripts that
# need it without configuring a build: "version" (project()'s VERSION) or "homepage"
# (DRAVEL_HOMEPAGE). Fails when the fact is not there.
# Usage: project-fact.sh version|homepage
set -euo pipefail
lists="$(dirname "$0")/../CMakeLists.txt"
case ${1:-} in
version) value=$(sed -n 's/^project(Dravel VERSION \([^ )]*\)[ )].*/\1/p' "$lists") ;;
homepage) value=$(sed -n 's/^set(DRAVEL_HOMEPAGE \([^ )]*\))$/\1/p' "$lists") ;;
*) echo "usage: $0 version|homepage" >&2; exit 2 ;;
esac
[ "$(wc -l <<<"$value")" -eq 1 ] && [ -n "$value" ] ||
    { echo "$0: no single $1 in $lists" >&2; exit 1; }
echo "$value"
