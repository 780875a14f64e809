#!/usr/bin/env bash
# Checks what a packager's plain configure gets: without GoogleTest and without a build type,
# the configure succeeds, says the test suite is left out, compiles with the release flags
# (optimised, hardening flags once) and still has a `test` target; asked for, the suite without
# GoogleTest stops the configure with a clear message; left out on purpose (BUILD_TESTING=OFF),
# it is not warned about. GoogleTest is hidden from CMake rather than removed.
# Usage: check-configure.sh <work dir>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source=$(dirname "$here")
work=$1

fail() { echo "FAIL: $*" >&2; exit 1; }
rm -rf "$work"
mkdir -p "$work"
configure() {
    local dir=$1
    shift
    cmake -S "$source" -B "$work/$dir" -G Ninja -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON "$@" \
        >"$work/$dir.log" 2>&1
}

configure plain || { cat "$work/plain.log"; fail "a plain configure without GoogleTest failed"; }
grep -q "GoogleTest was not found, so the test suite is left out" "$work/plain.log" ||
    fail "the configure did not say that the test suite is left out"
grep -q '^BUILD_TESTING:BOOL=OFF$' "$work/plain/CMakeCache.txt" || fail "BUILD_TESTING is not OFF"
# The program's own source, as it is compiled.
command=$(grep -o '"command": "[^"]*app/main\.cpp[^"]*"' "$work/plain/compile_commands.json")
[ -n "$command" ] || fail "no compile command for app/main.cpp"
grep -Eq -- ' -O[23s] ' <<<"$command" || fail "compiled without optimisation: $command"
[ "$(grep -o -- '-D_FORTIFY_SOURCE=[0-9]' <<<"$command" | wc -l)" -eq 1 ] ||
    fail "not exactly one -D_FORTIFY_SOURCE: $command"
targets=$(ninja -C "$work/plain" -t targets all)
grep -q '^test: phony$' <<<"$targets" || fail "no test target"

# The hardening flags a packager already passes (dpkg-buildflags' CXXFLAGS and LDFLAGS, CPPFLAGS
# among the compile flags as debhelper does) come out once.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
LDFLAGS=$(dpkg-buildflags --get LDFLAGS) \
    configure packager -DCMAKE_BUILD_TYPE=None -DBUILD_TESTING=OFF ||
    { cat "$work/packager.log"; fail "the configure with dpkg-buildflags' flags failed"; }
unset DEB_BUILD_MAINT_OPTIONS
command=$(grep -o '"command": "[^"]*app/main\.cpp[^"]*"' "$work/packager/compile_commands.json")
for flag in -D_FORTIFY_SOURCE=2 -fstack-protector-strong -Werror=format-security; do
    [ "$(grep -o -- " $flag " <<<"$command" | wc -l)" -eq 1 ] || fail "$flag not once: $command"
done
link=$(grep -A3 '^build bin/dravel:' "$work/packager/build.ninja" | grep 'LINK_FLAGS')
[ "$(grep -o -- '-Wl,-z,now' <<<"$link" | wc -l)" -eq 1 ] || fail "-Wl,-z,now not once: $link"

if configure asked -DBUILD_TESTING=ON; then
    fail "asking for the test suite without GoogleTest did not stop the configure"
fi
grep -q "The test suite needs GoogleTest" "$work/asked.log" ||
    { cat "$work/asked.log"; fail "no clear message when the test suite cannot be built"; }

configure off -DBUILD_TESTING=OFF >/dev/null || { cat "$work/off.log"; fail "configure"; }
grep -q '^BUILD_TESTING:BOOL=OFF$' "$work/off/CMakeCache.txt" || fail "BUILD_TESTING=OFF did not stay off"
! grep -q "GoogleTest was not found" "$work/off.log" || fail "a build without tests asked for was warned"
echo "ok: plain configure"
