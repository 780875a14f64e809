#!/usr/bin/env bash
# Builds a static Qt for 64-bit Windows (qtbase: Core, Gui, Widgets and Test) from Debian's own
# qt6-base source package, the version of the installed qt6-base-dev (the host tools used while
# building come from it, so both must be the same version), with the mingw-w64 cross compiler
# Dravel's Windows build uses, and installs it into a cache outside the source tree:
#   ${DRAVEL_CACHE:-~/.cache/dravel}/qt-windows-<Qt version>-gcc<compiler version>-<hash>
# where the hash covers the configure options and the toolchain. A static Qt is not relocatable:
# the path is where it was installed to, so it never moves. A prefix already there (its stamp
# written) is used as it is.
# Usage: build-qt-windows.sh            build when missing, then print the prefix
#        build-qt-windows.sh --prefix   only print the prefix it would use
# DRAVEL_QT_JOBS sets the build's parallelism (default: every CPU).
set -euo pipefail
cd "$(dirname "$0")/.."
src_dir=$PWD

mingw=x86_64-w64-mingw32
cxx=$mingw-g++-posix

sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
lock=${DRAVEL_APT_LOCK:-/tmp/apt.lock}
apt=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive flock "$lock" apt-get)

# What it builds with; its standard output is the Qt prefix alone.
scripts/install-deps.sh windows >&2

qt_version=$(dpkg-query -W -f='${Version}' qt6-base-dev)
gcc_version=$($cxx -dumpfullversion)

# The project's toolchain without its emulator: Qt's build runs no Windows program.
toolchain_text=$(grep -v -e DRAVEL_WINE -e CMAKE_CROSSCOMPILING_EMULATOR cmake/mingw-w64-x86_64.cmake)

options=(
    -DCMAKE_BUILD_TYPE=Release
    -DBUILD_SHARED_LIBS=OFF
    -DQT_HOST_PATH=/usr
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
    -DQT_QMAKE_TARGET_MKSPEC=win32-g++
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
    -DQT_GENERATE_SBOM=OFF
    # Only what Dravel uses: Core, Gui, Widgets and Test.
    -DFEATURE_network=OFF -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF
    -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF
    -DFEATURE_opengl=OFF -DINPUT_opengl=no -DFEATURE_vulkan=OFF
    -DFEATURE_zstd=OFF -DFEATURE_jpeg=OFF -DFEATURE_gif=OFF
    # mingw-w64 has no Wintab headers.
    -DFEATURE_tabletevent=OFF
    # Direct2D 1.1 off; plain direct2d stays: without it the windows platform plugin lacks
    # DirectWrite's font database and does not link.
    -DFEATURE_direct2d1_1=OFF
    # The offscreen platform plugin (the tests') draws text through FreeType.
    -DFEATURE_freetype=ON
    # Debian has no mingw builds of these: the copies in Qt's source tree are used.
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_png=OFF
    -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_freetype=OFF
    -DFEATURE_system_doubleconversion=OFF -DFEATURE_system_textmarkdownreader=OFF
    -DFEATURE_system_jpeg=OFF
)
# What the prefix holds besides Qt's own installation (the licence texts below): raise it when
# that changes, so that a new prefix is made.
layout=2
hash=$(printf '%s\n' "${options[@]}" "$toolchain_text" "layout $layout" | sha256sum | cut -c1-12)
cache=${DRAVEL_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/dravel}
prefix=$cache/qt-windows-${qt_version//[^A-Za-z0-9.]/_}-gcc$gcc_version-$hash
stamp=$prefix/.dravel-complete

if [ "${1:-}" = --prefix ]; then
    echo "$prefix"
    exit 0
fi

mkdir -p "$cache"
# One build at a time into one prefix; a second caller waits and then finds it done.
exec 9>"$prefix.lock"
flock 9
if [ -e "$stamp" ]; then
    echo "$prefix"
    exit 0
fi
rm -rf "$prefix"

work=$(mktemp -d "${TMPDIR:-/tmp}/dravel-qt-windows-XXXXXX")
trap 'rm -rf "$work"' EXIT
start=$SECONDS

# Debian's source of the installed version, with Debian's patches applied.
. /etc/os-release
suite=${VERSION_CODENAME:?no VERSION_CODENAME in /etc/os-release}
if ! (cd "$work" && apt-get source --download-only "qt6-base=$qt_version") >/dev/null 2>&1; then
    list=/etc/apt/sources.list.d/dravel-deb-src.sources
    echo "Adding the source entry $list for $suite" >&2
    printf '%s\n' \
        "Types: deb-src" "URIs: http://deb.debian.org/debian" "Suites: $suite $suite-updates" \
        "Components: main" "Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg" "" \
        "Types: deb-src" "URIs: http://deb.debian.org/debian-security" "Suites: $suite-security" \
        "Components: main" "Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg" |
        "${sudo[@]}" tee "$list" >/dev/null
    "${apt[@]}" update >&2
    (cd "$work" && apt-get source --download-only "qt6-base=$qt_version") >&2
fi
dpkg-source -x "$work"/qt6-base_*.dsc "$work/src" >&2

printf '%s\n' "$toolchain_text" >"$work/toolchain.cmake"
cmake -S "$work/src" -B "$work/build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$work/toolchain.cmake" -DCMAKE_INSTALL_PREFIX="$prefix" \
    "${options[@]}" >"$work/configure.log" 2>&1 || { tail -50 "$work/configure.log" >&2; exit 1; }
configured=$SECONDS
cmake --build "$work/build" --parallel "${DRAVEL_QT_JOBS:-$(nproc)}" >&2
cmake --install "$work/build" >/dev/null

# The licence texts of Qt and of the third-party code in its source tree, each part's
# attribution (qt_attribution.json) with the files it names, for whoever ships a program linked
# with this Qt; and Debian's copyright file of the source package.
licenses=$prefix/share/licenses
mkdir -p "$licenses/3rdparty"
cp "$work/src"/LICENSES/* "$licenses/"
cp "$work/src/debian/copyright" "$licenses/debian-copyright"
python3 - "$work/src/src/3rdparty" "$licenses/3rdparty" <<'PY'
import json, pathlib, shutil, sys
source, target = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
for attribution in sorted(source.glob("*/qt_attribution.json")):
    part = attribution.parent
    entries = json.loads(attribution.read_text(), strict=False)
    files = {attribution}
    for entry in entries if isinstance(entries, list) else [entries]:
        names = entry.get("LicenseFiles") or [entry.get("LicenseFile")]
        files |= {part / name for name in names if name}
    for f in files:
        destination = target / f.relative_to(source)
        destination.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(f, destination)
PY
echo "$qt_version" >"$prefix/.dravel-qt-version"
touch "$stamp"
echo "Qt for Windows: configure $((configured - start)) s, build and install $((SECONDS - configured)) s," \
     "into $prefix" >&2
echo "$prefix"
