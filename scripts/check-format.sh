#!/usr/bin/env bash
# Checks that every C++ source of the project follows .clang-format (Debian's clang-format);
# prints what it would change and fails when anything is off. scripts/check-format.sh --fix
# formats the files in place instead.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.h.in')
if [ "${1:-}" = --fix ]; then
    clang-format -i "${files[@]}"
else
    clang-format --dry-run --Werror "${files[@]}"
fi
