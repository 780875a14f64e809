#!/usr/bin/env python3
"""Start-up, the search with its prompt and boxes, the details and the copy."""

import sys

from harness import (ABOVE, BASIC_TOP, DESC, TREE, DravelTestCase, expect_not_found, fixture,
                     main, search, wait_equal, wait_for)


class DetailsSearchTest(DravelTestCase):
    def test_search_details_and_copy(self):
        """Start-up, the search with its prompt and boxes, the details and the copy, driven by
        keys and read as a screen reader reads them."""
        dravel = self.dravel(data=fixture("basic.dat")).start()
        session = dravel.session
        dravel.wait_caption("Dravel")
        wait_equal(dravel.tree_items, BASIC_TOP, "the root and its categories")
        self.assertEqual(dravel.field_text("Use:"), "", "Use before a verb is selected")
        self.assertEqual(dravel.field_text("Description:"), "", "Desc before a verb is selected")
        self.assertIn(ABOVE, session.net_wm_state(dravel.window), "the window stays on top")
        dravel.focus_main()
        dravel.wait_focus(TREE, "the focus in the tree at start")

        # Typed in capitals, the text finds lower case.
        search(dravel, "LEN")
        dravel.wait_caption("Dravel - [Strings]")
        wait_equal(lambda: dravel.field_text("Use:"), "strlen(const char *s)",
                   "strlen's call form")
        self.assertEqual(dravel.field_text("Description:"), "Returns the length of s.",
                         "strlen's description")
        self.assertEqual(dravel.selected_items(), ["strlen"], "the selected item")

        session.key("F3")
        dravel.wait_caption("Dravel - [Multibyte]")
        wait_equal(lambda: dravel.field_text("Use:"), "mblen(const char *s, size_t n)",
                   "mblen's call form")
        self.assertEqual(dravel.field_text("Description:"),
                         "Returns the length of the multibyte character at s.",
                         "mblen's description")
        self.assertEqual(dravel.selected_items(), ["mblen"], "the selected item")

        # Past the last match (the verb after EOF is not in the tree): the box. While it is up
        # it stays on top and the main window gives that up, so it is never covered; closed
        # with Enter, the main window is active and on top again, its details as they were.
        session.key("F3")
        box = session.window_by_title(dravel.proc.pid, "Information")
        wait_for(lambda: ABOVE in session.net_wm_state(box), 10, "the box on top")
        wait_for(lambda: ABOVE not in session.net_wm_state(dravel.window), 10,
                 "the main window below the box")
        expect_not_found(dravel, "LEN")
        wait_equal(session.active_window, dravel.window, "the main window active again")
        wait_for(lambda: ABOVE in session.net_wm_state(dravel.window), 10,
                 "the window on top again")
        self.assertEqual(dravel.caption(), "Dravel - [Multibyte]", "the caption after the box")
        self.assertEqual(dravel.field_text("Use:"), "mblen(const char *s, size_t n)",
                         "Use after the box")

        # Tab from the tree to Desc: Ctrl+C there copies the call form, not Desc's own text.
        dravel.wait_focus(TREE, "the focus back in the tree")
        session.key("Tab")
        dravel.wait_focus(DESC, "the focus in Desc")
        session.key("ctrl+c")
        wait_equal(session.clipboard, "mblen(const char *s, size_t n)", "the clipboard")

        # Ctrl+F and Ctrl+C with the focus still in Desc.
        search(dravel, "fputs")
        dravel.wait_caption("Dravel - [Streams]")
        wait_equal(lambda: dravel.field_text("Use:"), "fputs(const char *s, FILE *f)",
                   "fputs's call form")
        dravel.wait_focus(DESC, "the focus in Desc after the search")
        session.key("ctrl+c")
        wait_equal(session.clipboard, "fputs(const char *s, FILE *f)", "the clipboard")
        dravel.close()


if __name__ == "__main__":
    sys.exit(main())
