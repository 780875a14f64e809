#!/usr/bin/env bash
# Prints the Installed-Size that dpkg-gencontrol gives a package of the files in the .deb: in KiB,
# each regular file and symbolic link its size rounded up (a file with several hard links once),
# and 1 for each directory, the root included, and for the DEBIAN directory, plus the control
# files that are there when dpkg-gencontrol runs (conffiles, maintainer scripts; not control and
# md5sums, which come later).
# Usage: deb-installed-size.sh <package.deb>
set -euo pipefail
deb=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dpkg-deb -x "$deb" "$work/root"
dpkg-deb -e "$deb" "$work/DEBIAN"
rm -f "$work/DEBIAN/control" "$work/DEBIAN/md5sums"
find "$work/root" "$work/DEBIAN" -printf '%y %s %i %n\n' |
    awk '$1 == "f" || $1 == "l" { if ($4 > 1 && seen[$3]++) next; kib += int(($2 + 1023) / 1024); next }
         { kib += 1 }
         END { print kib }'
