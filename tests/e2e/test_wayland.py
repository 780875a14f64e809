#!/usr/bin/env python3
"""Dravel on a Wayland desktop (weston with XWayland).

Where an X server answers, Dravel runs on it although WAYLAND_DISPLAY is set and the user chose
no platform: the on-top state and the restored position need X (test_placement.py and
test_details_search.py check them in an X session; weston's own X window manager supports
neither). Forced onto native Wayland, whose compositor neither reports nor takes a window's
position, closing the window keeps the stored position and stores the rest, and the window
announces the desktop entry's id.
"""

import os
import re
import sys

# These tests need a session of their own kind; run together with the other files, in
# whatever kind those were given, they skip.
os.environ.setdefault("DRAVEL_E2E_SESSION", "weston")

from harness import (DravelTestCase, WestonSession, find_all, fixture, main,  # noqa: E402
                     wait_equal, wait_for)

# Native Wayland loads Mesa's software driver through EGL and unloads it at exit, leaving
# allocations that the leak checker of a sanitizer build finds but can no longer name (so no
# suppression matches them); that one program runs without it. Its code runs leak-checked in
# every X session test.
NO_LEAK_CHECK = ({"ASAN_OPTIONS": os.environ["ASAN_OPTIONS"] + ":detect_leaks=0"}
                 if "ASAN_OPTIONS" in os.environ else {})

# A stored position and width; closing the window adds the height and the maximised state.
STORED = {"MF_Width": "420", "MF_Top": "50", "MF_Left": "60"}
APP_ID = "example.pennick.Dravel"


def exit_by_menu(dravel):
    """File > Exit, chosen through the accessibility bus (no keyboard reaches a headless
    weston's programs), and the program's end."""
    item = wait_for(lambda: next(iter(find_all(dravel.main_frame(), role="menu item",
                                               name="Exit")), None), 10, "the Exit menu item")
    item.queryAction().doAction(0)
    wait_equal(lambda: dravel.proc.poll(), 0, "Dravel's exit status", timeout=15)


class WaylandTest(DravelTestCase):
    def setUp(self):
        super().setUp()
        if not isinstance(self.session, WestonSession):
            self.skipTest("needs the weston session")

    def test_prefers_xwayland(self):
        """With WAYLAND_DISPLAY set and no platform chosen, the window is an X window."""
        dravel = self.dravel(data=fixture("basic.dat"), settings=STORED).start(expect_window=False)
        windows = wait_for(lambda: self.session.x_windows(dravel.proc.pid, "Dravel"), 20,
                           "Dravel's window on weston's X server")
        self.assertIn('"Dravel"', self.session.run("xprop", "-id", str(windows[0]), "WM_CLASS"),
                      "the window's class, which the desktop entry names")
        exit_by_menu(dravel)
        stored = dravel.read_settings()
        self.assertEqual((stored["MF_Width"], stored.get("MF_Height")), ("420", "380"),
                         "the size stored")

    def test_native_wayland_keeps_the_stored_position(self):
        """On native Wayland the stored position stays as it was; the size and the maximised
        state are stored. The window's app id is the desktop entry's."""
        dravel = self.dravel(data=fixture("basic.dat"), settings=STORED,
                             extra_env=dict(NO_LEAK_CHECK, QT_QPA_PLATFORM="wayland",
                                            WAYLAND_DEBUG="client")).start(expect_window=False)
        wait_for(dravel.main_frame, 20, "Dravel's window on the accessibility bus")
        self.assertEqual(self.session.x_windows(dravel.proc.pid, "Dravel"), [], "an X window")
        exit_by_menu(dravel)
        stored = dravel.read_settings()
        self.assertEqual((stored["MF_Top"], stored["MF_Left"]), ("50", "60"),
                         "the position stored")
        self.assertEqual((stored["MF_Width"], stored.get("MF_Height")), ("420", "380"),
                         "the size stored")
        self.assertIn(stored.get("MF_Maximized"), ("0", "false"), "the maximised state stored")
        # The client's own log of what it asked the compositor.
        with open(dravel.log_path, errors="replace") as f:
            app_ids = re.findall(r'xdg_toplevel@\d+\.set_app_id\("([^"]*)"\)', f.read())
        self.assertEqual(set(app_ids), {APP_ID}, "the app id announced")


if __name__ == "__main__":
    sys.exit(main())
