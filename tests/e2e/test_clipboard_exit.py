#!/usr/bin/env python3
"""Copied text outlives the program where a clipboard manager runs, and the program ends at once."""

import os
import sys
import time

from harness import DravelTestCase, fixture, main, search, wait_equal, wait_for

MANAGER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "harness",
                       "clipboard_manager.py")
TEXT = "strlen(const char *s)"


class ClipboardExitTest(DravelTestCase):
    def start_manager(self, mode):
        log = os.path.join(self.session.logs, f"clipboard-{mode}.log")
        proc = self.session.procs.spawn(f"clipboard-{mode}", [sys.executable, MANAGER, mode],
                                        self.session.env)
        self.addCleanup(self.session.procs.end, proc)

        def lines():
            with open(log, encoding="utf-8") as f:
                return f.read().splitlines()
        wait_for(lambda: "ready" in lines(), 10, f"the {mode} clipboard manager")
        return proc, lines

    def test_copy_survives_a_prompt_end(self):
        """After a copy and Alt+F4 the copied text stays on the clipboard, with either kind of
        manager. A manager that copied the text already is not asked for it again: it never
        answers (as Xfce's clipman does not), and Qt would wait 5 s for it after the window has
        gone. A manager that has not copied the text is still asked, and keeps it."""
        for mode, asked in (("copies", False), ("saves", True)):
            with self.subTest(mode=mode):
                manager, lines = self.start_manager(mode)
                dravel = self.dravel(name=mode, data=fixture("basic.dat")).start()
                session = dravel.session
                search(dravel, "strlen")
                wait_equal(lambda: dravel.field_text("Use:"), TEXT, "strlen's call form")
                session.key("ctrl+c")
                wait_equal(session.clipboard, TEXT, "the clipboard")
                if mode == "copies":
                    wait_for(lambda: f"copied {TEXT}" in lines(), 10, "the manager's copy")
                begin = time.monotonic()
                dravel.close()
                # Qt's wait for an answer is 5 s; an end that waits for nothing takes a small
                # part of a second even on a busy machine, so 3 s tells the two apart.
                self.assertLess(time.monotonic() - begin, 3.0, "the time from Alt+F4 to the end")
                self.assertEqual("asked to save" in lines(), asked, "the manager asked to save")
                wait_for(lambda: "holds the clipboard" in lines(), 10,
                         "the manager holding the clipboard")
                wait_equal(session.clipboard, TEXT, "the clipboard after the end")
                session.procs.end(manager)


if __name__ == "__main__":
    sys.exit(main())
