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


if __name__ == "__main__":
    sys.exit(main())
