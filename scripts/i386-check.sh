#!/usr/bin/env bash
# Builds Dravel and its test suite for 32-bit x86 (Debian's i386) with warnings as errors, in a
# chroot of the machine's Debian release, and runs the tests a package build runs: all but the
# end-to-end tests, the packaging checks and the checks of a developer's build tree (ctest labels
# e2e, packaging and devtree). So a size or an offset that a 32-bit system cuts short, or a type
# whose size differs there, shows before a package build for i386 does.
#
# The chroot is made once, with debootstrap from the mirror the machine's apt uses, with the
# packages the build needs (those of install-deps.sh run, GoogleTest and the window tests' font),
# and kept in ~/.cache/dravel/chroot-i386-<release>-<hash of that package list> ($DRAVEL_CACHE
# instead of ~/.cache/dravel); a later run finds it there. Making it takes a few minutes and
# about 1 GB. The source tree is mounted into the chroot at its own path, and the build goes to
# build-i386/ in it, as the user who runs this script. Needs root (sudo is used otherwise) for
# debootstrap, the mounts and chroot. Extra arguments go to cmake.
set -euo pipefail
cd "$(dirname "$0")/.."
source=$PWD
scripts/install-deps.sh i386

sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
. /etc/os-release
release=${VERSION_CODENAME:?/etc/os-release names no release}
packages=($(scripts/install-deps.sh --list run) libgtest-dev libgmock-dev fonts-dejavu-core)
hash=$(printf '%s\n' "$release" "${packages[@]}" | sort -u | sha256sum | cut -c1-12)
cache=${DRAVEL_CACHE:-$HOME/.cache/dravel}
chroot=$cache/chroot-i386-$release-$hash
mkdir -p "$cache"

mounts=()
unmount_all() {
    local i
    for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
        "${sudo[@]}" umount -R "${mounts[i]}" 2>/dev/null || "${sudo[@]}" umount -R -l "${mounts[i]}" || true
    done
    mounts=()
}
trap unmount_all EXIT
# mount_in <root> <what> <where inside root> [mount options...]: a mount that nothing done under
# it passes back to the machine's own.
mount_in() {
    local where=$1$3 what=$2
    shift 3
    "${sudo[@]}" mkdir -p "$where"
    "${sudo[@]}" mount "$@" "$what" "$where"
    mounts+=("$where")
    "${sudo[@]}" mount --make-rslave "$where"
}
# What every process in the chroot needs: /proc (the program finds itself through
# /proc/self/exe) and the devices, shared memory among them.
mount_system() {
    mount_in "$1" proc /proc -t proc
    mount_in "$1" /dev /dev --rbind
}
# in_chroot [chroot options] <root> <command>...: as a 32-bit system does.
in_chroot() {
    "${sudo[@]}" linux32 chroot "$@"
}

# Removes a chroot, refusing while anything is mounted inside it (the machine's /dev, or a
# source tree, left there by a run that was killed).
remove_chroot() {
    if awk -v p="$1/" 'index($5 "/", p) == 1 { found = 1 } END { exit !found }' /proc/self/mountinfo; then
        echo "$0: $1 still has file systems mounted inside; unmount them first" >&2
        exit 1
    fi
    "${sudo[@]}" rm -rf --one-file-system "$1"
}

# One run at a time makes or uses the chroot.
exec 9>"$chroot.lock"
flock 9

if [ ! -e "$chroot/.complete" ]; then
    echo "Making the i386 chroot $chroot"
    # Chroots made for another package list are of no further use.
    for old in "$cache"/chroot-i386-"$release"-*; do
        [ -d "$old" ] && [ "$old" != "$chroot" ] && remove_chroot "$old"
    done
    new=$chroot.new
    remove_chroot "$new"
    # The machine's apt sources of this release, for i386.
    mapfile -t sites < <(apt-get indextargets --format '$(SITE) $(RELEASE)' 'Identifier: Packages' |
                         awk -v r="$release" '$2 == r || index($2, r "-") == 1' | sort -u)
    mirror=
    for site in "${sites[@]}"; do
        [ "${site#* }" = "$release" ] && mirror=${site% *}
    done
    [ -n "$mirror" ] || { echo "$0: apt has no source for $release" >&2; exit 1; }
    "${sudo[@]}" debootstrap --arch=i386 --variant=minbase "$release" "$new" "$mirror" \
        >"$cache/chroot-i386.log" 2>&1 || { tail -n 30 "$cache/chroot-i386.log" >&2; exit 1; }
    printf 'deb %s main\n' "${sites[@]}" | "${sudo[@]}" tee "$new/etc/apt/sources.list" >/dev/null
    mount_system "$new"
    apt=(env DEBIAN_FRONTEND=noninteractive apt-get -o Acquire::Retries=3)
    in_chroot "$new" "${apt[@]}" update >>"$cache/chroot-i386.log" 2>&1 &&
        in_chroot "$new" "${apt[@]}" install -y --no-install-recommends "${packages[@]}" \
            >>"$cache/chroot-i386.log" 2>&1 &&
        in_chroot "$new" apt-get clean ||
        { tail -n 30 "$cache/chroot-i386.log" >&2; exit 1; }
    unmount_all
    "${sudo[@]}" touch "$new/.complete"
    "${sudo[@]}" mv "$new" "$chroot"
fi

mount_system "$chroot"
mount_in "$chroot" "$source" "$source" --bind
user=$(id -u):$(id -g)
build="
    set -e
    cd '$source'
    DRAVEL_BUILD_DIR=build-i386 scripts/build.sh -DBUILD_TESTING=ON -DDRAVEL_WERROR=ON \"\$@\"
    ctest --test-dir build-i386 --output-on-failure --no-tests=error \
          -j\"\${CTEST_PARALLEL_LEVEL:-\$(nproc)}\" --label-exclude '^(e2e|packaging|devtree)\$'
"
in_chroot --userspec="$user" "$chroot" \
    env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/tmp LANG=C.UTF-8 \
        ${CMAKE_BUILD_PARALLEL_LEVEL:+CMAKE_BUILD_PARALLEL_LEVEL=$CMAKE_BUILD_PARALLEL_LEVEL} \
        ${CTEST_PARALLEL_LEVEL:+CTEST_PARALLEL_LEVEL=$CTEST_PARALLEL_LEVEL} \
        ${CI:+CI=$CI} \
        bash -c "$build" i386-build "$@"
