#!/usr/bin/env python3
"""The window under sway with XWayland, where the compositor places every X window itself:
the stored size is kept exactly start after start, the close stores where the window really
is, and the About box opens centred. CMake runs it in a sway session."""

import sys

from harness import BASIC_TOP, DravelTestCase, fixture, main, wait_equal

PLACEMENT = {"MF_Width": "420", "MF_Height": "400", "MF_Top": "90", "MF_Left": "60"}
SCREEN = (1600, 1200)


class SwayTest(DravelTestCase):
    def test_size_kept_and_the_real_place_stored(self):
        dravel = self.dravel(data=fixture("basic.dat"), settings=PLACEMENT)
        for run in range(1, 4):
            dravel.start()
            wait_equal(dravel.tree_items, BASIC_TOP, "the data loaded")
            wait_equal(lambda: self.session.frame_geometry(dravel.window)[2:], (420, 400),
                       f"the window's size in start {run}")
            shown = self.session.frame_geometry(dravel.window)
            dravel.close()
            stored = dravel.read_settings()
            self.assertEqual(tuple(int(stored[k]) for k in ("MF_Left", "MF_Top", "MF_Width",
                                                            "MF_Height")), shown,
                             f"what start {run} stored")

    def test_about_box_centred(self):
        dravel = self.dravel(data=fixture("basic.dat")).start()
        wait_equal(dravel.tree_items, BASIC_TOP, "the data loaded")
        dravel.focus_main()
        self.session.key("alt+a")
        dravel.top_level("About Dravel", roles=("dialog",))
        about = self.session.window_by_title(dravel.proc.pid, "About Dravel")

        def offsets():
            left, top, width, height = self.session.frame_geometry(about)
            return (abs(left - (SCREEN[0] - width) // 2), abs(top - (SCREEN[1] - height) // 2))

        wait_equal(lambda: all(v <= 1 for v in offsets()), True, "the About box centred")
        self.session.key("Return")
        dravel.no_top_level("About Dravel")
        dravel.close()


if __name__ == "__main__":
    sys.exit(main())
