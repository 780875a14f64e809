#!/usr/bin/env bash
# Runs the Debian package's installed tests (debian/tests/) with autopkgtest on this machine
# (its null runner): it installs the package built from the source package and the tests'
# dependencies, then runs each test from the source package. A package that was not installed
# before is purged afterwards; the dependencies stay.
# The package is the one packaging/check-source-package.sh built into <work dir> (test.sh runs it
# as packaging.source_package); without one there, the check runs first. Needs root (sudo is used
# otherwise).
# Usage: run-autopkgtest.sh <work dir>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source=$(dirname "$here")
work=$1
version=$(sed -n 's/^project(Dravel VERSION \([^ ]*\) .*/\1/p' "$source/CMakeLists.txt")
debian_version=$(dpkg-parsechangelog -l "$source/debian/changelog" -S Version)
arch=$(dpkg-architecture -qDEB_HOST_ARCH)

"$source/scripts/install-deps.sh" autopkgtest
dsc=$work/dravel_$debian_version.dsc
deb=$work/dravel_${debian_version}_$arch.deb
if [ ! -f "$dsc" ] || [ ! -f "$deb" ]; then
    "$here/check-source-package.sh" "$work" "$version"
fi

sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
installed=$(dpkg-query -W -f='${Status}' dravel 2>/dev/null || true)
status=0
# Under the lock that install-deps.sh takes, as autopkgtest installs packages with apt-get.
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive flock "${DRAVEL_APT_LOCK:-/tmp/apt.lock}" \
    autopkgtest --no-built-binaries "$dsc" "$deb" -- null || status=$?
if [[ $installed != *"ok installed"* ]]; then
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive flock "${DRAVEL_APT_LOCK:-/tmp/apt.lock}" \
        apt-get purge -y dravel >/dev/null
fi
[ $status -eq 0 ] || { echo "FAIL: autopkgtest (exit status $status)" >&2; exit 1; }
echo "ok: autopkgtest of $(basename "$deb")"
