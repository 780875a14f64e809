#!/usr/bin/env bash
# Builds the Debian source package and its binary packages from the last commit the way a
# packager would, from a copy of the tree that does not depend on the builder: the source tarball
# of scripts/source-tarball.sh (its files stored rw-rw-r--) and the commit's debian/, unpacked and
# built under umask 002. Checks that
# - the version of debian/changelog is the project's, debian/copyright is packaging/copyright,
#   whose licence LICENSE holds;
# - lintian finds no error and no warning in the source package and the binary packages;
# - the package has the CPack package's layout (but for debian/changelog, changelog.Debian.gz,
#   beside the upstream one, and the lintian override), the documents Debian wants (the upstream
#   changelog, the README, debian/upstream/metadata in the source), the conffile and a -dbgsym
#   package, and its program starts and shows the bundled data;
# - the hardening flags are given once, though both dpkg-buildflags and the project have them;
# - a build with DEB_BUILD_OPTIONS=nocheck, under umask 022, runs no test and makes the same
#   bytes;
# - cpack, run twice in that build a second apart under different umasks and without
#   SOURCE_DATE_EPOCH, makes the same bytes, with Debian's modes, lintian-clean.
# Usage: check-source-package.sh <work dir> <version>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source=$(dirname "$here")
work=$1 version=$2
id=example.pennick.Dravel

fail() { echo "FAIL: $*" >&2; exit 1; }
# The tarball is made from the Git history (exit code 77: ctest's "skipped").
git -C "$source" rev-parse --verify -q HEAD >/dev/null 2>&1 ||
    { echo "skipped: $source is not a Git checkout"; exit 77; }
rm -rf "$work"
mkdir -p "$work"
work=$(cd "$work" && pwd)
unset SOURCE_DATE_EPOCH
# A limit on the build's jobs holds for the package builds too.
if [ -n "${CMAKE_BUILD_PARALLEL_LEVEL:-}" ]; then
    export DEB_BUILD_OPTIONS="parallel=$CMAKE_BUILD_PARALLEL_LEVEL"
fi

debian_version=$(dpkg-parsechangelog -l "$source/debian/changelog" -S Version)
[ "${debian_version%-*}" = "$version" ] ||
    fail "debian/changelog's newest entry is $debian_version, not for version $version"
cmp -s "$source/debian/copyright" "$here/copyright" || fail "debian/copyright differs from packaging/copyright"
# What building needs (install-deps.sh run, but for build-essential, which every Debian build has,
# and file, which only cpack uses) is among the Build-Depends.
build_depends=" $(sed -n '/^Build-Depends:/,/^[A-Z]/p' "$source/debian/control" | sed '$d' |
                  sed 's/^Build-Depends://' | tr ',' '\n' | sed 's/[(<[].*//' | tr -s ' \n' ' ') "
for package in $("$source/scripts/install-deps.sh" --list run); do
    case $package in build-essential | file) continue ;; esac
    [[ $build_depends == *" $package "* ]] || fail "debian/control's Build-Depends lacks $package"
done
# LICENSE is the copyright file's licence text.
diff <(sed -n '/^ Permission/,/^$/p' "$here/copyright" | sed 's/^ //; s/^\.$//' | grep -v '^$' ) \
     <(sed -n '/^Permission/,$p' "$source/LICENSE" | grep -v '^$') >/dev/null ||
    fail "LICENSE is not the MIT licence of packaging/copyright"

tarball=$("$source/scripts/source-tarball.sh" "$work" 2>/dev/null)
[ "$(basename "$tarball")" = "dravel_$version.orig.tar.gz" ] || fail "the tarball is $tarball"
diff <(git -C "$source" ls-files -- . ':(exclude)debian' | sort) \
     <(tar -tzf "$tarball" | grep -v '/$' | sed "s|^dravel-$version/||" | sort) >"$work/tarball.diff" ||
    { cat "$work/tarball.diff"; fail "the tarball does not hold exactly the tracked files but debian/"; }

tree=$work/dravel-$version
(
    umask 002
    tar -xzf "$tarball" -C "$work"
    git -C "$source" archive HEAD debian | tar -x -C "$tree"
    cd "$tree"
    dpkg-buildpackage -us -uc >"$work/build.log" 2>&1
) || { tail -n 60 "$work/build.log"; fail "dpkg-buildpackage"; }
grep -q '^100% tests passed' "$work/build.log" || fail "the build ran no tests"

lintian --pedantic --display-info --fail-on error,warning \
    "$work/dravel_${debian_version}_$(dpkg-architecture -qDEB_HOST_ARCH).changes" >"$work/lintian.log" 2>&1 ||
    { cat "$work/lintian.log"; fail "lintian"; }
grep -v 'running with root privileges' "$work/lintian.log" | sed 's/^/lintian: /' || true

deb=$(ls "$work"/dravel_"$debian_version"_*.deb)
dbgsym=$(ls "$work"/dravel-dbgsym_"$debian_version"_*.deb)
debug_files=$(dpkg-deb -c "$dbgsym")
grep -q '\./usr/lib/debug/\.build-id/.*\.debug$' <<<"$debug_files" || fail "the -dbgsym package holds no debug file"
[ "$(dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./conffiles)" = /etc/dravel/dravel.dat ] ||
    fail "the conffile is not /etc/dravel/dravel.dat"

# Each compile command names each hardening flag once.
doubled=$(grep -o '"command": "[^"]*"' "$tree"/obj-*/compile_commands.json |
              grep -E -- '-D_FORTIFY_SOURCE=.*-D_FORTIFY_SOURCE=|-fstack-protector-strong.*-fstack-protector-strong' || true)
[ -z "$doubled" ] || fail "a hardening flag given twice: $(head -n1 <<<"$doubled")"

# The layout, as a list of type, mode, path and link target.
layout() { dpkg-deb -c "$1" | awk '{ $2 = $3 = $4 = $5 = ""; print }' | sed 's/  */ /g' | sort; }
(
    umask 002
    cpack --config "$tree"/obj-*/CPackConfig.cmake -G DEB -B "$work/cpack1" >"$work/cpack1.log" 2>&1
    sleep 1
    umask 022
    cpack --config "$tree"/obj-*/CPackConfig.cmake -G DEB -B "$work/cpack2" >"$work/cpack2.log" 2>&1
) || { cat "$work"/cpack*.log; fail "cpack"; }
cpack_deb=$(ls "$work"/cpack1/*.deb)
cmp "$cpack_deb" "$work/cpack2/$(basename "$cpack_deb")" || fail "two cpack runs of one build differ"
lintian --fail-on error,warning "$cpack_deb" >"$work/lintian-cpack.log" 2>&1 ||
    { cat "$work/lintian-cpack.log"; fail "lintian on the CPack package"; }
# The Debian package has also the root directory, debian/changelog and the lintian override.
diff <(layout "$cpack_deb") \
     <(layout "$deb" | grep -Ev ' \./$| \./usr/share/lintian/| \./usr/share/doc/dravel/changelog\.Debian\.gz$') \
    >"$work/layout.diff" || { cat "$work/layout.diff"; fail "the Debian package's layout is not the CPack package's"; }
dpkg -x "$deb" "$work/docs"
docs=$work/docs/usr/share/doc/dravel
gzip -dc "$docs/changelog.gz" | cmp -s - "$source/packaging/changelog" ||
    fail "the Debian package's changelog.gz is not packaging/changelog"
gzip -dc "$docs/changelog.Debian.gz" | cmp -s - "$source/debian/changelog" ||
    fail "the Debian package's changelog.Debian.gz is not debian/changelog"
gzip -dc "$docs/README.md.gz" | cmp -s - "$source/README.md" || fail "the Debian package's README differs"
tar -tJf "$work/dravel_$debian_version.debian.tar.xz" | grep -qx 'debian/upstream/metadata' ||
    fail "the source package has no debian/upstream/metadata"
# Installed-Size is dpkg's figure in both, worked out the same way.
for package in "$deb" "$cpack_deb"; do
    [ "$(dpkg-deb -f "$package" Installed-Size)" = "$("$here/deb-installed-size.sh" "$package")" ] ||
        fail "$(basename "$package"): Installed-Size $(dpkg-deb -f "$package" Installed-Size), not $("$here/deb-installed-size.sh" "$package")"
done

# The nocheck build, in the same tree after dpkg-buildpackage's clean.
mkdir "$work/first"
mv "$deb" "$dbgsym" "$work/first/"
(
    umask 022
    cd "$tree"
    DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:-} nocheck" dpkg-buildpackage -us -uc -b >"$work/build-nocheck.log" 2>&1
) || { tail -n 60 "$work/build-nocheck.log"; fail "dpkg-buildpackage with nocheck"; }
! grep -q 'ctest' "$work/build-nocheck.log" || fail "the nocheck build ran tests"
for package in "$deb" "$dbgsym"; do
    cmp "$package" "$work/first/$(basename "$package")" || fail "$(basename "$package") differs between the two builds"
done

dpkg -x "$deb" "$work/root"
ln -sfn "$work/root/etc/dravel/dravel.dat" "$work/root/usr/lib/dravel/dravel.dat"
first=$(grep -a -m1 '^\.' "$source/data/dravel.dat" | tr -d '\r' | sed 's/^\.*//')
"$here/check-run.py" "$work/root/usr/bin/dravel" "$first" "$work/run"
echo "ok: the Debian source package"
