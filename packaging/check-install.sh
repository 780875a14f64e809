#!/usr/bin/env bash
# Installs the build into a fresh prefix, checks the installed layout, then starts the program
# through bin/dravel with a data file of its own beside the real executable.
# Usage: check-install.sh <build dir> <work dir>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source=$(dirname "$here")
build=$1 work=$2
id=example.pennick.Dravel

fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$work"
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log"; fail "cmake --install"; }

[ -L "$prefix/bin/dravel" ] || fail "bin/dravel is not a symbolic link"
[ "$(readlink "$prefix/bin/dravel")" = ../lib/dravel/dravel ] ||
    fail "bin/dravel points to '$(readlink "$prefix/bin/dravel")', not ../lib/dravel/dravel"
[ -f "$prefix/lib/dravel/dravel" ] && [ -x "$prefix/lib/dravel/dravel" ] ||
    fail "lib/dravel/dravel is not an executable file"
[ -f "$prefix/lib/dravel/dravel.dat" ] && [ ! -L "$prefix/lib/dravel/dravel.dat" ] ||
    fail "lib/dravel/dravel.dat is not a file of its own"
cmp -s "$source/data/dravel.dat" "$prefix/lib/dravel/dravel.dat" || fail "lib/dravel/dravel.dat differs from data/dravel.dat"
# The conffile and its link belong to the Debian package alone.
! grep -q '/etc/' "$work/install.log" || fail "cmake --install wrote outside the prefix: $(grep /etc/ "$work/install.log")"
gzip -t "$prefix/share/man/man1/dravel.1.gz" 2>/dev/null || fail "no manual page share/man/man1/dravel.1.gz"
[ -f "$prefix/bin/dravel-mkdata" ] && [ -x "$prefix/bin/dravel-mkdata" ] || fail "bin/dravel-mkdata is not an executable file"
gzip -t "$prefix/share/man/man1/dravel-mkdata.1.gz" 2>/dev/null || fail "no manual page share/man/man1/dravel-mkdata.1.gz"
cmp -s "$here/$id.desktop" "$prefix/share/applications/$id.desktop" || fail "the desktop entry is not installed"
cmp -s "$build/packaging/$id.metainfo.xml" "$prefix/share/metainfo/$id.metainfo.xml" || fail "the metainfo is not installed"
"$here/check-icons.sh" "$prefix/share/icons/hicolor" "$id"

# A data file unlike the bundled one, beside the installed program only.
printf '2.0 installed\r\n.Installed category\r\ninstalled(int x)|Found beside the program.\r\nEOF\r\n' \
    >"$prefix/lib/dravel/dravel.dat"
"$here/check-run.py" "$prefix/bin/dravel" "Installed category" "$work/run"
