#!/usr/bin/env python3
"""The start: the window on screen before the data is read, a start minimised by the window
manager, which reads the data only once the user restores the window, and a start with Qt's own
options on the command line, which change nothing."""

import os
import re
import sys
import time

from harness import (BASIC_TOP, DravelTestCase, XvfbSession, expect_error, extents, find_one,
                     fixture, has_state, main, open_menu, wait_equal, wait_for)

PLACEMENT = {"MF_Width": "420", "MF_Height": "400", "MF_Top": "50", "MF_Left": "60"}

# openbox's own configuration with one rule more: Dravel's main window starts iconified.
ICONIC_RULE = ('<applications>\n  <application title="Dravel" type="normal">\n'
               '    <iconic>yes</iconic>\n  </application>\n')


def stacking(session):
    """The managed windows from the bottom of the stack to its top."""
    out = session.run("xprop", "-root", "_NET_CLIENT_LIST_STACKING")
    return [int(w, 16) for w in re.findall(r"0x[0-9a-fA-F]+", out)]


def iconic(session, wid):
    return "Iconic" in session.run("xprop", "-id", str(wid), "WM_STATE", check=False)


class StartTest(DravelTestCase):
    def report_over_the_window(self, dravel):
        """The error report is up while the main window is on screen, and stacked above it;
        then it is read and closed."""
        session = dravel.session
        box = dravel.top_level("Dravel", roles=("alert", "dialog"), timeout=20)
        box_window = session.window_by_title(dravel.proc.pid, "Dravel", "DIALOG")
        dravel.window = session.window_by_title(dravel.proc.pid, "Dravel", "NORMAL")
        wait_for(lambda: session.window_mapped(dravel.window), 10,
                 "the main window on screen while the report is up")
        self.assertTrue(has_state(box, session.pyatspi.STATE_SHOWING),
                        "the report still up once the main window is on screen")
        order = stacking(session)
        self.assertLess(order.index(dravel.window), order.index(box_window),
                        "the report stacked above the main window")
        expect_error(dravel, "File not found.")

    def test_report_of_the_first_load_opens_over_the_window(self):
        """With the data file missing, the main window is on screen before the report of the
        failed load opens; the window then shows an empty tree."""
        dravel = self.dravel().start(expect_window=False)
        self.report_over_the_window(dravel)
        wait_equal(dravel.tree_items, [], "the tree without a data file")
        dravel.close()

    def use_iconic_rule(self):
        if not isinstance(self.session, XvfbSession):
            self.skipTest("the window manager's iconic start rule is openbox's")
        rc = os.path.join(self.session.env["XDG_CONFIG_HOME"], "openbox", "rc.xml")
        with open("/etc/xdg/openbox/rc.xml") as f:
            config = f.read()
        self.assertIn("<applications>", config, "openbox's configuration")
        os.makedirs(os.path.dirname(rc), exist_ok=True)
        with open(rc, "w") as f:
            f.write(config.replace("<applications>", ICONIC_RULE, 1))
        self.session.run("openbox", "--reconfigure")

        def restore():
            os.remove(rc)
            self.session.run("openbox", "--reconfigure")
        self.addCleanup(restore)

    def start_iconic(self, dravel):
        """Starts dravel without a data file; the window manager iconifies its main window as
        it appears. The window stays off the screen, and no report of the missing file opens
        for a while: the data is not read yet."""
        session = dravel.session
        dravel.start(expect_window=False)
        dravel.window = session.window_by_title(dravel.proc.pid, "Dravel", "NORMAL", 20)
        wait_for(lambda: iconic(session, dravel.window), 10, "the main window iconified")
        time.sleep(1.5)
        self.assertTrue(iconic(session, dravel.window), "the main window still iconified")
        self.assertFalse(session.window_mapped(dravel.window), "the iconified window on screen")
        self.assertEqual([w for w in session.managed_windows() if w != dravel.window
                          and session.window_pid(w) == dravel.proc.pid], [],
                         "the windows opened while the main window is iconified")

    def test_minimised_start_loads_once_restored(self):
        """Started iconified, the window reads its data only when the user restores it: a data
        file put in place meanwhile shows at the stored placement; with the data file still
        missing, the report opens over the restored window."""
        self.use_iconic_rule()
        session = self.session

        dravel = self.dravel("data put in place", settings=PLACEMENT)
        self.start_iconic(dravel)
        dravel.write_data(fixture("basic.dat"))
        session.activate(dravel.window)
        wait_for(lambda: session.window_mapped(dravel.window), 10, "the restored window")
        wait_equal(dravel.tree_items, BASIC_TOP, "the data loaded on restore")
        wait_equal(lambda: session.frame_geometry(dravel.window), (60, 50, 420, 400),
                   "the stored placement")
        dravel.close()

        missing = self.dravel("data missing")
        self.start_iconic(missing)
        session.run("xdotool", "windowactivate", str(missing.window), check=False)
        self.report_over_the_window(missing)
        missing.close()

    def test_arguments_change_nothing(self):
        """Qt's own options on the command line change nothing: the caption, the menu bar's
        direction and the placement are Dravel's, and the close stores the placement it
        started with. A category whose text holds "[*]" shows in the caption as it is, in the
        names the window manager and a screen reader read."""
        dravel = self.dravel(data=b"1\r\n.a[*]b\r\nfoo(x)|d\r\n.*\r\nbar(y)|e\r\nEOF\r\n",
                             settings=PLACEMENT)
        dravel.start(args=["-qwindowtitle", "Hello", "-reverse", "-style", "windows",
                           "-qwindowgeometry", "600x500+300+200"])
        session = dravel.session
        dravel.wait_caption("Dravel")
        wait_equal(lambda: session.frame_geometry(dravel.window), (60, 50, 420, 400),
                   "the stored placement")
        frame = dravel.main_frame()
        self.assertLess(extents(find_one(frame, role="menu item", name="File"))[0],
                        extents(find_one(frame, role="menu item", name="About..."))[0],
                        "File left of About... on the menu bar")

        wait_equal(dravel.tree_items, ["Dravel File v1", "a[*]b", "*"], "the tree")
        dravel.focus_main()
        open_menu(dravel, "alt+f", "File")
        session.key("e")  # Expand All
        for keys, caption in ((("Home", "Down", "Down"), "Dravel - [a[*]b]"),
                              (("Down", "Down"), "Dravel - [*]")):
            session.key(*keys)
            dravel.wait_caption(caption)
            self.assertEqual(session.run("xprop", "-id", str(dravel.window), "WM_NAME"),
                             f'WM_NAME(STRING) = "{caption}"\n', "WM_NAME")
        dravel.close()
        self.assertEqual({k: dravel.read_settings().get(k) for k in PLACEMENT}, PLACEMENT,
                         "the placement stored at the close")


if __name__ == "__main__":
    sys.exit(main())
