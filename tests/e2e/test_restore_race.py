#!/usr/bin/env python3
"""A window that started maximised, restored by the user, start after start on two busy
processors: each time it comes up maximised, and its outer frame comes back centred on the
screen. The window manager may finish its own restore after Dravel's centring (mutter did, on
two cores with four busy loops), and it puts the window back where it had it before it was
maximised; that place must be centred by the frame too. And it may still be letting go of the
window of the start before, whose id the new window has, as the new one maps (see
test_desktop.py's start right after an end).

The whole session (X server, window manager, program) runs on two processors beside four busy
loops, for at most DRAVEL_RACE_SECONDS (default 40) or DRAVEL_RACE_RUNS starts (default 30);
the processors are the first two this test may use, or those DRAVEL_RACE_CPUS lists ("4,5").
CMake runs it under mutter."""

import os
import sys
import time

from harness import BASIC_TOP, DravelTestCase, TestFailure, fixture, main, wait_equal, wait_for
from test_desktop import PLACEMENT, centred_offsets, near

SECONDS = float(os.environ.get("DRAVEL_RACE_SECONDS", "40"))
RUNS = int(os.environ.get("DRAVEL_RACE_RUNS", "30"))
MAXIMISED = ("_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ")

# Two processors for everything this test starts, as on the smallest CI machine.
_cpus = os.environ.get("DRAVEL_RACE_CPUS")
os.sched_setaffinity(0, {int(c) for c in _cpus.split(",")} if _cpus
                     else set(sorted(os.sched_getaffinity(0))[:2]))


class RestoreRaceTest(DravelTestCase):
    def test_restore_after_a_maximised_start_is_centred_under_load(self):
        session = self.session
        for i in range(4):
            busy = session.procs.spawn(f"busy-{i}", ["sh", "-c", "while :; do :; done"],
                                       session.env)
            self.addCleanup(session.procs.end, busy)
        settings = dict(PLACEMENT, MF_Maximized="1")
        dravel = self.dravel(data=fixture("basic.dat"), settings=settings)
        runs, off, unmaximised = 0, [], 0
        until = time.monotonic() + SECONDS
        while runs < RUNS and time.monotonic() < until:
            dravel.write_settings(settings)
            dravel.start()
            try:
                wait_for(lambda: all(s in session.net_wm_state(dravel.window)
                                     for s in MAXIMISED), 10, "the window maximised")
            except TestFailure:
                # Counted, and the starts go on, so that the run tells how often.
                unmaximised += 1
                dravel.stop()
                continue
            wait_equal(dravel.tree_items, BASIC_TOP, "the data loaded", 20)
            session.run("wmctrl", "-i", "-r", str(dravel.window), "-b",
                        "remove,maximized_vert,maximized_horz")
            wait_for(lambda: not any(s in session.net_wm_state(dravel.window)
                                     for s in MAXIMISED), 20, "the window restored")
            # Centred once the window manager has done what Dravel asked (under this load mutter
            # was seen to take 1.6 s for it), and still there 1.5 s later, after any late restore
            # of the window manager's own and the hold.
            try:
                wait_for(lambda: near(centred_offsets(session.frame_geometry(dravel.window)),
                                      (0, 0)), 10, "the restored window centred")
            except TestFailure:
                pass
            time.sleep(1.5)
            frame = session.frame_geometry(dravel.window)
            if not near(centred_offsets(frame), (0, 0)):
                off.append(frame)
            dravel.stop()
            runs += 1
        print(f"restores off the centre: {len(off)} of {runs} {off}; starts not maximised: "
              f"{unmaximised}", flush=True)
        self.assertGreater(runs, 0)
        self.assertEqual(unmaximised, 0, f"{unmaximised} of {runs + unmaximised} starts never "
                         "came up maximised")
        self.assertEqual(off, [], f"{len(off)} of {runs} restored windows off the centre")


if __name__ == "__main__":
    sys.exit(main())
