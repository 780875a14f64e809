#!/usr/bin/env bash
# Finishes a .deb that cpack made (packaging/cpack-finish.cmake runs it):
# - its Installed-Size becomes dpkg's figure for the files it holds (deb-installed-size.sh);
#   cpack counts them about twice;
# - the members of its ar archive get mode rw-r--r--, where cpack gives them the mode that the
#   umask gave its temporary files, so that the package's bytes do not depend on the umask.
# control.tar.gz is made anew with the same members in the same order and modes, owned by root,
# dated SOURCE_DATE_EPOCH (which packaging/cpack-time.cmake sets), and so is the ar archive: its
# "!<arch>\n", then for each member a 60-byte header (name, time, owner, group, mode in octal,
# size) and the data, padded to an even length.
# Usage: cpack-finish-deb.sh <package.deb>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
deb=$1
epoch=${SOURCE_DATE_EPOCH:?cpack-time.cmake sets SOURCE_DATE_EPOCH}
fail() { echo "$0: $deb: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

size=$("$here/deb-installed-size.sh" "$deb")
mapfile -t members < <(ar t "$deb")
[ "${members[*]}" = "debian-binary control.tar.gz ${members[2]:-}" ] && [ ${#members[@]} -eq 3 ] ||
    fail "unexpected members: ${members[*]}"
for member in "${members[@]}"; do
    ar p "$deb" "$member" >"$work/$member"
done

mkdir "$work/control"
mapfile -t files < <(tar -tzf "$work/control.tar.gz")
tar -xzf "$work/control.tar.gz" -C "$work/control"
sed -i "s/^Installed-Size: .*/Installed-Size: $size/" "$work/control/control"
grep -q "^Installed-Size: $size\$" "$work/control/control" || fail "its control file has no Installed-Size"
(cd "$work/control" &&
    tar --format=gnu --owner=root:0 --group=root:0 --mode=u+rw,go=rX --mtime="@$epoch" \
        --no-recursion -cf - "${files[@]}") | gzip -9n >"$work/control.tar.gz"

{
    printf '!<arch>\n'
    for member in "${members[@]}"; do
        length=$(stat -c %s "$work/$member")
        printf '%-16s%-12s%-6s%-6s%-8s%-10s`\n' "$member" "$epoch" 0 0 100644 "$length"
        cat "$work/$member"
        [ $((length % 2)) -eq 0 ] || printf '\n'
    done
} >"$work/package.deb"
cat "$work/package.deb" >"$deb"
