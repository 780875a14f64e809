#!/usr/bin/env bash
# Installs the Debian packages one purpose needs, and nothing when all are present.
# Usage: install-deps.sh [--list] <purpose>...
#   run    build and start the program (run.sh, build.sh, cmake --install, the Debian package)
#   test   what run needs, plus the test suite's tools (test.sh, .ci/run)
#   bench  what run needs, plus Google Benchmark (bench.sh)
#   fuzz   a clang build of the Qt-free core with libFuzzer (fuzz.sh)
#   windows  Dravel cross-built for Windows, its tests and a start under wine (windows-check.sh,
#            build-qt-windows.sh)
#   i386   the suite built and run for 32-bit x86 in a Debian chroot of its own (i386-check.sh)
#   autopkgtest  the Debian package's installed tests run against the built package
#            (packaging/run-autopkgtest.sh)
# --list prints the packages of those purposes, one a line, and installs nothing.
# apt-get runs under a lock on $DRAVEL_APT_LOCK (default /tmp/apt.lock), so several of these
# scripts started at once install one after another instead of failing on dpkg's own lock.
set -euo pipefail

# libxkbcommon-dev answers the XKB look-up that Qt's Gui package makes while configuring;
# without it, CMake prints "Could NOT find XKB", which is harmless for Dravel but reads like an
# error.
# librsvg2-bin draws the larger installed icons from the scalable one at build time; `cpack -G
# DEB` runs file(1) on what it packages.
# The end-to-end suite runs its window tests under the window managers people use: openbox,
# mutter (on X and as a Wayland compositor), kwin_x11 with its breeze frame and kglobalaccel
# (which takes kwin's Alt+F4), kwin_wayland (one output and two), xfwm4, sway and weston;
# wmctrl restores a maximised window as a pager does. python3-xlib runs the small clipboard
# manager of the clipboard test and lets root's programs into sway's XWayland.
# dravel-mkdata reads gzip-compressed manual pages with zlib; its tests and benchmark read every
# page of manpages-dev and compare with man-db's whatis and man.
run=(build-essential cmake ninja-build pkgconf qt6-base-dev qt6-base-dev-tools libgl-dev
     libxkbcommon-dev librsvg2-bin libxcb1-dev file zlib1g-dev)
test=("${run[@]}" libgtest-dev libgmock-dev
      desktop-file-utils appstream dpkg-dev debhelper lintian man-db mandoc manpages-dev
      xvfb xdotool openbox xclip x11-utils dbus at-spi2-core python3-pyatspi imagemagick
      fonts-dejavu-core weston xwayland qt6-wayland clang-format
      mutter kwin-x11 kwin-wayland kwin-style-breeze libkf5globalaccel-bin xfwm4 sway wmctrl
      python3-xlib)
bench=("${run[@]}" libbenchmark-dev manpages-dev)
fuzz=(build-essential cmake ninja-build clang libclang-rt-14-dev zlib1g-dev)
# windows: the cross compiler, the host's Qt whose Debian source the Windows Qt is built from
# (build-qt-windows.sh), wine, GoogleTest's sources, and Python with the X tools of the
# end-to-end harness that the smoke test runs on; librsvg2-bin makes dravel.exe's icon file from
# the project's drawings; wixl makes the MSI, and msitools' tools take it apart for its test;
# fonts-wine has wine's Tahoma, the message font of the checks' wine prefix (wine-look.sh).
windows=(cmake ninja-build g++-mingw-w64-x86-64-posix qt6-base-dev qt6-base-dev-tools dpkg-dev
         wine wine64 googletest python3 xvfb openbox xdotool xclip x11-utils imagemagick wmctrl
         fonts-dejavu-core fonts-wine librsvg2-bin msitools wixl)

# i386: debootstrap makes the chroot (the packages inside it are i386-check.sh's).
i386=(debootstrap)
autopkgtest=(autopkgtest)

list=
[ "${1:-}" = --list ] && { list=1; shift; }
[ $# -gt 0 ] || { echo "usage: $0 [--list] run|test|bench|fuzz|windows|i386|autopkgtest ..." >&2; exit 2; }
packages=()
for purpose in "$@"; do
    case $purpose in
    run) packages+=("${run[@]}") ;;
    test) packages+=("${test[@]}") ;;
    bench) packages+=("${bench[@]}") ;;
    fuzz) packages+=("${fuzz[@]}") ;;
    windows) packages+=("${windows[@]}") ;;
    i386) packages+=("${i386[@]}") ;;
    autopkgtest) packages+=("${autopkgtest[@]}") ;;
    *) echo "$0: unknown purpose '$purpose' (run, test, bench, fuzz, windows, i386 or autopkgtest)" >&2
       exit 2 ;;
    esac
done
if [ -n "$list" ]; then
    printf '%s\n' "${packages[@]}" | sort -u
    exit 0
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        [[ " ${missing[*]} " == *" $p "* ]] || missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
lock=${DRAVEL_APT_LOCK:-/tmp/apt.lock}
apt=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive flock "$lock" apt-get)
"${apt[@]}" update
"${apt[@]}" install -y --no-install-recommends "${missing[@]}"
