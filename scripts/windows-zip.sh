#!/usr/bin/env bash
# Makes the portable Windows download, dravel-<version>-windows-x86_64.zip, in the current
# directory (or in $1): dravel.exe, built static (one file, no DLL beside it) against the Qt of
# scripts/build-qt-windows.sh, built first when missing, its dravel.dat, the README, the LICENSE
# and the licence texts of what is compiled into dravel.exe: Qt (LGPL-3.0, with the note on
# relinking), the third-party parts of Qt's source that Core, Gui, Widgets and the windows
# platform plugin contain, and mingw-w64's runtime. The build goes into build-windows-zip/.
set -euo pipefail
out=$(realpath "${1:-.}")
cd "$(dirname "$0")/.."

qt=$(scripts/build-qt-windows.sh)
version=$(scripts/project-fact.sh version)
homepage=$(scripts/project-fact.sh homepage)
name=dravel-$version-windows-x86_64

dir=build-windows-zip
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$qt/lib/cmake/Qt6/qt.toolchain.cmake" \
    -DQT_CHAINLOAD_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
    -DBUILD_TESTING=OFF -DDRAVEL_WERROR=ON >/dev/null
cmake --build "$dir" --target dravel

stage=$(mktemp -d "${TMPDIR:-/tmp}/dravel-zip-XXXXXX")
trap 'rm -rf "$stage"' EXIT
top=$stage/$name
mkdir -p "$top/licenses/qt/3rdparty" "$top/licenses/mingw-w64"
x86_64-w64-mingw32-strip -o "$top/dravel.exe" "$dir/bin/dravel.exe"
cp data/dravel.dat README.md LICENSE "$top/"

licenses=$qt/share/licenses
cp "$licenses/LGPL-3.0-only.txt" "$licenses/GPL-3.0-only.txt" "$top/licenses/qt/"
cp "$licenses/debian-copyright" "$top/licenses/qt/debian-copyright.txt"
# Qt's third-party code in dravel.exe: the parts of Core, Gui and Widgets and of the windows
# platform plugin with the features this Qt is built with (no JPEG, network, Vulkan or X).
for part in blake2 double-conversion easing freetype harfbuzz-ng icc libpng md4 md4c md5 pcre2 \
            rfc6234 sha1 sha3 tinycbor zlib; do
    [ -d "$licenses/3rdparty/$part" ] || { echo "$0: no licence of $part in $qt" >&2; exit 1; }
    cp -r "$licenses/3rdparty/$part" "$top/licenses/qt/3rdparty/"
done
cp /usr/share/doc/mingw-w64-x86-64-dev/copyright "$top/licenses/mingw-w64/copyright.txt"
qt_version=$(cat "$qt/.dravel-qt-version")
cat >"$top/licenses/qt/README.txt" <<EOF
dravel.exe contains the Qt toolkit (qtbase $qt_version, from Debian's source package
qt6-base, with Debian's patches), linked statically, under the GNU Lesser General Public
License version 3 (LGPL-3.0-only.txt here, which builds on GPL-3.0-only.txt).

To relink Dravel with a Qt of your own, changed or not: Dravel's whole source is available
from its home page, $homepage, and its README says how to build it for
Windows (scripts/build-qt-windows.sh builds the Qt, scripts/windows-zip.sh this download).
Build your Qt statically with the same configure options and build Dravel against it.

Portions of this software are copyright (C) 2022 The FreeType Project
(https://freetype.org). All rights reserved.

3rdparty/ holds the attributions and licence texts of the third-party code in Qt's source
that dravel.exe contains (each part's qt_attribution.json names its licence);
debian-copyright.txt is the copyright file of Debian's qt6-base source package.
../mingw-w64/ is the licence of the mingw-w64 runtime linked in (winpthreads among it).
EOF

# Stored in a fixed order with the time of the last commit, so the same tree gives the same zip.
epoch=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || date +%s)}
python3 - "$stage" "$name" "$out/$name.zip" "$epoch" <<'PY'
import os, sys, time, zipfile
stage, name, target, epoch = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
stamp = time.gmtime(max(epoch, 315532800))[:6]  # zip times start in 1980
with zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
    paths = []
    for root, dirs, files in os.walk(os.path.join(stage, name)):
        paths += [os.path.join(root, f) for f in files]
    for path in sorted(paths):
        info = zipfile.ZipInfo(os.path.relpath(path, stage).replace(os.sep, "/"), stamp)
        info.compress_type = zipfile.ZIP_DEFLATED
        info.external_attr = 0o644 << 16
        with open(path, "rb") as f:
            z.writestr(info, f.read(), compresslevel=9)
PY
echo "$out/$name.zip"
