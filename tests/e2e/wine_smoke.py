#!/usr/bin/env python3
"""The Windows build's dravel.exe, started under wine on an X server of its own (Xvfb with
openbox) on the windows platform, driven by keys: its window is titled "Dravel" and shows the
tree, Ctrl+F opens the Find prompt, Alt+A the About box, whose link shows its tooltip in the
system's tooltip colours when the mouse rests on it, Alt+F4 closes it and stores the five
placement values in wine's registry as texts; a value of another type stored there gives the
error report at the next start.

Usage: wine_smoke.py [--display-from N] [--keep] <dravel.exe> [screenshot.png]

The checks (first_start, wrong_type_start) take the program as a `WineDravel`, or as a
`DesktopKeysDravel` on wine's desktop (tests/e2e/wine_downloads.py runs them so on the installed
program).

Runs in $WINEPREFIX, which the caller makes (a prefix of its own, never the user's, given the
screen of scripts/wine-look.sh); the X display is the first free one from N on, upward (default
$DRAVEL_WINE_DISPLAY_FROM, else 70).
"""

import argparse
import os
import subprocess
import sys

# No bytecode caches in the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from harness import TestFailure, check, check_equal, wait_for  # noqa: E402
from harness.wine import WineDravel, wine_session  # noqa: E402

NAMES = ("MF_Width", "MF_Height", "MF_Top", "MF_Left", "MF_Maximized")


def rgb_pixels(session, x, y, width, height):
    """The screen's pixels in the rectangle at (x, y), row by row: a list of (r, g, b)."""
    result = subprocess.run(["import", "-window", "root", "-crop", f"{width}x{height}+{x}+{y}",
                             "+repage", "-depth", "8", "rgb:-"], env=session.env,
                            stdin=subprocess.DEVNULL, capture_output=True, timeout=30)
    data = result.stdout
    check(result.returncode == 0 and len(data) == 3 * width * height,
          f"import gave {len(data)} bytes for the screen: {result.stderr.decode(errors='replace')}")
    return [tuple(data[i:i + 3]) for i in range(0, len(data), 3)]


def dark_pixels(dravel, window):
    """The dark pixels (grey level up to 40 %) of the upper third of the window's client area,
    below the menu bar, as the screen shows them: the tree's texts draw them on its light
    background, an empty tree none."""
    x, y, width, height = dravel.client_area(window)
    pixels = rgb_pixels(dravel.session, x + 10, y + 30, width - 20, height // 3)
    return sum(1 for r, g, b in pixels if 0.299 * r + 0.587 * g + 0.114 * b <= 102)


def system_colour(dravel, name):
    """A colour of the system's, as the prefix's registry holds it: (red, green, blue)."""
    for line in dravel.wine("reg", "query", r"HKCU\Control Panel\Colors", "/v", name).splitlines():
        parts = line.split()
        if parts[:2] == [name, "REG_SZ"]:
            return tuple(int(v) for v in parts[2:5])
    raise TestFailure(f"no colour {name} in the prefix's registry")


def link_tooltip(session, dravel, about):
    """The link's tooltip as the screen shows it, with the mouse on the link (the About box's
    one pure blue text): mostly the system's tooltip background, written in its tooltip text
    colour, as Windows draws every program's tooltips."""
    x, y, width, height = dravel.client_area(about)
    pixels = rgb_pixels(session, x, y, width, height)
    blue = [i for i, pixel in enumerate(pixels) if pixel == (0, 0, 255)]
    check(len(blue) > 20, "no blue link text in the About box")
    link_x = x + sum(i % width for i in blue) // len(blue)
    link_y = y + sum(i // width for i in blue) // len(blue)
    text, background = system_colour(dravel, "InfoText"), system_colour(dravel, "InfoWindow")

    # Onto the link, then a step within it: the tooltip shows once the pointer rests there.
    for step in (0, 1):
        session.run("xdotool", "mousemove", "--sync", str(link_x + step), str(link_y))
    left, top, width, height = link_x - 20, link_y, 420, 60

    def tooltip():
        # The panel of the background colour, and the text pixels within it.
        around = rgb_pixels(session, left, top, width, height)
        panel = [i for i, pixel in enumerate(around) if pixel == background]
        if len(panel) < 1000:
            return None
        columns = [i % width for i in panel]
        rows = [i // width for i in panel]
        inside = [around[row * width + column]
                  for row in range(min(rows), max(rows) + 1)
                  for column in range(min(columns), max(columns) + 1)]
        counts = {"background": inside.count(background), "text": inside.count(text),
                  "other": len(inside) - inside.count(background) - inside.count(text)}
        return counts if counts["text"] > 100 else None

    counts = wait_for(tooltip, 15, f"a tooltip below the link in the system's tooltip colours, "
                                   f"text {text} on {background}", interval=0.3)
    session.run("xdotool", "mousemove", "0", "0")
    return counts


def first_start(session, dravel, screenshot):
    """The window, its tree, the prompt and the About box; Alt+F4 stores the placement."""
    dravel.start()
    main = dravel.window("Dravel", timeout=60)
    dravel.activate(main)
    if screenshot:
        dravel.screenshot(main, screenshot)
    dark = wait_for(lambda: (lambda n: n if n >= 40 else 0)(dark_pixels(dravel, main)), 10,
                    "the tree to show its texts (40 dark pixels or more)")
    print(f"wine smoke: the tree draws {dark} dark pixels", flush=True)

    dravel.keys_to(main, "ctrl+f")
    dravel.keys_to(dravel.window("Find Verb"), "Escape")
    dravel.no_window("Find Verb")

    dravel.keys_to(main, "alt+a")
    about = dravel.window("About Dravel")
    counts = link_tooltip(session, dravel, about)
    print(f"wine smoke: the link's tooltip draws {counts}", flush=True)
    dravel.keys_to(about, "Return")
    dravel.no_window("About Dravel")

    dravel.keys_to(main, "alt+F4")
    dravel.wait_end(what="Alt+F4 to end the program")

    stored = dravel.settings()
    for name in NAMES:
        kind, data = stored.get(name, (None, None))
        check(kind == "REG_SZ" and data.lstrip("-").isdigit(),
              f"no text {name} stored: {stored}")
    check_equal(stored["MF_Maximized"][1], "0", "MF_Maximized")


def wrong_type_start(session, dravel):
    """A number value where a text belongs: the next start reports it, over the window."""
    dravel.set_setting("MF_Width", "REG_DWORD", 640)
    dravel.start()
    # The report is titled "Dravel" too: the smaller of the two windows so titled.
    both = wait_for(lambda: len(dravel.windows("Dravel")) >= 2 and dravel.windows("Dravel"), 60,
                    "an error report titled Dravel at the second start")

    def area(wid):
        _, _, width, height = dravel.client_area(wid)
        return width * height

    report = min(both, key=area)
    # A message box copies its title, text and buttons with Ctrl+C, a line each; wine hands the
    # clipboard on to X. (No full stop added: the message ends in a quote.)
    dravel.keys_to(report, "ctrl+c")
    expected = "Invalid data type for 'MF_Width'"
    wait_for(lambda: expected in session.clipboard().replace("\r", "").split("\n"), 10,
             f"the report to say: {expected}")
    dravel.keys_to(report, "Return")
    main = dravel.window("Dravel")
    dravel.keys_to(main, "alt+F4")
    dravel.wait_end(what="Alt+F4 to end the second start")


def main():
    parser = argparse.ArgumentParser(description="dravel.exe under wine, driven by keys")
    parser.add_argument("exe", help="the dravel.exe to start")
    parser.add_argument("screenshot", nargs="?", help="where to save a PNG of the first window")
    parser.add_argument("--display-from", type=int,
                        help="the first X display number to try (default: "
                             "$DRAVEL_WINE_DISPLAY_FROM, else 70)")
    parser.add_argument("--keep", action="store_true", help="keep the session's logs")
    args = parser.parse_args()
    screenshot = os.path.abspath(args.screenshot) if args.screenshot else None
    with wine_session(args.display_from, args.keep) as session:
        dravel = WineDravel(session, args.exe, log_name="dravel-exe-first")
        try:
            dravel.delete_settings()
            first_start(session, dravel, screenshot)
            dravel = WineDravel(session, args.exe, log_name="dravel-exe-second")
            wrong_type_start(session, dravel)
        except TestFailure as failure:
            print(f"wine smoke: {failure}", file=sys.stderr)
            if os.path.exists(dravel.log_path):
                with open(dravel.log_path, errors="replace") as f:
                    sys.stderr.write(f.read()[-3000:])
            return 1
    print("wine smoke: passed", flush=True)
    return 0

if __name__ == "__main__":
    sys.exit(main())
