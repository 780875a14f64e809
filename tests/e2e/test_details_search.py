#!/usr/bin/env python3
"""Start-up, the search with its prompt and boxes, the details and the copy."""

import os
import subprocess
import sys

from harness import (ABOVE, BASIC_TOP, DESC, TREE, DravelTestCase, expect_not_found, extents,
                     find_one, fixture, has_state, main, search, wait_equal, wait_for)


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
        # Nothing at start reads an image by name, so no image format plugin is loaded.
        with open(f"/proc/{dravel.proc.pid}/maps") as maps:
            plugins = sorted({line.split()[-1] for line in maps if "/imageformats/" in line})
        self.assertEqual(plugins, [], "image format plugins loaded at start")
        # Both fields are announced read-only, not editable.
        for name in ("Description:", "Use:"):
            field = dravel.field(name)
            self.assertTrue(has_state(field, session.pyatspi.STATE_READ_ONLY), f"{name} read-only")
            self.assertFalse(has_state(field, session.pyatspi.STATE_EDITABLE), f"{name} editable")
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

    def test_selection_highlighted_only_with_the_focus_in_the_tree(self):
        """The selected row is drawn highlighted while the tree has the focus, and like any
        other row while Desc has it; the selection stays."""
        dravel = self.dravel(data=fixture("basic.dat")).start()
        session = dravel.session
        wait_equal(dravel.tree_items, BASIC_TOP, "the root and its categories")
        dravel.focus_main()
        dravel.wait_focus(TREE, "the focus in the tree")
        row = extents(find_one(dravel.tree(), role="table cell", name="Strings"))
        shots = iter(range(1000))

        def grab():
            """The row as it is on the screen, once two shots in a row agree."""
            def shot():
                path = os.path.join(self.work, f"row-{next(shots)}.png")
                session.run("import", "-window", "root", "-crop", "{2}x{3}+{0}+{1}".format(*row),
                            "+repage", path)
                return path
            last = [shot()]

            def settled():
                current = shot()
                same = differing(last[0], current) == 0
                last[0] = current
                return same
            wait_for(settled, 10, "the row to settle")
            return last[0]

        def differing(a, b):
            result = subprocess.run(["compare", "-metric", "AE", a, b, "null:"],
                                    capture_output=True, text=True, env=session.env)
            return int(float(result.stderr.split()[0]))

        pixels = row[2] * row[3]
        plain = grab()
        search(dravel, "Strings")
        wait_equal(dravel.selected_items, ["Strings"], "the selected category")
        dravel.wait_focus(TREE, "the focus in the tree after the search")
        self.assertGreater(differing(grab(), plain), pixels // 2, "the row highlighted")
        session.key("Tab")
        dravel.wait_focus(DESC, "the focus in Desc")
        self.assertEqual(differing(grab(), plain), 0, "the row with the focus in Desc")
        self.assertEqual(dravel.selected_items(), ["Strings"], "the selection kept")
        session.key("shift+Tab")
        dravel.wait_focus(TREE, "the focus back in the tree")
        self.assertGreater(differing(grab(), plain), pixels // 2, "the row highlighted again")
        dravel.close()


if __name__ == "__main__":
    sys.exit(main())
