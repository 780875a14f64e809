#!/usr/bin/env python3
"""The Windows build on a Windows desktop with a task bar, as a user meets it: wine's own desktop
(explorer /desktop=shell) in an X session of its own, the window system asked through
window_probe.exe. nativewindow_test.exe runs there first. Then dravel.exe, started from a folder
whose name is outside wine's ANSI code page (C:\\Apps\\Дравел), shows its tree; the task bar holds
one entry, "Dravel", that keeps its title while the caption changes; minimising the window goes
to the entry and restoring the entry brings the window back where it was; the first run's window
is at the stored defaults as GetWindowRect has them, and the entry's Close stores the bounds
GetWindowRect reports. The About box gets no entry of its own.

Usage: wine_desktop.py [--display-from N] [--keep] [--shots DIR] <build directory>

Runs in $WINEPREFIX, which the caller makes (a prefix of its own, never the user's); the X display
is the first free one from N on (default $DRAVEL_WINE_DISPLAY_FROM, else 70). Screenshots of the
task bar with the entry and of the About box go into DIR (default $DRAVEL_WINDOWS_SHOTS, else
none).
"""

import os
import shutil
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from harness import check, check_equal, wait_for  # noqa: E402
from harness.wine import (FIRST_RUN_BOUNDS, DesktopDravel, desktop_check_main,  # noqa: E402
                          search_shows_a_verb, shot, windows_path)

FOLDER = "Apps/Дравел"


def window_unit(desktop, bin_dir, work):
    """nativewindow_test.exe, the window unit's own checks, on this desktop."""
    log = os.path.join(work, "nativewindow.txt")
    code = desktop.run(300, windows_path(os.path.join(bin_dir, "nativewindow_test.exe")),
                       "-o", windows_path(log) + ",txt")
    text = open(log, errors="replace").read() if os.path.exists(log) else ""
    check(code == 0 and ", 0 failed" in text, f"nativewindow_test failed ({code}):\n{text}")
    print(next(line for line in text.splitlines() if line.startswith("Totals")), flush=True)


def check_desktop(desktop, args, work):
    bin_dir = os.path.join(os.path.realpath(args.target), "bin")
    window_unit(desktop, bin_dir, work)

    desktop.delete_settings()
    folder = os.path.join(desktop.prefix, "drive_c", FOLDER)
    os.makedirs(folder, exist_ok=True)
    for name in ("dravel.exe", "dravel.dat"):
        shutil.copy(os.path.join(bin_dir, name), folder)
    exe = "C:\\" + FOLDER.replace("/", "\\") + "\\dravel.exe"

    dravel = DesktopDravel.open(desktop, exe)
    check_equal([e.title for e in desktop.entries()], ["Dravel"], "the task bar's entries")
    check_equal(dravel.main.owner, dravel.entry.handle, "the main window's owner (the entry's)")
    dravel.wait_bounds(FIRST_RUN_BOUNDS, "the first run's window at 20,20 300 x 380")

    search_shows_a_verb(desktop, dravel)
    shot(desktop, args.shots, "wine-taskbar-entry.png")

    # The minimise box: the window goes, the entry stays and is minimised; restored, it is back.
    desktop.command(dravel.main.handle, "minimize")
    wait_for(lambda: dravel.main_window() is None, 20, "minimising to take the window away")
    entry = desktop.window(dravel.entry.handle)
    check(entry is not None and entry.state == "minimised", f"the entry is not minimised: {entry}")
    check_equal([e.title for e in desktop.entries()], ["Dravel"], "minimised, the entries")
    desktop.command(dravel.entry.handle, "restore")
    wait_for(dravel.main_window, 20, "restoring the entry to bring the window back")
    dravel.wait_bounds(FIRST_RUN_BOUNDS, "the restored window where it was")

    # Moved and sized as a drag would, then closed from the entry: the stored numbers are the
    # rectangle Windows reports for the window.
    moved = (146, 67, 428, 527)
    desktop.place(dravel.main.handle, *moved)
    dravel.wait_bounds(moved, "GetWindowRect after the move")
    dravel.close_from_entry()
    stored = desktop.settings()
    check_equal(tuple(int(stored[n][1]) for n in ("MF_Left", "MF_Top", "MF_Width", "MF_Height")),
                moved, "the stored bounds against GetWindowRect")
    check_equal(stored["MF_Maximized"][1], "0", "MF_Maximized")

    # The About box, over the window at its stored place.
    dravel = DesktopDravel.open(desktop, exe)
    dravel.wait_bounds(moved, "the second start at the stored bounds")
    desktop.keys("alt+a")
    about = wait_for(lambda: next((w for w in desktop.windows() if w.title == "About Dravel"),
                                  None), 20, "Alt+A to open the About box")
    check_equal([e.title for e in desktop.entries()], ["Dravel"],
                "the entries beside the About box")
    shot(desktop, args.shots, "wine-about-box.png")
    desktop.keys("Return")
    wait_for(lambda: desktop.window(about.handle) is None, 20, "Enter to close the About box")
    dravel.close_from_entry()


def add_arguments(parser):
    parser.add_argument("target", help="the Windows build directory (its bin/ holds the programs)")


if __name__ == "__main__":
    sys.exit(desktop_check_main(
        "wine desktop", __doc__, add_arguments, check_desktop,
        lambda args: os.path.join(os.path.realpath(args.target), "bin", "window_probe.exe")))
