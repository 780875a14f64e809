"""The harness of Dravel's end-to-end tests: the real program in a real window.

A run starts its own display server and window manager, session bus and accessibility bus
(`session`: the kind is pluggable, `XvfbSession` is Xvfb with openbox, others run mutter,
kwin_x11, xfwm4, mutter as a Wayland compositor or weston), every process through
`processes`, which ends them all even when a test fails or the run is killed. Dravel runs from
a copy of its executable in a temporary directory, beside a dravel.dat of the test's own, with
its own XDG_CONFIG_HOME (`dravel`). The tests press real keys and read the program as a screen
reader does, through the accessibility bus (`accessibility`).

Besides the tests, the harness is how every script starts a session and drives a program in it:
an installed Dravel runs where it is installed (`Dravel(..., installed=True)`, as
packaging/check-run.py starts it), and `wine` starts the Windows build's dravel.exe under wine in
a session without the buses (tests/e2e/wine_smoke.py), or wine's desktop with a task bar and a
probe on it that tells what Windows has of the windows and starts programs there
(`WineDesktop`: tests/e2e/wine_desktop.py, tests/e2e/wine_downloads.py). A session can take the first free X
display from a start value (`XvfbSession(..., display_from=N)`).

Adding a test file: create tests/e2e/test_<feature>.py (CMake finds it and gives it a ctest
entry e2e_<feature> of its own, labelled e2e, run in parallel with the others, each in a
session of its own) like this:

    import sys

    from harness import DravelTestCase, fixture, main, wait_equal, BASIC_TOP

    class FeatureTest(DravelTestCase):
        def test_something(self):
            dravel = self.dravel(data=fixture("basic.dat")).start()
            wait_equal(dravel.tree_items, BASIC_TOP, "the tree")
            dravel.close()

    if __name__ == "__main__":
        sys.exit(main())

Running one file, or one test of it (the arguments after the harness's are unittest's):

    python3 tests/e2e/test_about.py --dravel build/bin/dravel [--keep] [AboutTest.test_about_box]

or all of them in one process: DRAVEL_E2E_BINARY=build/bin/dravel python3 -m unittest discover
-s tests/e2e. DRAVEL_E2E_SESSION (or --session) picks the kind of session, DRAVEL_E2E_KEEP=1 (or
--keep) keeps the temporary directory with the logs and screenshots.
"""

from .accessibility import (centre, children, dialog_texts, extents, find_all, find_one,
                            has_state, role_of, text_of)
from .case import DravelTestCase, main
from .checks import TestFailure, check, check_equal, wait_equal, wait_for
from .dravel import (ABOVE, BASIC_TOP, DESC, REPO, TREE, USE, Dravel, expect_error,
                     expect_not_found, fixture, open_menu, project_fact, search)
from .session import (KINDS, KWinX11Session, MutterWaylandSession, MutterX11Session, Session,
                      WestonSession, XSession, Xfwm4Session, XvfbSession, make_session)

__all__ = [
    "centre", "children", "dialog_texts", "extents", "find_all", "find_one", "has_state",
    "role_of", "text_of",
    "DravelTestCase", "main",
    "TestFailure", "check", "check_equal", "wait_equal", "wait_for",
    "ABOVE", "BASIC_TOP", "DESC", "REPO", "TREE", "USE", "Dravel", "expect_error",
    "expect_not_found", "fixture", "open_menu", "project_fact", "search",
    "KINDS", "KWinX11Session", "MutterWaylandSession", "MutterX11Session", "Session",
    "WestonSession", "XSession", "Xfwm4Session", "XvfbSession", "make_session",
]
