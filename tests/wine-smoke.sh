#!/usr/bin/env bash
# The Windows build's dravel.exe, started under wine on an X server of its own (Xvfb with
# openbox) on the windows platform, driven by keys: its window is titled "Dravel" and shows the
# tree, Ctrl+F opens the Find prompt, Alt+A the About box, Alt+F4 closes it and stores the five
# placement values in wine's registry as texts; a value of another type stored there gives the
# error report at the next start.
# Usage: wine-smoke.sh <dravel.exe> [screenshot.png]
# Runs in $WINEPREFIX, which the caller makes (a prefix of its own, never the user's).
set -euo pipefail
exe=$(realpath "$1")
shot=${2:-}
: "${WINEPREFIX:?set WINEPREFIX to a wine prefix made for the test}"
export WINEDEBUG=${WINEDEBUG:--all}

work=$(mktemp -d "${TMPDIR:-/tmp}/dravel-smoke-XXXXXX")
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "wine smoke: $*" >&2
    exit 1
}
# Waits up to $1 seconds for the command after it to succeed.
wait_for() {
    local seconds=$1
    shift
    for ((i = 0; i < seconds * 10; ++i)); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}
window_named() {
    local found
    found=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1)
    [ -n "$found" ] && echo "$found"
}
# Keys to window $1, as typed: the window is activated, then the keys go to the focus.
keys_to() {
    local target=$1
    shift
    xdotool windowactivate --sync "$target" >/dev/null 2>&1 || true
    xdotool key "$@"
}

read_end=$work/display
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$read_end" 2>/dev/null &
pids+=($!)
wait_for 30 test -s "$read_end" || fail "Xvfb did not start"
export DISPLAY=:$(head -1 "$read_end")
openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
wait_for 15 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' ||
    fail "openbox did not start"
xdotool key shift 2>/dev/null || true # the first key binding pressed in a fresh server is now and then lost

key="HKCU\\Software\\Pennick\\Dravel"
wine reg delete "$key" /f >/dev/null 2>&1 || true

start() {
    (cd "$(dirname "$exe")" && exec wine "$exe") >"$work/dravel.log" 2>&1 &
    dravel=$!
    pids+=($dravel)
}

# The first start: the window, its tree, the prompt and the About box.
start
wait_for 60 window_named Dravel || fail "no window titled Dravel"
wid=$(window_named Dravel)
xdotool windowactivate --sync "$wid" >/dev/null 2>&1 || true
sleep 1
import -window root "$work/shot.png"
[ -z "$shot" ] || cp "$work/shot.png" "$shot"
eval "$(xdotool getwindowgeometry --shell "$wid")"
# The tree fills the upper part of the client area: its texts draw dark pixels on the light
# background, and an empty tree draws none.
dark=$(convert "$work/shot.png" -crop "$((WIDTH - 20))x$((HEIGHT / 3))+$((X + 10))+$((Y + 30))" \
    -colorspace Gray -threshold 40% -negate -format '%[fx:mean*w*h]' info:)
[ "${dark%.*}" -ge 40 ] || fail "the tree shows no text ($dark dark pixels)"

keys_to "$wid" ctrl+f
wait_for 20 window_named "Find Verb" || fail "Ctrl+F opened no Find prompt"
keys_to "$(window_named "Find Verb")" Escape
wait_for 20 sh -c "! xdotool search --onlyvisible --name '^Find Verb\$' | grep -q ." ||
    fail "Escape left the Find prompt open"

keys_to "$wid" alt+a
wait_for 20 window_named "About Dravel" || fail "Alt+A opened no About box"
keys_to "$(window_named "About Dravel")" Return
wait_for 20 sh -c "! xdotool search --onlyvisible --name '^About Dravel\$' | grep -q ." ||
    fail "Enter left the About box open"

keys_to "$wid" alt+F4
wait_for 30 sh -c "! kill -0 $dravel" || fail "Alt+F4 did not end the program"

stored=$(wine reg query "$key" 2>/dev/null | tr -d '\r')
for name in MF_Width MF_Height MF_Top MF_Left MF_Maximized; do
    grep -Eq "^ +$name +REG_SZ +-?[0-9]+\$" <<<"$stored" || fail "no text $name stored: $stored"
done
grep -Eq '^ +MF_Maximized +REG_SZ +0$' <<<"$stored" || fail "MF_Maximized is not 0: $stored"

# A number value where a text belongs: the next start reports it, over the window.
wine reg add "$key" /v MF_Width /t REG_DWORD /d 640 /f >/dev/null 2>&1
start
wait_for 60 sh -c "[ \$(xdotool search --onlyvisible --name '^Dravel\$' | wc -l) -ge 2 ]" ||
    fail "no error report titled Dravel at the second start"
report=$(xdotool search --onlyvisible --name '^Dravel$' | while read -r w; do
    eval "$(xdotool getwindowgeometry --shell "$w")"
    echo "$((WIDTH * HEIGHT)) $w"
done | sort -n | head -1 | cut -d' ' -f2)
# A message box copies its text with Ctrl+C; wine hands the clipboard on to X.
keys_to "$report" ctrl+c
# (No full stop added: the message ends in a quote.)
wait_for 10 sh -c "xclip -o -selection clipboard | tr -d '\r' | grep -qx \"Invalid data type for 'MF_Width'\"" ||
    fail "the report does not say: Invalid data type for 'MF_Width' ($(xclip -o -selection clipboard 2>&1))"
keys_to "$report" Return
wid=$(window_named Dravel)
keys_to "$wid" alt+F4
wait_for 30 sh -c "! kill -0 $dravel" || fail "Alt+F4 did not end the second start"
echo "wine smoke: passed"
