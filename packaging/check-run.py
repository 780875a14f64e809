#!/usr/bin/env python3
"""Starts an installed Dravel where it is installed, in an X session of its own (Xvfb with
openbox, tests/e2e/harness) with an empty configuration, and checks that it loaded its data:
selecting the first verb puts its category into the window caption.

Usage: check-run.py <program> <first category of its data file> <work dir>
"""

import os
import shutil
import sys

# No bytecode caches in the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))

from harness import Dravel, TestFailure, XvfbSession, check, wait_equal  # noqa: E402


def main():
    if len(sys.argv) != 4:
        print(f"usage: {sys.argv[0]} <program> <first category> <work dir>", file=sys.stderr)
        return 2
    program, category, work = sys.argv[1:]
    shutil.rmtree(work, ignore_errors=True)
    missing = XvfbSession.missing_packages(accessibility=False)
    if missing:
        print(f"FAIL: the Debian packages {' '.join(missing)} are missing "
              "(scripts/install-deps.sh test installs them)", file=sys.stderr)
        return 1
    session = XvfbSession(os.path.join(work, "session"), accessibility=False)
    dravel = None
    try:
        session.start()
        dravel = Dravel(session, program, os.path.join(work, "run"), installed=True).start()
        check(dravel.caption() == "Dravel", f"the window's caption is {dravel.caption()!r}")
        # The tree has the focus. From its root, Right expands a collapsed item or steps into
        # the first child of an expanded one, so four presses reach the first verb of the first
        # category, also when the root starts collapsed (a further press on a verb does nothing).
        dravel.focus_main()
        session.key("Home", "Right", "Right", "Right", "Right")
        wait_equal(dravel.caption, f"Dravel - [{category}]", "the caption once a verb is selected")
        check(dravel.proc.poll() is None, "the program ended")
        caption = dravel.caption()
    except TestFailure as failure:
        print(f"FAIL: {failure}", file=sys.stderr)
        if dravel is not None and os.path.exists(dravel.log_path):
            with open(dravel.log_path, errors="replace") as f:
                for line in f.read()[-3000:].splitlines():
                    print(f"  dravel: {line}", file=sys.stderr)
        return 1
    finally:
        session.stop()
    print(f"ok: {program} shows '{caption}'")
    return 0


if __name__ == "__main__":
    sys.exit(main())
