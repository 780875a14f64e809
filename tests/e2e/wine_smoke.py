#!/usr/bin/env python3
"""The Windows build's dravel.exe, started under wine on an X server of its own (Xvfb with
openbox) on the windows platform, driven by keys: its window is titled "Dravel" and shows the
tree, Ctrl+F opens the Find prompt, Alt+A the About box, Alt+F4 closes it and stores the five
placement values in wine's registry as texts; a value of another type stored there gives the
error report at the next start.

Usage: wine_smoke.py [--display-from N] [--keep] <dravel.exe> [screenshot.png]

Runs in $WINEPREFIX, which the caller makes (a prefix of its own, never the user's); the X
display is the first free one from N on (default $DRAVEL_WINE_DISPLAY_FROM, else 70), upward.
"""

import argparse
import os
import sys

# No bytecode caches in the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from harness import TestFailure, check, check_equal, wait_for  # noqa: E402
from harness.wine import WineDravel, wine_session  # noqa: E402

NAMES = ("MF_Width", "MF_Height", "MF_Top", "MF_Left", "MF_Maximized")


def dark_pixels(session, wid):
    """The dark pixels (grey level up to 40 %) of the upper third of the window's client area,
    below the menu bar: the tree's texts draw them on its light background, an empty tree none."""
    _, _, width, height = session.client_geometry(wid)
    pixels = session.gray_pixels(wid, 10, 30, width - 20, height // 3)
    return sum(1 for level in pixels if level <= 102)


def first_start(session, dravel, screenshot):
    """The window, its tree, the prompt and the About box; Alt+F4 stores the placement."""
    dravel.start()
    main = dravel.window("Dravel", timeout=60)
    session.activate(main)
    if screenshot:
        session.screenshot(main, screenshot)
    dark = wait_for(lambda: (lambda n: n if n >= 40 else 0)(dark_pixels(session, main)), 10,
                    "the tree to show its texts (40 dark pixels or more)")
    print(f"wine smoke: the tree draws {dark} dark pixels", flush=True)

    dravel.keys_to(main, "ctrl+f")
    dravel.keys_to(dravel.window("Find Verb"), "Escape")
    dravel.no_window("Find Verb")

    dravel.keys_to(main, "alt+a")
    dravel.keys_to(dravel.window("About Dravel"), "Return")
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
        _, _, width, height = session.client_geometry(wid)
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
