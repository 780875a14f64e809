#!/usr/bin/env bash
# Builds the Debian package from the build with cpack, checks its contents and control fields
# (Installed-Size dpkg's figure), that its programs have no section that dh_strip removes, has
# lintian check it, installs it into a private dpkg root to see that a local edit of the data
# file outlives a reinstall, then unpacks it into a private root and starts the program from
# there with its bundled data.
# Usage: check-deb.sh <build dir> <work dir> <version> <hardened: ON or OFF>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source=$(dirname "$here")
build=$1 work=$2 version=$3 hardened=$4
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
has ' \./usr/lib/dravel/dravel\.dat -> /etc/dravel/dravel\.dat$' "usr/lib/dravel/dravel.dat -> /etc/dravel/dravel.dat"
has '^-rw-r--r-- .* \./etc/dravel/dravel\.dat$' "etc/dravel/dravel.dat"
has '^-rw-r--r-- .* \./usr/share/doc/dravel/copyright$' "the copyright file"
has '^-rw-r--r-- .* \./usr/share/doc/dravel/changelog\.gz$' "the changelog"
has '^-rw-r--r-- .* \./usr/share/doc/dravel/README\.md\.gz$' "the README"
has '^-rw-r--r-- .* \./usr/share/man/man1/dravel\.1\.gz$' "the manual page"
has '^-rwxr-xr-x .* \./usr/bin/dravel-mkdata$' "usr/bin/dravel-mkdata"
has '^-rw-r--r-- .* \./usr/share/man/man1/dravel-mkdata\.1\.gz$' "dravel-mkdata's manual page"
has " \./usr/share/applications/$id\.desktop$" "the desktop entry"
has " \./usr/share/metainfo/$id\.metainfo\.xml$" "the metainfo"
: "${DRAVEL_ICON_SIZES:?the icon sizes come from CMake}"
for size in $DRAVEL_ICON_SIZES; do
    has " \./usr/share/icons/hicolor/${size}x$size/apps/$id\.png$" "the ${size}x$size icon"
done
has " \./usr/share/icons/hicolor/scalable/apps/$id\.svg$" "the scalable icon"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = dravel ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), not $version"
[ "$(field Maintainer)" = "Pennick <dravel@pennick.example>" ] || fail "Maintainer: $(field Maintainer)"
[ "$(field Section)" = doc ] || fail "Section: $(field Section)"
[ -n "$(field Description)" ] || fail "no Description"
# dpkg's figure for the files, as dpkg-gencontrol gives it.
[ "$(field Installed-Size)" = "$("$here/deb-installed-size.sh" "$deb")" ] ||
    fail "Installed-Size: $(field Installed-Size), not dpkg's $("$here/deb-installed-size.sh" "$deb")"
depends=$(field Depends)
for lib in libqt6core6 libqt6gui6 libqt6widgets6; do
    grep -Eq "(^|, )$lib( |,|$)" <<<"$depends" || fail "Depends lacks $lib: $depends"
done

dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./conffiles >"$work/conffiles" 2>/dev/null || true
[ "$(cat "$work/conffiles")" = /etc/dravel/dravel.dat ] ||
    fail "conffiles lists '$(cat "$work/conffiles")', not /etc/dravel/dravel.dat"

# No error and no warning; the informational tags are shown in the log. When the build has the
# hardening flags, none of lintian's hardening tags may remain but the one on fortified
# functions, which lintian gives also to a program that makes no call that could be fortified.
lintian --fail-on error,warning --display-info "$deb" >"$work/lintian.log" 2>&1 ||
    { cat "$work/lintian.log"; fail "lintian"; }
cat "$work/lintian.log"
if [ "$hardened" = ON ]; then
    if grep -E 'hardening-' "$work/lintian.log" | grep -v 'hardening-no-fortify-functions'; then
        fail "the program lacks a hardening flag"
    fi
    grep -q -- '-D_FORTIFY_SOURCE=' "$build/compile_commands.json" ||
        fail "the build compiles without _FORTIFY_SOURCE"
fi

# The version, written once: the changelog's latest entry and the manual page carry it too.
dpkg -x "$deb" "$work/root"
doc=$work/root/usr/share
head -n1 <(gzip -dc "$doc/doc/dravel/changelog.gz") | grep -q "^dravel ($version) " ||
    fail "the changelog starts '$(gzip -dc "$doc/doc/dravel/changelog.gz" | head -n1)'"
# The manual page and the metainfo's newest release name this version and the date of its entry.
released=$(date -u -d "$(dpkg-parsechangelog -l "$here/changelog" -S Date)" +%F)
gzip -dc "$doc/man/man1/dravel.1.gz" | grep -q "^\.TH DRAVEL 1 \"$released\" \"Dravel $version\"" ||
    fail "the manual page's .TH does not name $released and version $version: $(gzip -dc "$doc/man/man1/dravel.1.gz" | head -n1)"
gzip -dc "$doc/doc/dravel/README.md.gz" | cmp -s - "$source/README.md" || fail "the packaged README differs"
grep -A1 '<releases>' "$doc/metainfo/$id.metainfo.xml" |
    grep -q "<release version=\"$version\" date=\"$released\"/>" ||
    fail "the metainfo's newest release is not $version of $released"

# The data file is a conffile: installed into a private dpkg root, then edited there, it keeps
# the edit when the package is installed again. dpkg needs root for that; other users skip it.
if [ "$(id -u)" -eq 0 ]; then
    admin=$work/dpkg-root/var/lib/dpkg
    mkdir -p "$admin/updates" "$admin/info"
    touch "$admin/status"
    dpkg_root() {
        dpkg --root="$work/dpkg-root" --log=/dev/null --force-depends --force-confold \
            -i "$deb" </dev/null >>"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg -i"; }
    }
    dpkg_root
    printf 'local edit\r\n' >>"$work/dpkg-root/etc/dravel/dravel.dat"
    dpkg_root
    [ "$(tail -n1 "$work/dpkg-root/etc/dravel/dravel.dat")" = $'local edit\r' ] ||
        fail "installing the package again overwrote the edited /etc/dravel/dravel.dat"
else
    echo "skipped: the conffile check under dpkg needs root"
fi

# The programs keep no section that dh_strip removes (the compilers' versions in .comment, .note).
while IFS= read -r -d '' file; do
    [ "$(head -c4 "$file" | od -An -tx1 | tr -d ' ')" = 7f454c46 ] || continue
    ! readelf -S -W "$file" | grep -Eq ' \.(comment|note) ' ||
        fail "${file#"$work/root"} has a .comment or .note section"
done < <(find "$work/root" -type f -print0)

cmp -s "$source/data/dravel.dat" "$work/root/etc/dravel/dravel.dat" || fail "the packaged dravel.dat differs"
# In the private root the link points into that root, as it does into / when installed.
ln -sfn "$work/root/etc/dravel/dravel.dat" "$work/root/usr/lib/dravel/dravel.dat"
cmp -s "$here/$id.desktop" "$work/root/usr/share/applications/$id.desktop" || fail "the packaged desktop entry differs"
cmp -s "$build/packaging/$id.metainfo.xml" "$work/root/usr/share/metainfo/$id.metainfo.xml" || fail "the packaged metainfo differs"
"$here/check-icons.sh" "$work/root/usr/share/icons/hicolor" "$id"

# The first category of the bundled data: its first line that starts with ".", without the dots.
first=$(grep -a -m1 '^\.' "$source/data/dravel.dat" | tr -d '\r' | sed 's/^\.*//')
"$here/check-run.py" "$work/root/usr/bin/dravel" "$first" "$work/run"
