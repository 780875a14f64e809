#!/usr/bin/env python3
"""A stored size far beyond the desktop: the window fits the desktop and costs no more memory
than a normal start."""

import sys
import time

from harness import BASIC_TOP, DravelTestCase, fixture, main, wait_equal

PLACEMENT = {"MF_Width": "420", "MF_Height": "400", "MF_Top": "50", "MF_Left": "60"}
LARGEST = {"MF_Width": "2147483647", "MF_Height": "2147483647"}


def peak_memory_kib(pid):
    """The peak resident memory of a running process (VmHWM), in KiB."""
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    raise AssertionError(f"no VmHWM for process {pid}")


def settled_peak_memory_kib(dravel):
    """The peak memory once the window is up, its data loaded and its frame settled."""
    wait_equal(dravel.tree_items, BASIC_TOP, "the data loaded")
    time.sleep(1.0)  # what the window system makes of the size has been drawn by then
    return peak_memory_kib(dravel.proc.pid)


class HugeSizeTest(DravelTestCase):
    def test_largest_stored_size_fits_the_desktop(self):
        """Stored sizes of 2147483647 open a window no larger than the desktop, at the peak
        memory of a normal start; Alt+F4 closes it, and the close stores the size the window
        really had."""
        normal = self.dravel("normal", data=fixture("basic.dat"), settings=PLACEMENT).start()
        normal_peak = settled_peak_memory_kib(normal)
        normal.close()

        huge = self.dravel("huge", data=fixture("basic.dat"), settings=dict(PLACEMENT, **LARGEST))
        huge.start()
        huge_peak = settled_peak_memory_kib(huge)
        screen = tuple(int(v) for v in huge.session.run("xdotool", "getdisplaygeometry").split())
        _, _, width, height = huge.session.frame_geometry(huge.window)
        self.assertLessEqual(width, screen[0], "the window's width against the desktop's")
        self.assertLessEqual(height, screen[1], "the window's height against the desktop's")
        # A normal start and the desktop-sized window's own pixels (a few MB), no more.
        self.assertLessEqual(huge_peak, normal_peak + 32 * 1024,
                             f"peak memory in KiB, against {normal_peak} KiB for a normal start")
        huge.close()
        stored = huge.read_settings()
        self.assertEqual((stored.get("MF_Width"), stored.get("MF_Height")),
                         (str(width), str(height)), "the size stored on closing")


if __name__ == "__main__":
    sys.exit(main())
