#!/usr/bin/env bash
# Builds the Debian package from the build with cpack, checks its contents and control fields,
# then unpacks it into a private root and starts the program from there with its bundled data.
# Usage: check-deb.sh <build dir> <work dir>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source=$(dirname "$here")
build=$1 work=$2
id=example.pennick.Dravel

fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$work"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "cpack"; }
debs=("$work"/out/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single .deb: ${debs[*]}"
deb=${debs[0]}

dpkg-deb -c "$deb" >"$work/contents"
has() { grep -Eq "$1" "$work/contents" || fail "the package lacks $2"; }
has ' \./usr/bin/dravel -> \.\./lib/dravel/dravel$' "usr/bin/dravel -> ../lib/dravel/dravel"
has '^-rwxr-xr-x .* \./usr/lib/dravel/dravel$' "usr/lib/dravel/dravel"
has '^-rw-r--r-- .* \./usr/lib/dravel/dravel\.dat$' "usr/lib/dravel/dravel.dat"
has " \./usr/share/applications/$id\.desktop$" "the desktop entry"
has " \./usr/share/metainfo/$id\.metainfo\.xml$" "the metainfo"
: "${DRAVEL_ICON_SIZES:?the icon sizes come from CMake}"
for size in $DRAVEL_ICON_SIZES; do
    has " \./usr/share/icons/hicolor/${size}x$size/apps/$id\.png$" "the ${size}x$size icon"
done
has " \./usr/share/icons/hicolor/scalable/apps/$id\.svg$" "the scalable icon"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = dravel ] || fail "Package: $(field Package)"
[ "$(field Version)" = 2.0 ] || fail "Version: $(field Version)"
[ "$(field Maintainer)" = "Pennick <dravel@pennick.example>" ] || fail "Maintainer: $(field Maintainer)"
[ "$(field Section)" = devel ] || fail "Section: $(field Section)"
[ -n "$(field Description)" ] || fail "no Description"
depends=$(field Depends)
for lib in libqt6core6 libqt6gui6 libqt6widgets6; do
    grep -Eq "(^|, )$lib( |,|$)" <<<"$depends" || fail "Depends lacks $lib: $depends"
done

dpkg -x "$deb" "$work/root"
cmp -s "$source/data/dravel.dat" "$work/root/usr/lib/dravel/dravel.dat" || fail "the packaged dravel.dat differs"
cmp -s "$here/$id.desktop" "$work/root/usr/share/applications/$id.desktop" || fail "the packaged desktop entry differs"
cmp -s "$here/$id.metainfo.xml" "$work/root/usr/share/metainfo/$id.metainfo.xml" || fail "the packaged metainfo differs"
"$here/check-icons.sh" "$work/root/usr/share/icons/hicolor" "$id"

# The first category of the bundled data: its first line that starts with ".", without the dots.
first=$(grep -a -m1 '^\.' "$source/data/dravel.dat" | tr -d '\r' | sed 's/^\.*//')
"$here/check-run.sh" "$work/root/usr/bin/dravel" "$first" "$work/run"
