#!/usr/bin/env bash
# Checks that an icon theme folder holds the program icon as a square PNG of each size the build
# makes (DRAVEL_ICON_SIZES, from CMake) and as a scalable SVG.
# Usage: check-icons.sh <theme dir> <icon name>
set -euo pipefail
theme=$1 name=$2
: "${DRAVEL_ICON_SIZES:?the icon sizes come from CMake}"
svg="$theme/scalable/apps/$name.svg"
grep -q '<svg' "$svg" 2>/dev/null || { echo "FAIL: no scalable icon $svg" >&2; exit 1; }
for size in $DRAVEL_ICON_SIZES; do
    png="$theme/${size}x${size}/apps/$name.png"
    [ -f "$png" ] || { echo "FAIL: no $png" >&2; exit 1; }
    # The PNG signature, then the IHDR chunk's width and height (4 bytes each, big-endian).
    read -r -a b <<<"$(od -An -tu1 -w24 -N24 "$png")"
    [ "${b[*]:0:8}" = "137 80 78 71 13 10 26 10" ] || { echo "FAIL: $png is not a PNG" >&2; exit 1; }
    w=$(( (b[16] << 24) | (b[17] << 16) | (b[18] << 8) | b[19] ))
    h=$(( (b[20] << 24) | (b[21] << 16) | (b[22] << 8) | b[23] ))
    [ "$w" = "$size" ] && [ "$h" = "$size" ] || { echo "FAIL: $png is ${w}x$h" >&2; exit 1; }
done
# No size is an enlargement of a smaller one: sampled down to any smaller size and back up, an
# enlarged icon comes out pixel for pixel the same.
for size in $DRAVEL_ICON_SIZES; do
    png="$theme/${size}x${size}/apps/$name.png"
    for smaller in $DRAVEL_ICON_SIZES; do
        [ "$smaller" -lt "$size" ] && [ $((size % smaller)) -eq 0 ] || continue
        differ=$(convert "$png" -sample "${smaller}x$smaller" -sample "${size}x$size" miff:- |
                     compare -metric AE "$png" - null: 2>&1 || true)
        [ "$differ" != 0 ] || { echo "FAIL: $png is the ${smaller}x$smaller icon enlarged" >&2; exit 1; }
    done
done
