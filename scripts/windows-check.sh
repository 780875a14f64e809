#!/usr/bin/env bash
# Cross-builds all of Dravel for 64-bit Windows into build-windows/ (or
# $DRAVEL_WINDOWS_BUILD_DIR), warnings as errors, against a static Qt built from Debian's qtbase
# source (scripts/build-qt-windows.sh, cached outside the tree; built first when missing), and
# runs under wine, in a temporary wine prefix that is removed again with every wine process in
# it: the test suite (the window's suites on the offscreen platform), then dravel.exe itself on
# an X server of its own (tests/e2e/wine_smoke.py, on the end-to-end tests' harness), and on
# wine's desktop with a task bar (tests/e2e/wine_desktop.py); then it makes both downloads, the
# zip and the MSI, with the source tarball beside them, and tries them there
# (tests/e2e/wine_downloads.py).
# Installs the cross compiler, wine, GoogleTest's sources and the X tools when missing.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh windows

qt=$(scripts/build-qt-windows.sh)

# A prefix of our own: nothing of the user's wine setup is used or changed. Made before the
# build, since wine may run during it. Without a display wine shows nothing; the Mono and Gecko
# installers it would offer are switched off.
WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/dravel-wine-XXXXXX")
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
unset DISPLAY WAYLAND_DISPLAY
cleanup() {
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
    rm -rf "$WINEPREFIX" "$WINEPREFIX-unpacked"
    [ -n "${DRAVEL_WINDOWS_DOWNLOADS:-}" ] || rm -rf "$WINEPREFIX-downloads"
}
trap cleanup EXIT
# One server stays up for all the test programs, each of which would otherwise start it and
# its services again; and a cold prefix makes the first start of a test program slow enough
# to time out discovery.
wineserver -p
wineboot --init
scripts/wine-look.sh # the screen a Windows user knows: wine's own fonts, Windows' tooltip colours

dir=${DRAVEL_WINDOWS_BUILD_DIR:-build-windows}
# Qt's toolchain file finds the Windows Qt and its host tools, then reads Dravel's.
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE="$qt/lib/cmake/Qt6/qt.toolchain.cmake" \
    -DQT_CHAINLOAD_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" -DDRAVEL_WERROR=ON \
    -DDRAVEL_BUILD_UI=ON   # a tree configured before the window was built for Windows had it off
cmake --build "$dir"

ctest --test-dir "$dir" --output-on-failure -j"$(nproc)"
tests/e2e/wine_smoke.py "$dir/bin/dravel.exe"
# On wine's desktop with a task bar (the entry, minimising to it, the bounds Windows reports, a
# folder named outside the ANSI code page), and the two downloads as a release makes them, the
# source tarball that their licence note points to beside them, each tried as a user would (the
# zip unpacked, the MSI installed, each started, closed and removed again). Each runs in an X
# session of its own; the desktop's probe answers every request within a time limit, and what
# they start ends with them. DRAVEL_WINDOWS_SHOTS names a directory for their screenshots,
# DRAVEL_WINDOWS_DOWNLOADS the one the downloads go to (default: a temporary one, removed
# afterwards). DRAVEL_WINDOWS_DESKTOP=0 leaves them out (a quick run of the suite alone).
[ "${DRAVEL_WINDOWS_DESKTOP:-1}" != 0 ] || exit 0
tests/e2e/wine_desktop.py "$dir"
downloads=${DRAVEL_WINDOWS_DOWNLOADS:-$WINEPREFIX-downloads}
mkdir -p "$downloads"
scripts/windows-msi.sh "$downloads" >/dev/null
scripts/source-tarball.sh "$downloads" >/dev/null
tests/e2e/wine_downloads.py "$dir/bin/window_probe.exe" "$downloads"/dravel-*-windows-x86_64.zip \
    "$downloads"/dravel-*-windows-x86_64.msi
# The zip's dravel.exe passes the smoke test too, unpacked as it is downloaded (the installed
# one passed its checks inside wine_downloads.py, on the desktop, before the uninstall).
unpacked=$WINEPREFIX-unpacked
python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' \
    "$downloads"/dravel-*-windows-x86_64.zip "$unpacked"
tests/e2e/wine_smoke.py "$unpacked"/dravel-*-windows-x86_64/dravel.exe
