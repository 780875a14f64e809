#!/usr/bin/env bash
# Gives the wine prefix $WINEPREFIX, one made for Dravel's checks (never the user's), the screen
# a Windows user knows:
# - Wine's own fonts, from Debian's fonts-wine: Tahoma above all, which the prefix's registry
#   names for "MS Shell Dlg" and "MS Shell Dlg 2" and which wine makes the system's message
#   font, 8 points, once it is there (as Windows XP to 7 had it); and wine's MS Sans Serif,
#   Courier, Marlett, Symbol. Debian 12's wine looks for them in "<its data folder>\../fonts", a
#   path it never finds, so without this the message font is a face that GDI does not have,
#   and Qt draws the window in the first family of its list (a URW serif). They are linked into
#   the prefix's own Fonts folder, which wine reads.
# - The tooltip colours Windows has by default, black text on 255 255 225 (wine's own
#   background is white).
# Run it once wineboot has made the prefix, before the programs it is for.
set -euo pipefail
: "${WINEPREFIX:?set WINEPREFIX to the wine prefix made for the checks}"

fonts=/usr/share/wine/fonts
[ -f "$fonts/tahoma.ttf" ] || {
    echo "$0: no $fonts/tahoma.ttf (scripts/install-deps.sh windows installs fonts-wine)" >&2
    exit 1
}
folder=$WINEPREFIX/drive_c/windows/Fonts
[ -d "$folder" ] || { echo "$0: no $folder: make the prefix first (wineboot --init)" >&2; exit 1; }
ln -sf "$fonts"/* "$folder"/

# The user's colours, and the running session's copy of them, which wine keeps in a key of its
# own from its start on (it would read the user's again only at its next start).
for key in 'HKCU\Control Panel\Colors' \
    'HKCU\Software\Wine\Temporary System Parameters\Control Panel\Colors'; do
    wine reg add "$key" /v InfoText /t REG_SZ /d '0 0 0' /f >/dev/null
    wine reg add "$key" /v InfoWindow /t REG_SZ /d '255 255 225' /f >/dev/null
done
