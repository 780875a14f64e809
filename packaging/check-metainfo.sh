#!/usr/bin/env bash
# Validates the AppStream metainfo strictly: any warning or info fails, but for two. The one about
# the id (cid-maybe-not-rdns): its reverse domain, pennick.example, has a top-level name that is
# reserved rather than a known one. And with an AppStream older than 1.0 (Debian 12 has 0.16),
# the one that calls <developer> an unknown tag: it knows only the <developer_name> that 1.0
# replaced by <developer>, and warns about.
# Usage: check-metainfo.sh <metainfo.xml>
set -uo pipefail
metainfo=$1
output=$(appstreamcli validate --no-net --strict --override=cid-maybe-not-rdns=pedantic "$metainfo" 2>&1)
status=$?
echo "$output"
[ $status -eq 0 ] && exit 0
version=$(appstreamcli --version | sed -n 's/^AppStream version: //p')
if dpkg --compare-versions "$version" lt 1.0; then
    others=$(grep -E '^[EWI]: ' <<<"$output" | grep -Ev '^I: [^ ]+:[0-9]+: unknown-tag developer$')
    if [ -z "$others" ] && grep -Eq '^I: [^ ]+:[0-9]+: unknown-tag developer$' <<<"$output"; then
        echo "ok: AppStream $version does not know <developer> yet"
        exit 0
    fi
fi
echo "FAIL: appstreamcli validate" >&2
exit 1
