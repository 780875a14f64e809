#!/usr/bin/env python3
"""The data file missing, changed and gone again, read with Ctrl+R."""

import os
import sys

from harness import (BASIC_TOP, DESC, DravelTestCase, expect_error, expect_not_found, fixture,
                     main, search, wait_equal)


class ReloadErrorsTest(DravelTestCase):
    def test_missing_file_and_reload(self):
        """A data file missing at start is reported, and Ctrl+R reads it once it is there;
        Ctrl+R after the file changed shows the new content, and a file gone again is
        reported."""
        dravel = self.dravel().start(expect_window=False)
        session = dravel.session
        expect_error(dravel, "File not found.")
        dravel.find_window()
        dravel.wait_caption("Dravel")
        self.assertEqual(dravel.tree_items(), [], "the tree without a data file")

        dravel.write_data(fixture("basic.dat"))
        dravel.focus_main()
        session.key("ctrl+r")
        wait_equal(dravel.tree_items, BASIC_TOP, "the tree read by Ctrl+R")
        search(dravel, "strcpy")
        wait_equal(lambda: dravel.field_text("Description:"), "Copies s into d.",
                   "strcpy's description")

        # The file changes under the running program: a new header, a category more, a
        # description rewritten. Ctrl+R, pressed with the focus in Desc, shows all of it.
        with open(fixture("basic.dat"), "rb") as f:
            data = f.read()
        data = data.replace(b"1.5 Test list", b"1.6 Changed list")
        data = data.replace(b"Copies s into d.", b"Copies s into d, null included.")
        data = data.replace(b"EOF\r\n",
                            b".Time\r\ntime(time_t *t)|Returns the current time.\r\nEOF\r\n")
        dravel.write_data(data)
        session.key("Tab")
        dravel.wait_focus(DESC, "the focus in Desc")
        session.key("ctrl+r")
        wait_equal(lambda: dravel.tree_items()[:1], ["Dravel File v1.6 Changed list"],
                   "the new header in the tree")
        self.assertEqual([item for item in dravel.tree_items() if item[0].isupper()],
                         ["Dravel File v1.6 Changed list", "Strings", "Multibyte", "Streams",
                          "Time"], "the root and the categories after the reload")
        search(dravel, "strcpy")
        wait_equal(lambda: dravel.field_text("Description:"), "Copies s into d, null included.",
                   "strcpy's new description")
        # The tree holds the verbs' names only; a category's name matches before its verbs.
        search(dravel, "time(")
        expect_not_found(dravel, "time(")
        search(dravel, "time")
        wait_equal(dravel.selected_items, ["Time"], "the category found first")
        session.key("F3")
        wait_equal(dravel.selected_items, ["time"], "the verb found next")
        dravel.wait_caption("Dravel - [Time]")
        wait_equal(lambda: dravel.field_text("Use:"), "time(time_t *t)",
                   "the new verb's call form")

        os.remove(dravel.data_path)
        session.key("ctrl+r")
        expect_error(dravel, "File not found.")
        wait_equal(session.active_window, dravel.window, "the main window active again")
        dravel.close()


if __name__ == "__main__":
    sys.exit(main())
