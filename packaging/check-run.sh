#!/usr/bin/env bash
# Starts an installed Dravel on a private X server with an empty configuration and checks that it
# loaded its data: selecting the first verb puts its category into the window caption.
# Usage: check-run.sh <program> <first category of its data file> <work dir>
set -euo pipefail
program=$1 category=$2 work=$3

rm -rf "$work"
mkdir -p "$work/config" "$work/runtime"
chmod 700 "$work/runtime"

xvfb_pid= app_pid=
cleanup() {
    for pid in $app_pid $xvfb_pid; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    [ -s "$work/app.log" ] && sed 's/^/  dravel: /' "$work/app.log" >&2
    exit 1
}

# Polls a command every 0.2 s, for up to 30 s.
wait_for() {
    for _ in $(seq 150); do
        "$@" && return 0
        sleep 0.2
    done
    return 1
}

# Xvfb picks a free display and writes its number once it accepts clients.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
wait_for test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n1 "$work/display")"

XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb \
    "$program" >"$work/app.log" 2>&1 &
app_pid=$!

find_window() {
    kill -0 "$app_pid" 2>/dev/null || fail "the program ended early"
    window=$(xdotool search --onlyvisible --classname '^dravel$' 2>/dev/null | head -n1)
    [ -n "$window" ]
}
wait_for find_window || fail "no Dravel window appeared"
[ "$(xdotool getwindowname "$window")" = Dravel ] ||
    fail "the window's caption is '$(xdotool getwindowname "$window")', not 'Dravel'"

# The tree has the focus. From its root, Right expands a collapsed item or steps into the first
# child of an expanded one, so four presses reach the first verb of the first category, also when
# the root starts collapsed (a further press on a verb does nothing).
xdotool windowfocus --sync "$window"
xdotool key Home Right Right Right Right
caption_changed() { [ "$(xdotool getwindowname "$window")" != Dravel ]; }
wait_for caption_changed || fail "selecting a verb left the caption at 'Dravel'"
expected="Dravel - [$category]"
caption=$(xdotool getwindowname "$window")
[ "$caption" = "$expected" ] || fail "caption '$caption', expected '$expected'"
kill -0 "$app_pid" 2>/dev/null || fail "the program ended"
echo "ok: $program shows '$caption'"
