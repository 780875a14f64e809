#!/usr/bin/env python3
"""The About box, as a screen reader reads it, opened by key and by mouse."""

import re
import sys
import time

from harness import (DravelTestCase, centre, dialog_texts, extents, find_all, find_one, fixture,
                     has_state, main, project_fact, wait_equal, wait_for)


class AboutTest(DravelTestCase):
    def read_box(self, dravel):
        """The About box once it is active, its texts, link and focus checked."""
        session = dravel.session
        box = dravel.top_level("About Dravel", roles=("dialog",))
        wait_for(lambda: has_state(box, session.pyatspi.STATE_ACTIVE), 10, "the box active")
        texts = dialog_texts(box)
        for expected in ("Dravel", f"Version {project_fact('version')}", "Home Page:",
                         "Total Physical Memory:", "Free Physical Memory:",
                         "Total Memory in Use:"):
            self.assertIn(expected, texts, "a text of the About box")
        self.assertTrue([t for t in texts if t.startswith("Copyright") and t.endswith("Pennick")],
                        f"the copyright line: {texts}")
        link = [t for t in find_all(box, role="label") if t.name == "Home Page: Pennick"]
        self.assertTrue(link, f"the home page link, named for a screen reader: {texts}")
        self.assertTrue(link[0].description.startswith("https://"),
                        "the link describes its address")
        memory = [int(t[:-3]) for t in texts if re.fullmatch(r"\d+ MB", t)]
        self.assertTrue(len(memory) == 2 and memory[0] >= memory[1] and memory[0] > 0,
                        f"the total and free memory in MB: {texts}")
        self.assertTrue([t for t in texts if re.fullmatch(r"(\d|[1-9]\d|100) %", t)],
                        f"the memory load in percent: {texts}")
        button = find_one(box, role="push button", name="OK")
        self.assertTrue(has_state(button, session.pyatspi.STATE_FOCUSED), "the focus on OK")
        return box

    def test_about_box(self):
        """The About box, opened with Alt+A and with a click on its menu bar item: its texts as
        a screen reader reads them; Escape leaves it open, Enter closes it."""
        dravel = self.dravel(data=fixture("basic.dat")).start()
        session = dravel.session
        dravel.focus_main()

        session.key("alt+a")
        box = self.read_box(dravel)
        session.key("Escape")
        time.sleep(0.5)  # time for the key to arrive: the box must still be open after it
        self.assertTrue(has_state(box, session.pyatspi.STATE_SHOWING),
                        "the About box open after Escape")
        session.key("Return")
        dravel.no_top_level("About Dravel")
        wait_equal(session.active_window, dravel.window, "the main window active again")

        # A click where the accessibility bus places the menu bar item. (The item's accessible
        # action would open the box too, but Qt answers that call only once the modal box
        # closed.)
        item = find_one(dravel.main_frame(), role="menu item", name="About...")
        session.click(*centre(extents(item)))
        self.read_box(dravel)
        session.key("Return")
        dravel.no_top_level("About Dravel")
        dravel.close()


if __name__ == "__main__":
    sys.exit(main())
