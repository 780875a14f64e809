#!/usr/bin/env python3
"""The windows' layout at scale 1 and 2, and the screenshots of them.

With DRAVEL_UPDATE_SCREENSHOTS=1 the screenshots of the main window are written to docs/ in the
repository; otherwise they stay in the run's temporary directory with the other ones.
"""

import os
import sys

from harness import (REPO, DravelTestCase, extents, find_all, has_state, main, role_of, search,
                     wait_equal, wait_for)

# Wide enough for the caption to show whole in the window manager's title bar.
SCREENSHOT_PLACEMENT = {"MF_Width": "440", "MF_Height": "420", "MF_Top": "20", "MF_Left": "20"}


def layout_problems(session, window, what):
    """Where the window's visible controls reach out of it or overlap each other."""
    showing = session.pyatspi.STATE_SHOWING
    outer = extents(window)
    controls = find_all(window, where=lambda a: has_state(a, showing) and role_of(a) in (
        "label", "text", "push button", "tree", "image"))
    problems = []
    boxes = []
    for control in controls:
        x, y, w, h = extents(control)
        name = f"{role_of(control)} {control.name!r} at {x},{y} {w}x{h}"
        if w <= 0 or h <= 0:
            problems.append(f"{what}: {name} has no size")
        if not (outer[0] <= x and outer[1] <= y and x + w <= outer[0] + outer[2]
                and y + h <= outer[1] + outer[3]):
            problems.append(f"{what}: {name} reaches out of the window at {outer}")
        boxes.append((name, (x, y, w, h)))
    for i, (a, (ax, ay, aw, ah)) in enumerate(boxes):
        for b, (bx, by, bw, bh) in boxes[i + 1:]:
            if ax < bx + bw and bx < ax + aw and ay < by + bh and by < ay + ah:
                problems.append(f"{what}: {a} overlaps {b}")
    return problems


class LayoutScaleTest(DravelTestCase):
    def test_layout_and_screenshots(self):
        """With the bundled data and a verb on display, at scale 1 and 2: a screenshot of the
        main window (and one of the About box), and the controls of both windows inside their
        window, none over another."""
        update = os.environ.get("DRAVEL_UPDATE_SCREENSHOTS") == "1"
        for scale, name in ((1, "screenshot.png"), (2, "screenshot-scale2.png")):
            with self.subTest(scale=scale):
                dravel = self.dravel(f"scale{scale}",
                                     data=os.path.join(REPO, "data", "dravel.dat"),
                                     settings=SCREENSHOT_PLACEMENT,
                                     extra_env={"QT_SCALE_FACTOR": str(scale)}).start()
                session = dravel.session
                dravel.focus_main()
                search(dravel, "printf")
                dravel.wait_caption("Dravel - [Formatted input and output]")
                wait_equal(lambda: dravel.field_text("Use:"), "printf(const char *format, ...)",
                           "printf's call form")
                path = os.path.join(REPO, "docs", name) if update else os.path.join(self.work,
                                                                                    name)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                print(f"  screenshot: {session.screenshot(dravel.window, path)}", flush=True)
                problems = layout_problems(session, dravel.main_frame(),
                                           f"main window, scale {scale}")

                session.key("alt+a")
                box = dravel.top_level("About Dravel", roles=("dialog",))
                wait_for(lambda: has_state(box, session.pyatspi.STATE_ACTIVE), 10,
                         "the About box active")
                about = session.window_by_title(dravel.proc.pid, "About Dravel")
                path = os.path.join(self.work, f"about-scale{scale}.png")
                print(f"  screenshot: {session.screenshot(about, path)}", flush=True)
                problems += layout_problems(session, box, f"About box, scale {scale}")
                session.key("Return")
                dravel.no_top_level("About Dravel")
                dravel.close()
                self.assertFalse(problems, "\n".join(problems))


if __name__ == "__main__":
    sys.exit(main())
