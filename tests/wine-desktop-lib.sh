# What the scripts that try dravel.exe on wine's desktop with a task bar share: an X server of
# their own with wine's desktop on it (explorer /desktop=shell), and the window system asked
# through window_probe.exe. Sourced, with $probe_exe set to window_probe.exe and $name to the
# script's name for its messages. The X display is the first free one from
# $DRAVEL_DISPLAY_START (default 40).
: "${WINEPREFIX:?set WINEPREFIX to a wine prefix made for the test}"
export WINEDEBUG=${WINEDEBUG:--all}

work=$(mktemp -d "${TMPDIR:-/tmp}/dravel-desktop-XXXXXX")
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "$name: $*" >&2
    [ -z "${windows:-}" ] || echo "$windows" >&2
    exit 1
}
wait_for() {
    local seconds=$1
    shift
    for ((i = 0; i < seconds * 5; ++i)); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.2
    done
    return 1
}

display=${DRAVEL_DISPLAY_START:-40}
while [ -e "/tmp/.X$display-lock" ] || [ -e "/tmp/.X11-unix/X$display" ]; do
    display=$((display + 1))
done
Xvfb ":$display" -screen 0 1280x800x24 -nolisten tcp -noreset >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=:$display
wait_for 30 xdpyinfo || fail "Xvfb did not start on :$display"

# Everything runs in one desktop, the one with a task bar.
on_desktop() {
    wine explorer /desktop=shell,1024x700 "$@"
}
probe() {
    on_desktop "$(winepath -w "$probe_exe")" "$@" 2>/dev/null | tr -d '\r'
}
# The visible top-level windows: handle, entry, owner, state, bounds, title (tab-separated).
look() {
    windows=$(probe windows)
}
# The task bar's entries of programs (the task bar itself has no title).
entries() {
    awk -F'\t' '$2 == "entry" && $6 != ""' <<<"$windows"
}
main_window() {
    awk -F'\t' '$2 == "-" && $6 ~ /^Dravel/ {print $1; exit}' <<<"$windows"
}
field() { # field <handle> <column>
    awk -F'\t' -v h="$1" -v c="$2" '$1 == h {print $c}' <<<"$windows"
}

# Starts what "$@" names on the desktop and waits for its main window: $main and $entry are
# then the handles of the main window and of the task bar's entry.
start() {
    on_desktop "$@" >"$work/dravel.log" 2>&1 &
    pids+=($!)
    wait_for 60 running || fail "no window titled Dravel"
    sleep 1
    look
    main=$(main_window)
    entry=$(entries | cut -f1)
}
running() {
    look
    [ -n "$(main_window)" ]
}
stopped() { ! running; }
shown() { # shown <handle>
    look
    grep -q "^$1" <<<"$windows"
}
hidden() { ! shown "$1"; }
titled() { # titled <title>
    look
    awk -F'\t' -v t="$1" '$6 == t {f = 1} END {exit !f}' <<<"$windows"
}
caption_changed() {
    look
    [ "$(field "$main" 6)" != Dravel ]
}

# A verb found by the search is selected and its category shown in the caption, while the task
# bar's entry still reads "Dravel": the tree was read from the file beside the program.
search_shows_a_verb() {
    xdotool key ctrl+f
    wait_for 20 titled "Find Verb" || fail "Ctrl+F opened no Find prompt"
    xdotool type printf
    xdotool key Return
    wait_for 20 caption_changed || fail "selecting a verb did not change the caption"
    look
    caption=$(field "$main" 6)
    case $caption in "Dravel - ["*"]") ;; *) fail "the caption reads '$caption'" ;; esac
    [ "$(entries | cut -f6)" = Dravel ] || fail "the entry does not read Dravel beside '$caption'"
}
# Closes Dravel from its task-bar entry and waits for its end.
close_from_entry() {
    probe command "$entry" close >/dev/null
    wait_for 30 stopped || fail "the entry's Close did not end the program"
}
