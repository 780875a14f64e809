"""The program under test, and the steps the test files share: the search prompt, the message
boxes, the menus."""

import configparser
import os
import shutil
import subprocess

from .accessibility import children, dialog_texts, find_all, find_one, has_state, role_of, text_of
from .checks import TestFailure, check, check_equal, wait_equal, wait_for

E2E = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FIXTURES = os.path.join(E2E, "fixtures")
REPO = os.path.dirname(os.path.dirname(E2E))

SETTINGS_FILE = os.path.join("Pennick", "Dravel.conf")
ABOVE = "_NET_WM_STATE_ABOVE"

# The controls that take the focus, as focused() names them.
TREE = ("tree", "Reference tree")
DESC = ("text", "Description:")
USE = ("text", "Use:")

# The tree of fixtures/basic.dat as it comes up: the root and its categories.
BASIC_TOP = ["Dravel File v1.5 Test list", "Strings", "Multibyte", "Streams"]


def fixture(name):
    return os.path.join(FIXTURES, name)


def project_fact(name):
    """One of the facts the top-level CMakeLists.txt sets ("version", "homepage"), as the
    program is built with it."""
    return subprocess.run([os.path.join(REPO, "scripts", "project-fact.sh"), name],
                          capture_output=True, text=True, check=True).stdout.strip()


class Dravel:
    """The program, run from a directory of its own with its own data file and settings; or,
    installed=True, an installed program run where it is, with the data file installed beside
    it (Dravel reads the dravel.dat beside its real executable) and settings of its own."""

    def __init__(self, session, executable, work, data=None, settings=None, extra_env=None,
                 installed=False):
        self.session = session
        self.config = os.path.join(work, "config")
        os.makedirs(self.config)
        if installed:
            check(data is None, "an installed program reads the data file installed with it")
            self.app_dir = os.path.dirname(os.path.realpath(executable))
            self.executable = executable
        else:
            self.app_dir = os.path.join(work, "app")
            os.makedirs(self.app_dir)
            # A copy, not a symlink: Dravel looks for dravel.dat beside its real executable.
            self.executable = os.path.join(self.app_dir, "dravel")
            shutil.copy2(executable, self.executable)
        if data is not None:
            self.write_data(data)
        if settings is not None:
            self.write_settings(settings)
        self.extra_env = extra_env or {}
        self.log_name = "dravel-" + "-".join(os.path.relpath(work, session.root).split(os.sep))
        self.proc = None
        self.window = None
        self._app = None

    @property
    def data_path(self):
        return os.path.join(self.app_dir, "dravel.dat")

    @property
    def settings_path(self):
        return os.path.join(self.config, SETTINGS_FILE)

    @property
    def log_path(self):
        return os.path.join(self.session.logs, f"{self.log_name}.log")

    def write_data(self, data):
        """Puts a data file beside the program: a fixture's path, or the bytes given."""
        if isinstance(data, bytes):
            with open(self.data_path, "wb") as f:
                f.write(data)
        else:
            shutil.copyfile(data, self.data_path)

    def write_settings(self, values):
        os.makedirs(os.path.dirname(self.settings_path), exist_ok=True)
        with open(self.settings_path, "w") as f:
            f.write("[General]\n" + "".join(f"{k}={v}\n" for k, v in values.items()))

    def read_settings(self):
        parser = configparser.ConfigParser(interpolation=None)
        parser.optionxform = str
        check(parser.read(self.settings_path), f"no settings file at {self.settings_path}")
        return dict(parser["General"]) if parser.has_section("General") else {}

    # -- its life --

    def start(self, expect_window=True, args=()):
        """Starts the program, with args on its command line."""
        env = dict(self.session.env, XDG_CONFIG_HOME=self.config,
                   QT_QPA_PLATFORM=self.session.QT_PLATFORM)
        if self.session.accessibility:
            env.update(QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1")
        env.update(self.extra_env)
        self._app = None
        self.proc = self.session.procs.spawn(self.log_name, [self.executable, *args], env)
        if expect_window:
            self.find_window()
        return self

    def find_window(self):
        self.window = self.session.window_by_title(self.proc.pid, "Dravel", "NORMAL", 20)
        wait_for(lambda: self.session.window_mapped(self.window), 10,
                 "the main window to be mapped")
        wait_for(lambda: self.session.frame_extents(self.window), 10, "the window's frame")

    def close(self):
        """Closes the main window as a user does, with Alt+F4, and waits for the program to end."""
        self.session.activate(self.window)
        self.session.key("alt+F4")
        try:
            code = self.proc.wait(timeout=15)
        except subprocess.TimeoutExpired:
            raise TestFailure("Dravel did not end after Alt+F4") from None
        check_equal(code, 0, "Dravel's exit status")

    def stop(self):
        if self.proc is not None:
            self.session.procs.end(self.proc)

    # -- reading it --

    def app(self):
        """The program's accessible application, found by its process id."""
        if self._app is None:
            def lookup():
                for app in children(self.session.pyatspi.Registry.getDesktop(0)):
                    try:
                        if (app.name in ("Dravel", "dravel")
                                and app.get_process_id() == self.proc.pid):
                            return app
                    except Exception:
                        continue
                return None

            self._app = wait_for(lookup, 20, "Dravel on the accessibility bus")
        return self._app

    def top_levels(self):
        return children(self.app())

    def top_level(self, name, roles=("frame", "dialog", "alert"), timeout=10.0):
        """The accessible of the top-level window titled name, once it is showing."""
        showing = self.session.pyatspi.STATE_SHOWING
        return wait_for(lambda: next((acc for acc in self.top_levels() if acc.name == name
                                      and role_of(acc) in roles and has_state(acc, showing)),
                                     None),
                        timeout, f"a window titled {name!r}")

    def no_top_level(self, name, roles=("frame", "dialog", "alert"), timeout=10.0):
        showing = self.session.pyatspi.STATE_SHOWING
        wait_for(lambda: not any(acc.name == name and role_of(acc) in roles
                                 and has_state(acc, showing) for acc in self.top_levels()),
                 timeout, f"the window titled {name!r} to close")

    def main_frame(self):
        return wait_for(lambda: next((acc for acc in self.top_levels() if role_of(acc) == "frame"
                                      and acc.name.startswith("Dravel")), None),
                        10, "the main window's accessible")

    def caption(self):
        return self.session.window_name(self.window)

    def wait_caption(self, expected):
        wait_equal(self.caption, expected, "the caption")
        wait_equal(lambda: self.main_frame().name, expected, "the main window's accessible name")

    def tree(self):
        return find_one(self.main_frame(), role="tree")

    def tree_items(self):
        """The texts of the tree's rows as a screen reader reads them, top to bottom."""
        return [cell.name for cell in children(self.tree()) if role_of(cell) == "table cell"]

    def selected_items(self):
        selected = self.session.pyatspi.STATE_SELECTED
        return [cell.name for cell in children(self.tree())
                if role_of(cell) == "table cell" and has_state(cell, selected)]

    def field(self, name):
        return find_one(self.main_frame(), role="text", name=name)

    def field_text(self, name):
        return text_of(self.field(name))

    def focused(self):
        """The role and accessible name of the control with the keyboard focus."""
        focused = self.session.pyatspi.STATE_FOCUSED
        found = find_all(self.main_frame(), where=lambda a: role_of(a) in ("tree", "text")
                         and has_state(a, focused))
        return (role_of(found[0]), found[0].name) if found else None

    def wait_focus(self, expected, what):
        wait_equal(self.focused, expected, what)

    def focus_main(self):
        self.session.activate(self.window)


def search(dravel, text):
    """Edit > Find... by its shortcut: text typed into the prompt, confirmed with Enter."""
    session = dravel.session
    session.key("ctrl+f")
    prompt = dravel.top_level("Find Verb", roles=("dialog",))
    field = wait_for(lambda: find_all(prompt, role="text"), 10, "the prompt's field")[0]
    wait_for(lambda: has_state(field, session.pyatspi.STATE_FOCUSED), 10,
             "the focus in the prompt's field")
    check(find_all(prompt, role="label", name="Text to Find:"), "the prompt's label")
    session.type_text(text)
    wait_equal(lambda: text_of(field), text, "the prompt's text")
    session.key("Return")
    dravel.no_top_level("Find Verb")


def expect_not_found(dravel, text):
    """The search's "Information" box, read and closed with Enter."""
    box = dravel.top_level("Information", roles=("dialog", "alert"))
    wait_equal(lambda: dialog_texts(box), [f"Search string '{text}' not found."], "the box's text")
    check(find_all(box, role="push button", name="OK"), "the box's OK button")
    dravel.session.key("Return")
    dravel.no_top_level("Information")


def expect_error(dravel, text):
    """The default error report: a box titled "Dravel" with text, read and closed with Enter."""
    box = dravel.top_level("Dravel", roles=("alert", "dialog"), timeout=20)
    wait_equal(lambda: dialog_texts(box), [text], "the error box's text")
    check(find_all(box, role="push button", name="OK"), "the error box's OK button")
    wait_for(lambda: has_state(box, dravel.session.pyatspi.STATE_ACTIVE), 10,
             "the error box to be active")
    dravel.session.key("Return")
    dravel.no_top_level("Dravel", roles=("alert", "dialog"))


def open_menu(dravel, keys, title):
    """Opens the menu bar's menu title with keys; the names of its visible items."""
    pyatspi = dravel.session.pyatspi
    dravel.session.key(keys)
    item = find_one(dravel.main_frame(), role="menu item", name=title)
    menu = wait_for(lambda: next((m for m in children(item) if role_of(m) == "popup menu"
                                  and has_state(m, pyatspi.STATE_SHOWING)), None),
                    10, f"the {title} menu to open")
    return [i.name for i in children(menu)
            if role_of(i) == "menu item" and has_state(i, pyatspi.STATE_VISIBLE)]
