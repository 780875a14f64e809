#!/usr/bin/env bash
# Cross-builds Dravel's Qt-free code (base/, refdata/ and their tests) for 64-bit Windows into
# build-windows/ (or $DRAVEL_WINDOWS_BUILD_DIR), warnings as errors, and runs the test suite
# under wine in a temporary wine prefix that is removed again, with every wine process in it.
# Installs the cross compiler, wine and GoogleTest's sources when missing.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(g++-mingw-w64-x86-64-posix wine wine64 googletest cmake ninja-build)
missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    export DEBIAN_FRONTEND=noninteractive
    # Other builds on the same machine may run apt at the same time: take turns.
    lock=${DRAVEL_APT_LOCK:-/tmp/apt.lock}
    "${sudo[@]}" flock "$lock" apt-get update
    "${sudo[@]}" flock "$lock" apt-get install -y --no-install-recommends "${missing[@]}"
fi

dir=${DRAVEL_WINDOWS_BUILD_DIR:-build-windows}
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
    -DDRAVEL_BUILD_UI=OFF -DDRAVEL_WERROR=ON
cmake --build "$dir"

# A prefix of our own: nothing of the user's wine setup is used or changed. Without a display
# wine shows nothing; the Mono and Gecko installers it would offer are switched off.
WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/dravel-wine-XXXXXX")
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
unset DISPLAY WAYLAND_DISPLAY
cleanup() {
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
    rm -rf "$WINEPREFIX"
}
trap cleanup EXIT
# One server stays up for all the test programs, each of which would otherwise start it and
# its services again; and a cold prefix makes the first start of a test program slow enough
# to time out discovery.
wineserver -p
wineboot --init

ctest --test-dir "$dir" --output-on-failure -j"$(nproc)"
