#!/usr/bin/env python3
"""The window's size, position and maximised state, stored on close and restored on start."""

import sys

from harness import BASIC_TOP, DravelTestCase, fixture, main, wait_equal, wait_for

PLACEMENT = {"MF_Width": "420", "MF_Height": "400", "MF_Top": "50", "MF_Left": "60"}


def stored_placement(dravel):
    stored = dravel.read_settings()
    return {k: stored.get(k) for k in PLACEMENT}, stored.get("MF_Maximized")


class PlacementTest(DravelTestCase):
    def test_placement_kept_across_runs(self):
        """The stored placement puts the window's frame where it says, and closing the window
        with Alt+F4 stores the same values again, run after run."""
        first = self.dravel("defaults", data=fixture("basic.dat")).start()
        wait_equal(lambda: first.session.frame_geometry(first.window), (20, 20, 300, 380),
                   "the frame with nothing stored")
        first.close()
        placement, maximised = stored_placement(first)
        self.assertEqual(placement, {"MF_Width": "300", "MF_Height": "380", "MF_Top": "20",
                                     "MF_Left": "20"}, "the placement stored by a first run")
        self.assertIn(maximised, ("0", "false"), "MF_Maximized stored by a first run")

        dravel = self.dravel("stored", data=fixture("basic.dat"), settings=PLACEMENT)
        for run in range(1, 6):
            dravel.start()
            wait_equal(lambda: dravel.session.frame_geometry(dravel.window), (60, 50, 420, 400),
                       f"the frame in run {run}")
            dravel.close()
            placement, maximised = stored_placement(dravel)
            self.assertEqual(placement, PLACEMENT, f"the placement stored by run {run}")
            self.assertIn(maximised, ("0", "false"), f"MF_Maximized stored by run {run}")

    def test_maximised_state_kept(self):
        """A stored maximised state brings the window up maximised, and closing it keeps it
        so."""
        dravel = self.dravel(data=fixture("basic.dat"),
                             settings=dict(PLACEMENT, MF_Maximized="1"))
        for run in (1, 2):
            dravel.start()
            wait_for(lambda: all(s in dravel.session.net_wm_state(dravel.window) for s in
                                 ("_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ")),
                     10, f"the window maximised in run {run}")
            wait_equal(dravel.tree_items, BASIC_TOP, "the data loaded")
            dravel.close()
            _, maximised = stored_placement(dravel)
            self.assertIn(maximised, ("1", "true"), f"MF_Maximized stored by run {run}")

    def test_scaled_desktop_stores_logical_pixels(self):
        """At QT_SCALE_FACTOR=2 the placement is stored in Qt's logical pixels, half of the X
        server's, and start after start the same values come back."""
        stored = {"MF_Width": "300", "MF_Height": "350", "MF_Top": "20", "MF_Left": "20"}
        dravel = self.dravel(data=fixture("basic.dat"), settings=stored,
                             extra_env={"QT_SCALE_FACTOR": "2"})
        for run in range(1, 11):
            dravel.start()
            wait_equal(dravel.tree_items, BASIC_TOP, "the data loaded")
            frame = dravel.session.frame_geometry(dravel.window)
            dravel.close()
            placement, _ = stored_placement(dravel)
            self.assertEqual(placement, stored, f"the placement stored by run {run}")
            # The frame's border and title are the window manager's, not scaled.
            self.assertTrue(abs(frame[2] - 600) <= 4 and abs(frame[3] - 700) <= 4,
                            f"the frame in run {run}: {frame}")


if __name__ == "__main__":
    sys.exit(main())
