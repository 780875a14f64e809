#!/usr/bin/env bash
# Checks that scripts/install-deps.sh installs by purpose: each purpose gets what it needs and
# none of what only another purpose needs (starting the program must not bring in the test,
# benchmark or fuzz tools).
# Usage: check-install-deps.sh <scripts/install-deps.sh>
set -euo pipefail
installer=$1
status=0

# purpose | some packages it needs | packages it must leave out
cases=(
    "run   | cmake ninja-build pkgconf qt6-base-dev libxkbcommon-dev libxcb1-dev file | libgtest-dev libbenchmark-dev clang xvfb openbox imagemagick lintian debhelper weston mutter kwin-x11 xfwm4 wmctrl debootstrap autopkgtest"
    "test  | cmake qt6-base-dev libgtest-dev xvfb lintian dpkg-dev debhelper weston xwayland mutter kwin-x11 kwin-wayland kwin-style-breeze libkf5globalaccel-bin xfwm4 sway wmctrl python3-xlib | clang libclang-rt-14-dev libbenchmark-dev"
    "bench | cmake qt6-base-dev libbenchmark-dev | libgtest-dev xvfb clang lintian mutter"
    "fuzz  | cmake clang libclang-rt-14-dev | qt6-base-dev libgtest-dev xvfb libbenchmark-dev"
    "windows | g++-mingw-w64-x86-64-posix wine googletest qt6-base-dev xvfb fonts-wine | libgtest-dev clang libbenchmark-dev lintian"
    "i386  | debootstrap | qt6-base-dev libgtest-dev autopkgtest"
    "autopkgtest | autopkgtest | debootstrap libgtest-dev"
)
for c in "${cases[@]}"; do
    IFS='|' read -r purpose needs leaves_out <<<"$c"
    purpose=$(echo $purpose)
    listed=" $("$installer" --list "$purpose" | tr '\n' ' ') "
    for p in $needs; do
        [[ $listed == *" $p "* ]] || { echo "FAIL: '$purpose' lacks $p" >&2; status=1; }
    done
    for p in $leaves_out; do
        [[ $listed != *" $p "* ]] || { echo "FAIL: '$purpose' installs $p" >&2; status=1; }
    done
done

# What building needs comes with every purpose that builds the program.
run=$("$installer" --list run)
for purpose in test bench; do
    missing=$(comm -23 <(echo "$run") <("$installer" --list "$purpose"))
    [ -z "$missing" ] || { echo "FAIL: '$purpose' lacks run's" $missing >&2; status=1; }
done

if "$installer" --list nonsense >/dev/null 2>&1; then
    echo "FAIL: an unknown purpose was accepted" >&2
    status=1
fi
exit $status
