#!/usr/bin/env python3
"""The window under each desktop's window manager: on top and focused, its stored frame applied
exactly start after start, the first show and a maximised start restored centred, a start right
after the end of the one before maximised and on top, the dialogs centred by their outer frame,
a stored position at or beyond the end of what X can place, a move by the user right after the
start kept, and with two screens the second one used.

CMake runs this file once for each kind of session (openbox, mutter, kwin_x11, xfwm4, and mutter
and kwin_wayland, also with two outputs, as Wayland compositors with XWayland), one at a time,
each alone. Frames are the client rectangle grown by _NET_FRAME_EXTENTS, compared with the
stored values and the screen's centre to a pixel."""

import os
import re
import signal
import sys
import time

from harness import (ABOVE, BASIC_TOP, DravelTestCase, MutterWaylandSession, expect_error,
                     expect_not_found, fixture, has_state, main, search, wait_equal, wait_for)

PLACEMENT = {"MF_Width": "420", "MF_Height": "400", "MF_Top": "90", "MF_Left": "60"}
SCREEN = (1600, 1200)


def stacking(session):
    out = session.run("xprop", "-root", "_NET_CLIENT_LIST_STACKING")
    return [int(w, 16) for w in re.findall(r"0x[0-9a-fA-F]+", out)]


def near(actual, expected):
    return all(abs(a - e) <= 1 for a, e in zip(actual, expected))


def centred_offsets(frame, area=(0, 0) + SCREEN):
    """How far the frame's top-left corner is from where it would be centred in area (the
    screen)."""
    left, top, width, height = frame
    x, y, area_width, area_height = area
    return (left - x - max(0, (area_width - width) // 2),
            top - y - max(0, (area_height - height) // 2))


class DesktopTest(DravelTestCase):
    def frame(self, wid):
        return self.session.frame_geometry(wid)

    def wait_frame(self, wid, expected, what):
        last = []

        def matches():
            last[:] = [self.frame(wid)]
            return near(last[0], expected)

        try:
            wait_for(matches, 10, what)
        except AssertionError:
            self.fail(f"{what}: expected {expected} (±1), got {last[0] if last else None}")

    def wait_centred(self, wid, what):
        last = []

        def centred():
            last[:] = [self.frame(wid)]
            return near(centred_offsets(last[0]), (0, 0))

        try:
            wait_for(centred, 10, what)
        except AssertionError:
            self.fail(f"{what}: the frame {last[0] if last else None} is off the screen's centre "
                      f"by {centred_offsets(last[0]) if last else None}")

    def test_on_top_and_focused(self):
        """The window maps focused and stays above another program's window that is raised."""
        dravel = self.dravel(data=fixture("basic.dat")).start()
        session = self.session
        wait_equal(session.active_window, dravel.window, "the window focused as it maps")
        self.assertIn(ABOVE, session.net_wm_state(dravel.window), "the on-top state")
        other = session.procs.spawn("xmessage", ["xmessage", "-title", "other", "raised"],
                                    session.env)
        self.addCleanup(session.procs.end, other)
        window = wait_for(lambda: next((w for w in session.managed_windows()
                                        if session.window_name(w) == "other"), None),
                          10, "the other program's window")
        session.activate(window)
        session.run("xdotool", "windowraise", str(window))
        wait_for(lambda: stacking(session).index(window) < stacking(session).index(dravel.window),
                 10, "the window above the raised one")
        dravel.close()

    def test_placement_never_drifts(self):
        """Ten starts in a row, each reading what the one before wrote: the frame stands where
        the stored values say, and the close stores where it stood."""
        dravel = self.dravel(data=fixture("basic.dat"), settings=PLACEMENT)
        expected = tuple(int(PLACEMENT[k]) for k in ("MF_Left", "MF_Top", "MF_Width", "MF_Height"))
        for run in range(1, 11):
            dravel.start()
            self.wait_frame(dravel.window, expected, f"the frame in start {run}")
            shown = self.frame(dravel.window)
            dravel.close()
            stored = dravel.read_settings()
            written = tuple(int(stored[k]) for k in ("MF_Left", "MF_Top", "MF_Width", "MF_Height"))
            self.assertEqual(written, shown, f"the frame stored by start {run}")

    def test_first_start_frame(self):
        """With nothing stored, the frame is 300 by 380 at 20, 20, and that is what is stored."""
        dravel = self.dravel(data=fixture("basic.dat")).start()
        self.wait_frame(dravel.window, (20, 20, 300, 380), "the frame with nothing stored")
        dravel.close()
        stored = dravel.read_settings()
        self.assertEqual([stored[k] for k in ("MF_Left", "MF_Top", "MF_Width", "MF_Height")],
                         ["20", "20", "300", "380"], "the placement stored")

    def test_maximised_start_restored_centred(self):
        """Started maximised and then restored, the window's frame is centred on the screen."""
        dravel = self.dravel(data=fixture("basic.dat"), settings=dict(PLACEMENT, MF_Maximized="1"))
        dravel.start()
        session = self.session
        maximised = ("_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ")
        wait_for(lambda: all(s in session.net_wm_state(dravel.window) for s in maximised), 10,
                 "the window maximised")
        wait_equal(dravel.tree_items, BASIC_TOP, "the data loaded")
        session.run("wmctrl", "-i", "-r", str(dravel.window), "-b",
                    "remove,maximized_vert,maximized_horz")
        wait_for(lambda: not any(s in session.net_wm_state(dravel.window) for s in maximised),
                 10, "the window restored")
        self.wait_centred(dravel.window, "the restored window")
        dravel.close()

    def test_start_right_after_an_end_keeps_its_state(self):
        """A start while the window manager has not yet seen the program before it end: the X
        server gives the new program the ended one's ids, so the window manager still lists a
        window under the new window's id, and when it lets go of it it wipes the state of a
        window by that id. The new window comes up maximised and on top all the same. (The
        window manager is held stopped meanwhile; the nested compositors are not.)"""
        session = self.session
        if session.window_manager is None:
            self.skipTest("a window manager inside the compositor")
        maximised = ("_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ")
        settings = dict(PLACEMENT, MF_Maximized="1")
        dravel = self.dravel(data=fixture("basic.dat"), settings=settings).start()
        wait_for(lambda: all(s in session.net_wm_state(dravel.window) for s in maximised), 10,
                 "the first window maximised")
        earlier = dravel.window
        os.kill(session.window_manager.pid, signal.SIGSTOP)
        try:
            dravel.stop()
            dravel.write_settings(settings)
            dravel.start(expect_window=False)
            time.sleep(1)  # the new program shows its window, or waits for the window manager
        finally:
            os.kill(session.window_manager.pid, signal.SIGCONT)
        dravel.find_window()
        self.assertEqual(dravel.window, earlier, "the new window's id, the ended window's")
        wait_for(lambda: all(s in session.net_wm_state(dravel.window)
                             for s in maximised + (ABOVE,)), 10,
                 "the new window maximised and on top")
        dravel.close()

    def test_dialogs_centred_by_their_frame(self):
        """The About box at its first showing, the Find prompt, the Information box and the
        error report each open with their outer frame centred on the screen. Each program opens
        its dialogs straight after its start: under mutter on a busy machine, Qt does not always
        take the main window for active again after a dialog closed, and keys then go astray."""
        session = self.session

        about = self.dravel("about", data=fixture("basic.dat")).start()
        wait_equal(about.tree_items, BASIC_TOP, "the data loaded")
        about.focus_main()
        session.key("alt+a")
        about.top_level("About Dravel", roles=("dialog",))
        self.wait_centred(session.window_by_title(about.proc.pid, "About Dravel"), "the About box")
        about.stop()

        find = self.dravel("find", data=fixture("basic.dat")).start()
        wait_equal(find.tree_items, BASIC_TOP, "the data loaded")
        find.focus_main()
        session.key("ctrl+f")
        find.top_level("Find Verb", roles=("dialog",))
        self.wait_centred(session.window_by_title(find.proc.pid, "Find Verb"), "the Find prompt")
        session.type_text("nothing")
        session.key("Return")
        find.no_top_level("Find Verb")
        self.wait_centred(session.window_by_title(find.proc.pid, "Information"),
                          "the Information box")
        expect_not_found(find, "nothing")
        find.stop()

        missing = self.dravel("missing").start(expect_window=False)
        missing.top_level("Dravel", roles=("alert", "dialog"), timeout=20)
        self.wait_centred(session.window_by_title(missing.proc.pid, "Dravel", "DIALOG"),
                          "the error report")
        expect_error(missing, "File not found.")
        missing.stop()

    def test_position_beyond_the_window_system(self):
        """A stored position X cannot place is brought within its range; the close stores where
        the window really was, and the next start puts it there."""
        dravel = self.dravel(data=fixture("basic.dat"),
                             settings=dict(PLACEMENT, MF_Left="2147483647", MF_Top="-2147483648"))
        dravel.start()
        wait_equal(dravel.tree_items, BASIC_TOP, "the data loaded")
        # The size is put right once the frame is known; the position is where X has it then.
        wait_equal(lambda: self.frame(dravel.window)[2:], (420, 400), "the frame's size")
        shown = self.frame(dravel.window)
        dravel.close()
        stored = dravel.read_settings()
        written = tuple(int(stored[k]) for k in ("MF_Left", "MF_Top", "MF_Width", "MF_Height"))
        self.assertEqual(written, shown, "the frame stored")
        self.assertTrue(-32768 <= written[0] <= 32767 and -32768 <= written[1] <= 32767,
                        f"a position X can place: {written}")
        dravel.start()
        self.wait_frame(dravel.window, written, "the frame at the next start")
        dravel.close()

    def test_first_show_centred_by_its_frame(self):
        """A store that fails before any value leaves the window where its first show put it:
        its outer frame, not its client area, in the middle of the screen."""
        dravel = self.dravel(data=fixture("basic.dat"), settings={"MF_Width": "1, 2"}).start()
        self.wait_centred(dravel.window, "the window whose placement failed")
        expect_error(dravel, "Invalid data type for 'MF_Width'")
        self.wait_centred(dravel.window, "the window after the report")
        dravel.stop()

    def test_position_at_the_end_of_the_range_stays_there(self):
        """A stored position at the end of what X can place, or beyond it, stays at that end:
        the client position sent to X, the frame's position plus its border and title, never
        passes the end and wraps to the other (where the window manager pulled the window to
        the screen's other side)."""
        for left, top in (("32767", "32748"), ("2147483647", "2147483647")):
            dravel = self.dravel(f"at-{left}-{top}", data=fixture("basic.dat"),
                                 settings=dict(PLACEMENT, MF_Left=left, MF_Top=top))
            dravel.start()
            wait_equal(dravel.tree_items, BASIC_TOP, "the data loaded")
            wait_equal(lambda: self.frame(dravel.window)[2:], (420, 400), "the frame's size")
            dravel.close()
            stored = dravel.read_settings()
            position = (int(stored["MF_Left"]), int(stored["MF_Top"]))
            # Where the window manager lets the window be at that end: at it, or held at the
            # screen's far edges.
            self.assertTrue(SCREEN[0] - 420 <= position[0] <= 32767
                            and SCREEN[1] - 400 <= position[1] <= 32767,
                            f"{left}, {top} stored back as {position}")

    def test_early_move_by_the_user_sticks(self):
        """A move in the first half second after the window appears is the user's: the window
        stays where it was moved, and the close stores that."""
        dravel = self.dravel(data=fixture("basic.dat"), settings=PLACEMENT)
        session = self.session
        for delay in (0.1, 0.3):
            dravel.start()
            time.sleep(delay)
            session.run("xdotool", "windowmove", str(dravel.window), "700", "500")
            moved = wait_for(lambda: (lambda f: f if f[:2] != (60, 90) else None)(
                self.frame(dravel.window)), 5, "the window moved")
            time.sleep(1.5)  # longer than any hold
            shown = self.frame(dravel.window)
            self.assertEqual(shown, moved, f"the window moved {delay} s after it appeared")
            dravel.close()
            stored = dravel.read_settings()
            written = tuple(int(stored[k]) for k in ("MF_Left", "MF_Top", "MF_Width", "MF_Height"))
            self.assertEqual(written, shown, f"the place stored after the move at {delay} s")
            dravel.write_settings(PLACEMENT)

    def test_early_drag_by_the_user_sticks(self):
        """A drag by the title bar, pressed 0.3 s after the window appears and moving from 0.4 s,
        moves the window for good, and the close stores where it was dropped. (The nested
        compositors' pointer is not driven here.)"""
        session = self.session
        if isinstance(session, MutterWaylandSession):
            self.skipTest("the pointer of a nested compositor")
        dravel = self.dravel(data=fixture("basic.dat"), settings=PLACEMENT).start()
        time.sleep(0.2)
        left, top, width, _ = self.frame(dravel.window)
        title = (left + width // 2, top + session.frame_extents(dravel.window)[2] // 2)
        session.run("xdotool", "mousemove", "--sync", str(title[0]), str(title[1]))
        time.sleep(0.1)
        session.run("xdotool", "mousedown", "1")
        time.sleep(0.1)
        for step in range(1, 11):
            session.run("xdotool", "mousemove", str(title[0] + 30 * step),
                        str(title[1] + 20 * step))
            time.sleep(0.05)
        session.run("xdotool", "mouseup", "1", "mousemove", "0", "0")
        time.sleep(1.5)  # longer than any hold
        shown = self.frame(dravel.window)
        self.assertNotEqual(shown[:2], (60, 90), "the dragged window back where it was stored")
        dravel.close()
        stored = dravel.read_settings()
        self.assertEqual(tuple(int(stored[k]) for k in ("MF_Left", "MF_Top", "MF_Width",
                                                        "MF_Height")), shown, "the place stored")

    def test_second_screen(self):
        """With a second screen right of the first: a window stored on it reopens there, and
        the About box opens centred on the monitor that shows the main window."""
        if getattr(self.session, "OUTPUTS", 1) < 2:
            self.skipTest("one screen")
        placement = dict(PLACEMENT, MF_Left=str(SCREEN[0] + 400), MF_Top="150")
        expected = (SCREEN[0] + 400, 150, 420, 400)
        dravel = self.dravel(data=fixture("basic.dat"), settings=placement).start()
        self.wait_frame(dravel.window, expected, "the window on the second screen")
        wait_equal(dravel.tree_items, BASIC_TOP, "the data loaded")
        dravel.focus_main()
        self.session.key("alt+a")
        dravel.top_level("About Dravel", roles=("dialog",))
        about = self.session.window_by_title(dravel.proc.pid, "About Dravel")
        second = (SCREEN[0], 0) + SCREEN
        wait_for(lambda: near(centred_offsets(self.frame(about), second), (0, 0)), 10,
                 "the About box centred on the second screen")
        self.session.key("Return")
        dravel.no_top_level("About Dravel")
        dravel.close()
        stored = dravel.read_settings()
        self.assertEqual(tuple(int(stored[k]) for k in ("MF_Left", "MF_Top", "MF_Width",
                                                        "MF_Height")), expected)


if __name__ == "__main__":
    sys.exit(main())
