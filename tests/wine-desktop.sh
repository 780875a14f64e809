#!/usr/bin/env bash
# The Windows build on a Windows desktop with a task bar, as a user meets it: wine's own desktop
# (explorer /desktop=shell) on an X server of its own, the window system asked through
# window_probe.exe. nativewindow_test.exe runs there first. Then dravel.exe, started from a
# folder whose name is outside wine's ANSI code page (C:\Apps\Дравел), shows its tree; the task
# bar holds one entry, "Dravel", that keeps its title while the caption changes; minimising the
# window goes to the entry and restoring the entry brings the window back where it was; the
# first run's window is at the stored defaults as GetWindowRect has them, and the entry's Close
# stores the bounds GetWindowRect reports. Screenshots of the task bar with the entry and of the
# About box go into the directory given.
# Usage: wine-desktop.sh <build directory> [screenshot directory]
# Runs in $WINEPREFIX, which the caller makes (a prefix of its own, never the user's). The X
# display is the first free one from $DRAVEL_DISPLAY_START (default 40).
set -euo pipefail
bin=$(realpath "$1")/bin
shots=${2:-}
probe_exe=$bin/window_probe.exe
name="wine desktop"
# shellcheck source=wine-desktop-lib.sh
. "$(dirname "$0")/wine-desktop-lib.sh"

# The window unit's own checks, on this desktop.
log="$work/nativewindow.txt"
on_desktop "$(winepath -w "$bin/nativewindow_test.exe")" -o "$(winepath -w "$log"),txt" >/dev/null 2>&1 || true
grep -q ', 0 failed' "$log" 2>/dev/null || { cat "$log" >&2 2>/dev/null; fail "nativewindow_test failed"; }
grep '^Totals' "$log"

key="HKCU\\Software\\Pennick\\Dravel"
wine reg delete "$key" /f >/dev/null 2>&1 || true
folder="$WINEPREFIX/drive_c/Apps/Дравел"
mkdir -p "$folder"
cp "$bin/dravel.exe" "$bin/dravel.dat" "$folder/"
start 'C:\Apps\Дравел\dravel.exe'
[ "$(entries | cut -f6)" = Dravel ] || fail "the task bar's entries are not Dravel alone"
[ "$(field "$main" 3)" = "$entry" ] || fail "the main window is not the entry's"
[ "$(field "$main" 5)" = 20,20,300,380 ] ||
    fail "the first run's window is not at 20,20 300 x 380: $(field "$main" 5)"

search_shows_a_verb
[ -z "$shots" ] || import -window root "$shots/wine-taskbar-entry.png"

# The minimise box: the window goes, the entry stays and is minimised; restored, it is back.
probe command "$main" minimize >/dev/null
wait_for 20 hidden "$main" || fail "minimising left the window on screen"
look
[ "$(field "$entry" 4)" = minimised ] || fail "the entry is not minimised"
[ "$(entries | cut -f6)" = Dravel ] || fail "minimised, the task bar's entry is gone"
probe command "$entry" restore >/dev/null
wait_for 20 shown "$main" || fail "restoring the entry did not bring the window back"
look
[ "$(field "$main" 5)" = 20,20,300,380 ] || fail "restored, the window moved: $(field "$main" 5)"

# Moved and sized as a drag would, then closed from the entry: the stored numbers are the
# rectangle Windows reports for the window.
probe place "$main" 146 67 428 527 >/dev/null
sleep 0.5
look
reported=$(field "$main" 5)
[ "$reported" = 146,67,428,527 ] || fail "the window is at $reported after the move"
close_from_entry
stored=$(wine reg query "$key" 2>/dev/null | tr -d '\r')
value() { awk -v n="$1" '$1 == n && $2 == "REG_SZ" {print $3}' <<<"$stored"; }
[ "$(value MF_Left),$(value MF_Top),$(value MF_Width),$(value MF_Height)" = "$reported" ] ||
    fail "stored $(value MF_Left),$(value MF_Top),$(value MF_Width),$(value MF_Height), GetWindowRect had $reported"
[ "$(value MF_Maximized)" = 0 ] || fail "MF_Maximized is not 0"

# The About box, over the window at its stored place.
start 'C:\Apps\Дравел\dravel.exe'
[ "$(field "$main" 5)" = 146,67,428,527 ] || fail "the second start is at $(field "$main" 5)"
xdotool key alt+a
wait_for 20 titled "About Dravel" || fail "Alt+A opened no About box"
look
about=$(awk -F'\t' '$6 == "About Dravel" {print $1}' <<<"$windows")
[ "$(entries | cut -f6)" = Dravel ] || fail "the About box has an entry of its own"
[ -z "$shots" ] || import -window root "$shots/wine-about-box.png"
xdotool key Return
wait_for 20 hidden "$about" || fail "Enter left the About box open"
close_from_entry
echo "wine desktop: passed"
