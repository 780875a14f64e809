#!/usr/bin/env bash
# Both Windows downloads tried as a user would, on wine's desktop with a task bar: the zip
# unpacked and its dravel.exe started; the MSI installed (msiexec /i /qn) and Dravel started
# from its Start-menu shortcut. Each shows its tree, keeps one task-bar entry "Dravel", and
# stores its placement when closed; then it is removed (the folder deleted, the MSI uninstalled
# with msiexec /x /qn) and nothing of it is left but the settings key. Before that, a newer MSI
# of the same upgrade code replaces the installed one. A screenshot of the Start
# menu with the shortcut goes into the directory given.
# Usage: wine-downloads.sh <window_probe.exe> <zip> <msi> [screenshot directory]
# Runs in $WINEPREFIX, which the caller makes (a prefix of its own, never the user's).
set -euo pipefail
probe_exe=$(realpath "$1")
zip=$(realpath "$2")
msi=$(realpath "$3")
shots=${4:-}
name="wine downloads"
# shellcheck source=wine-desktop-lib.sh
. "$(dirname "$0")/wine-desktop-lib.sh"

key="HKCU\\Software\\Pennick\\Dravel"
home=$(winepath -u "$(wine cmd /c echo %USERPROFILE% 2>/dev/null | tr -d '\r')")
stored_values() {
    wine reg query "$key" 2>/dev/null | tr -d '\r' | awk '$2 == "REG_SZ" {print $1}' | sort | tr '\n' ' '
}
all_values="MF_Height MF_Left MF_Maximized MF_Top MF_Width "

# The zip, unpacked into a folder of the user's.
wine reg delete "$key" /f >/dev/null 2>&1 || true
portable="$home/Downloads"
mkdir -p "$portable"
python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' "$zip" "$portable"
top=$(basename "$zip" .zip)
start "$(winepath -w "$portable/$top/dravel.exe")"
[ "$(entries | cut -f6)" = Dravel ] || fail "zip: the task bar's entries are not Dravel alone"
search_shows_a_verb
close_from_entry
[ "$(stored_values)" = "$all_values" ] || fail "zip: stored '$(stored_values)'"
rm -rf "${portable:?}/$top"

# The MSI, installed for this user without a prompt.
local_programs="$home/AppData/Local/Programs/Dravel"
shortcut="$home/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Dravel.lnk"
# The entry in Installed apps, under the user's or the machine's branch (wine keeps a per-user
# product's under the machine's).
listed() {
    for root in HKCU HKLM; do
        wine reg query "$root\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall" /s 2>/dev/null
    done | tr -d '\r' | grep -q 'DisplayName *REG_SZ *Dravel$'
}
wine msiexec /i "$(winepath -w "$msi")" /qn >/dev/null 2>&1 || fail "msiexec /i failed"
[ -f "$local_programs/dravel.exe" ] && [ -f "$local_programs/dravel.dat" ] ||
    fail "the MSI put no dravel.exe and dravel.dat into $local_programs"
[ -f "$local_programs/licenses/qt/LGPL-3.0-only.txt" ] || fail "the MSI left out the licences"
[ -f "$shortcut" ] || fail "the MSI made no Start-menu shortcut"
listed || fail "no uninstall entry for Dravel"
wine reg query 'HKLM\Software\Wow6432Node\Pennick' >/dev/null 2>&1 && fail "the MSI wrote into Wow6432Node"

# Started from the Start menu's shortcut, as a user starts it.
if [ -n "$shots" ]; then
    on_desktop >/dev/null 2>&1 &
    pids+=($!)
    sleep 2
    xdotool mousemove 20 690 click 1 # the Start button of wine's task bar
    sleep 1
    xdotool mousemove 60 630
    sleep 1
    import -window root "$shots/wine-start-menu.png"
    xdotool key Escape
fi
start start.exe "$(winepath -w "$shortcut")"
[ "$(entries | cut -f6)" = Dravel ] || fail "msi: the task bar's entries are not Dravel alone"
search_shows_a_verb
close_from_entry

# A newer installer of the same upgrade code replaces this one: the same files as version
# <version>.1, under a product code of its own.
newer=$work/newer.msi
cp "$msi" "$newer"
version=$(msiinfo export "$msi" Property | tr -d '\r' | awk -F'\t' '$1 == "ProductVersion" {print $2}')
(cd "$work" && msiinfo export "$newer" Property | tr -d '\r' |
    sed "s/^ProductVersion\t.*/ProductVersion\t$version.1/;
         s/^ProductCode\t.*/ProductCode\t{6D1F3A52-0B7E-4C59-9F43-2E8A1C5B7D90}/" >Property.idt &&
    msiinfo export "$newer" Upgrade | tr -d '\r' |
    awk -F'\t' -v OFS='\t' -v v="$version.1" 'NR > 3 {if ($3 != "") $3 = v; if ($2 != "") $2 = v} 1' \
        >Upgrade.idt &&
    msibuild "$newer" -i Property.idt -i Upgrade.idt) || fail "no newer installer made"
wine msiexec /i "$(winepath -w "$newer")" /qn >/dev/null 2>&1 || fail "msiexec /i of the newer installer failed"
products=$(for root in HKCU HKLM; do
    wine reg query "$root\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall" /s 2>/dev/null
done | tr -d '\r' | grep -c 'DisplayName *REG_SZ *Dravel$' || true)
[ "$products" = 1 ] || fail "after the upgrade $products installed products are named Dravel"
[ -f "$local_programs/dravel.exe" ] && [ -f "$shortcut" ] || fail "the upgrade lost the program"
wine msiexec /x "$(winepath -w "$newer")" /qn >/dev/null 2>&1 || fail "msiexec /x failed"
[ ! -e "$local_programs" ] || fail "uninstalling left $(find "$local_programs" | head -3)"
[ ! -e "$shortcut" ] || fail "uninstalling left the shortcut"
! listed || fail "uninstalling left the uninstall entry"
[ "$(stored_values)" = "$all_values" ] || fail "the settings key lost its values: '$(stored_values)'"
echo "wine downloads: passed"
