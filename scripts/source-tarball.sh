#!/usr/bin/env bash
# Makes the source tarball of the last commit, dravel_<version>.orig.tar.gz, from the tracked
# files alone (git archive), everything under dravel-<version>/. It leaves out debian/, so it
# serves as the Debian source package's .orig.tar.gz: unpack it, put debian/ into
# dravel-<version>/ and run dpkg-buildpackage there. Uncommitted changes are not in it. Prints
# the tarball's path.
# Usage: source-tarball.sh [output dir]   (default: the current directory)
set -euo pipefail
out=$(cd "${1:-.}" && pwd)
cd "$(dirname "$0")/.."
version=$(scripts/project-fact.sh version)
[ -z "$(git status --porcelain --untracked-files=no)" ] ||
    echo "$0: note: uncommitted changes are left out; the tarball holds the last commit" >&2
tarball=$out/dravel_$version.orig.tar.gz
# git's own gzip, with the commit's time as every file's time: one commit, one tarball.
git archive --format=tar.gz --prefix="dravel-$version/" -o "$tarball" HEAD -- . ':(exclude)debian' 
echo "$tarball"
