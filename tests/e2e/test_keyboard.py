#!/usr/bin/env python3
"""Every control reached by keys and named for a screen reader."""

import sys

from harness import (BASIC_TOP, DESC, TREE, USE, DravelTestCase, find_all, fixture, has_state,
                     main, open_menu, search, wait_equal)


class KeyboardTest(DravelTestCase):
    def test_keyboard_reach_and_names(self):
        """Every control is reached by keys and named for a screen reader: the Tab order, the
        read-only fields, the menus by their keys, the tree by the arrow keys, its popup by the
        menu key."""
        dravel = self.dravel(data=fixture("basic.dat")).start()
        session = dravel.session
        frame = dravel.main_frame()
        self.assertTrue(dravel.tree().name, "the tree has an accessible name")
        for name in ("Description:", "Use:"):
            self.assertTrue(find_all(frame, role="label", name=name), f"the label {name!r}")
            field = dravel.field(name)
            self.assertTrue(has_state(field, session.pyatspi.STATE_FOCUSABLE),
                            f"{name} takes the focus")
            self.assertTrue(has_state(field, session.pyatspi.STATE_READ_ONLY),
                            f"{name} is read-only")

        dravel.focus_main()
        dravel.wait_focus(TREE, "the focus in the tree at start")
        for expected in (DESC, USE, TREE):
            session.key("Tab")
            dravel.wait_focus(expected, "the focus after Tab")
        for expected in (USE, DESC, TREE):
            session.key("shift+Tab")
            dravel.wait_focus(expected, "the focus after Shift+Tab")

        self.assertEqual(open_menu(dravel, "alt+f", "File"),
                         ["Reload Data File", "Collapse All", "Expand All", "Exit"],
                         "the File menu")
        session.key("c")
        wait_equal(dravel.tree_items, BASIC_TOP[:1], "the tree after Collapse All")
        open_menu(dravel, "alt+f", "File")
        session.key("e")
        wait_equal(dravel.tree_items, ["Dravel File v1.5 Test list", "Strings", "strlen",
                                       "strcpy", "Multibyte", "mblen", "Streams", "fputs"],
                   "the tree after Expand All")

        # The arrow keys walk the tree, and a verb reached shows its details.
        session.key("Home", "Down", "Down")
        wait_equal(dravel.selected_items, ["strlen"], "the item selected by the arrow keys")
        dravel.wait_caption("Dravel - [Strings]")
        wait_equal(lambda: dravel.field_text("Use:"), "strlen(const char *s)",
                   "strlen's call form")
        session.key("Down")
        wait_equal(lambda: dravel.field_text("Use:"), "strcpy(char *d, const char *s)",
                   "strcpy's call form")
        self.assertEqual(dravel.field_text("Description:"), "Copies s into d.",
                         "strcpy's description")

        # Keys typed into the read-only fields change nothing.
        session.key("Tab")
        dravel.wait_focus(DESC, "the focus in Desc")
        session.type_text("zz")
        session.key("BackSpace", "Delete", "Tab")
        dravel.wait_focus(USE, "the focus in Use")
        session.key("ctrl+a", "BackSpace")
        session.type_text("q")
        session.key("Tab")
        dravel.wait_focus(TREE, "the focus back in the tree")
        self.assertEqual(dravel.field_text("Description:"), "Copies s into d.",
                         "Desc after typing")
        self.assertEqual(dravel.field_text("Use:"), "strcpy(char *d, const char *s)",
                         "Use after typing")

        # The tree's popup, opened with the menu key, copies the verb on display. Qt does not
        # put a widget's own popup menu on the accessibility bus, so its item is chosen by its
        # key and the clipboard shows that it was there.
        session.key("Menu")
        session.key("c")
        wait_equal(session.clipboard, "strcpy(char *d, const char *s)", "the clipboard")

        # The Edit menu; Find Next names the text searched for once there is one.
        self.assertEqual(open_menu(dravel, "alt+e", "Edit"), ["Copy", "Find...", "Find Next"],
                         "the Edit menu")
        session.key("Escape", "Escape")
        search(dravel, "mb")
        dravel.wait_caption("Dravel - [Multibyte]")
        self.assertEqual(open_menu(dravel, "alt+e", "Edit"),
                         ["Copy", "Find...", "Find Next (mb)"], "the Edit menu after a search")
        session.key("Escape", "Escape")
        dravel.close()


if __name__ == "__main__":
    sys.exit(main())
