#!/usr/bin/env python3
"""End-to-end tests of Dravel: the real program in a real window.

A run starts its own X server (Xvfb, on a free display), window manager (openbox) and session
bus (dbus-daemon), and through that bus the accessibility bus and registry (at-spi2-core).
Dravel runs from a copy of its executable in a temporary directory, beside a dravel.dat of the
test's own, with its own XDG_CONFIG_HOME and HOME. The tests press real keys (xdotool) and read
the program as a screen reader does, through the accessibility bus (pyatspi), and read the
clipboard (xclip), the windows' X properties (xprop, xwininfo) and the settings file.

    e2e.py --dravel build/bin/dravel [--only TEST ...] [--keep]

With DRAVEL_UPDATE_SCREENSHOTS=1 the screenshots of the main window are written to docs/ in the
repository; otherwise they stay in the run's temporary directory with the other ones.
"""

import argparse
import configparser
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import traceback

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, "fixtures")
REPO = os.path.dirname(os.path.dirname(HERE))

SETTINGS_FILE = os.path.join("Pennick", "Dravel.conf")
ABOVE = "_NET_WM_STATE_ABOVE"

# The programs the run needs, and the Debian packages that have them.
TOOLS = {
    "Xvfb": "xvfb", "openbox": "openbox", "dbus-daemon": "dbus", "dbus-send": "dbus",
    "xdotool": "xdotool", "xclip": "xclip", "xprop": "x11-utils", "xwininfo": "x11-utils",
    "import": "imagemagick",
}


class TestFailure(AssertionError):
    pass


def check(condition, message):
    if not condition:
        raise TestFailure(message)


def check_equal(actual, expected, what):
    if actual != expected:
        raise TestFailure(f"{what}: expected {expected!r}, got {actual!r}")


def wait_for(condition, timeout=10.0, what="condition", interval=0.05):
    """Polls condition() until it returns a true value, which is returned; fails after timeout
    seconds, naming what was awaited and the last value seen (or the last error raised)."""
    deadline = time.monotonic() + timeout
    last = None
    while True:
        try:
            value = condition()
            if value:
                return value
            last = value
        except Exception as e:  # the object may not be there yet, or be going away
            last = e
        if time.monotonic() > deadline:
            raise TestFailure(f"timed out after {timeout:g} s waiting for {what} (last: {last!r})")
        time.sleep(interval)


def wait_equal(get, expected, what, timeout=10.0):
    """Waits until get() returns expected; a failure shows the last value it returned."""
    last = []

    def condition():
        last[:] = [get()]
        return last[0] == expected

    try:
        wait_for(condition, timeout, what)
    except TestFailure as failure:
        got = repr(last[0]) if last else str(failure)
        raise TestFailure(f"timed out after {timeout:g} s waiting for {what}: expected "
                          f"{expected!r}, last got {got}") from None


# ---- Processes ------------------------------------------------------------------------------

def session_members(sid):
    """The live processes of session sid, read from /proc."""
    members = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat", "rb") as f:
                stat = f.read().decode("latin-1")
        except OSError:
            continue
        # pid (comm) state ppid pgrp session ...; comm may hold blanks and parentheses.
        fields = stat[stat.rfind(")") + 2:].split()
        if len(fields) > 3 and fields[0] != "Z" and int(fields[3]) == sid:
            members.append(int(entry))
    return members


def signal_all(pids, signum):
    for pid in pids:
        try:
            os.kill(pid, signum)
        except ProcessLookupError:
            pass


class Processes:
    """Every process the run starts. Each leads a session of its own, so that it and whatever
    it starts (the session bus starts the accessibility bus and registry, which detach) are
    found and ended by their process ids, and nothing else is touched."""

    def __init__(self, log_dir):
        self.log_dir = log_dir
        self.started = []

    def spawn(self, name, argv, env, pass_fds=()):
        # Should this driver itself be killed, the kernel ends what it started (setpriv execs
        # the program with the parent death signal set); the session bus's own children end
        # with it.
        if shutil.which("setpriv"):
            argv = ["setpriv", "--pdeathsig", "KILL", "--"] + list(argv)
        with open(os.path.join(self.log_dir, f"{name}.log"), "ab") as log:
            proc = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL, stdout=log,
                                    stderr=subprocess.STDOUT, pass_fds=pass_fds,
                                    start_new_session=True)
        self.started.append(proc)
        return proc

    def end(self, proc, grace=5.0):
        """SIGTERM to proc and its session, SIGKILL to what is left of them after grace s."""
        if proc in self.started:
            self.started.remove(proc)
        sid = proc.pid
        signal_all([proc.pid] + session_members(sid), signal.SIGTERM)
        deadline = time.monotonic() + grace
        while (proc.poll() is None or session_members(sid)) and time.monotonic() < deadline:
            time.sleep(0.05)
        signal_all(session_members(sid) + ([proc.pid] if proc.poll() is None else []),
                   signal.SIGKILL)
        try:
            proc.wait(timeout=grace)
        except subprocess.TimeoutExpired:
            pass

    def end_all(self):
        for proc in reversed(list(self.started)):
            self.end(proc)


def read_line(fd, timeout=20.0):
    """The first line a child writes to the pipe fd, which is then closed."""
    data = b""
    deadline = time.monotonic() + timeout
    try:
        while not data.endswith(b"\n"):
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([fd], [], [], left)[0]:
                break
            chunk = os.read(fd, 4096)
            if not chunk:
                break
            data += chunk
    finally:
        os.close(fd)
    check(data.endswith(b"\n"), f"no line from the child's pipe (got {data!r})")
    return data.decode().strip()


# ---- The X session --------------------------------------------------------------------------

class Session:
    """An X server with a window manager, a session bus and the accessibility bus, and the
    means to use them as a user and a screen reader do."""

    def __init__(self, root):
        self.root = root
        self.logs = os.path.join(root, "logs")
        os.makedirs(self.logs)
        self.procs = Processes(self.logs)
        self.env = None
        self.pyatspi = None

    def start(self):
        home = os.path.join(self.root, "home")
        runtime = os.path.join(self.root, "runtime")
        os.makedirs(home)
        os.makedirs(runtime, mode=0o700)
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("DBUS_", "AT_SPI", "QT_", "XDG_", "GTK_", "XAUTHORITY"))
               and k not in ("DISPLAY", "WAYLAND_DISPLAY", "SESSION_MANAGER")}
        env.update(HOME=home, XDG_RUNTIME_DIR=runtime,
                   XDG_CONFIG_HOME=os.path.join(self.root, "session-config"),
                   XDG_CACHE_HOME=os.path.join(self.root, "cache"),
                   XDG_DATA_HOME=os.path.join(self.root, "data"),
                   LANG="C.UTF-8", LC_ALL="C.UTF-8")

        read_end, write_end = os.pipe()
        self.procs.spawn("xvfb", ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                                  "1600x1200x24", "-nolisten", "tcp", "-noreset"],
                         env, pass_fds=(write_end,))
        os.close(write_end)
        env["DISPLAY"] = ":" + read_line(read_end)

        read_end, write_end = os.pipe()
        self.procs.spawn("dbus", ["dbus-daemon", "--session", "--nofork", "--nopidfile",
                                  f"--print-address={write_end}"], env, pass_fds=(write_end,))
        os.close(write_end)
        env["DBUS_SESSION_BUS_ADDRESS"] = read_line(read_end)
        self.env = env

        self.procs.spawn("openbox", ["openbox", "--sm-disable"], env)
        wait_for(lambda: "window id" in self.run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK"),
                 15, "the window manager")
        # The session bus starts the accessibility bus on the first request for its address:
        # ask now, so that every program started later finds it.
        wait_for(lambda: "unix:" in self.run(
            "dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
            "org.a11y.Bus.GetAddress", check=False), 15, "the accessibility bus")

        # pyatspi finds the buses through this process's environment when first used.
        os.environ.clear()
        os.environ.update(env)
        import pyatspi
        pyatspi.setTimeout(5000, 15000)
        self.pyatspi = pyatspi

    def stop(self):
        self.procs.end_all()

    def run(self, *argv, check=True, timeout=15):
        result = subprocess.run(argv, env=self.env, stdin=subprocess.DEVNULL,
                                capture_output=True, timeout=timeout)
        if check and result.returncode != 0:
            raise TestFailure(f"{' '.join(argv)} failed ({result.returncode}): "
                              f"{result.stderr.decode(errors='replace').strip()}")
        return result.stdout.decode(errors="replace")

    # -- the user's hands --

    def key(self, *keys):
        """Presses keys (xdotool's names: ctrl+f, Return, Tab, alt+a...) where the focus is."""
        self.run("xdotool", "key", "--delay", "40", *keys)

    def type_text(self, text):
        self.run("xdotool", "type", "--delay", "30", "--", text)

    def click(self, x, y):
        self.run("xdotool", "mousemove", "--sync", str(x), str(y), "click", "1")
        self.run("xdotool", "mousemove", "0", "0")  # out of the way of later windows

    def clipboard(self):
        return self.run("xclip", "-selection", "clipboard", "-o", check=False, timeout=5)

    # -- windows --

    def managed_windows(self):
        out = self.run("xprop", "-root", "_NET_CLIENT_LIST")
        return [int(w, 16) for w in re.findall(r"0x[0-9a-fA-F]+", out)]

    def window_pid(self, wid):
        m = re.search(r"= (\d+)", self.run("xprop", "-id", str(wid), "_NET_WM_PID", check=False))
        return int(m.group(1)) if m else None

    def window_type(self, wid):
        out = self.run("xprop", "-id", str(wid), "_NET_WM_WINDOW_TYPE", check=False)
        m = re.search(r"_NET_WM_WINDOW_TYPE_(\w+)", out)
        return m.group(1) if m else None

    def window_name(self, wid):
        return self.run("xdotool", "getwindowname", str(wid)).rstrip("\n")

    def window_by_title(self, pid, title, kind=None, timeout=10.0):
        """The managed window of process pid titled title (and of _NET_WM_WINDOW_TYPE_kind)."""
        def lookup():
            for wid in self.managed_windows():
                if (self.window_pid(wid) == pid and self.window_name(wid) == title
                        and (kind is None or self.window_type(wid) == kind)):
                    return wid
            return None

        return wait_for(lookup, timeout, f"a window titled {title!r}")

    def active_window(self):
        m = re.search(r"0x[0-9a-fA-F]+", self.run("xprop", "-root", "_NET_ACTIVE_WINDOW"))
        return int(m.group(0), 16) if m else None

    def activate(self, wid):
        self.run("xdotool", "windowactivate", "--sync", str(wid), check=False)
        wait_equal(self.active_window, wid, f"window {wid:#x} to be active")

    def client_geometry(self, wid):
        """The client area's position on the screen and its size: (x, y, width, height)."""
        out = self.run("xwininfo", "-id", str(wid))

        def value(label):
            return int(re.search(label + r":\s+(-?\d+)", out).group(1))

        return (value("Absolute upper-left X"), value("Absolute upper-left Y"),
                value("Width"), value("Height"))

    def frame_extents(self, wid):
        """The window manager's frame around wid: (left, right, top, bottom), once it is set."""
        out = self.run("xprop", "-id", str(wid), "_NET_FRAME_EXTENTS")
        m = re.search(r"= (\d+), (\d+), (\d+), (\d+)", out)
        return tuple(int(v) for v in m.groups()) if m else None

    def frame_geometry(self, wid):
        """The window's outer bounds, frame included: (left, top, width, height)."""
        x, y, w, h = self.client_geometry(wid)
        left, right, top, bottom = self.frame_extents(wid)
        return (x - left, y - top, w + left + right, h + top + bottom)

    def net_wm_state(self, wid):
        return self.run("xprop", "-id", str(wid), "_NET_WM_STATE")

    def frame_window(self, wid):
        """The window manager's frame window around wid: its ancestor that is a root's child."""
        current = wid
        while True:
            out = self.run("xwininfo", "-tree", "-id", str(current))
            root = int(re.search(r"Root window id: (0x[0-9a-f]+)", out).group(1), 16)
            parent = int(re.search(r"Parent window id: (0x[0-9a-f]+)", out).group(1), 16)
            if parent == root:
                return current
            current = parent

    def screenshot(self, wid, path):
        """A PNG of window wid, frame included, as it is on the screen."""
        self.run("import", "-window", str(self.frame_window(wid)), "-strip",
                 "-define", "png:compression-level=9", path, timeout=30)
        return path


# ---- Accessibility --------------------------------------------------------------------------

def role_of(acc):
    return acc.getRoleName()


def children(acc):
    try:
        count = acc.childCount
    except Exception:
        return []
    result = []
    for i in range(count):
        try:
            child = acc.getChildAtIndex(i)
        except Exception:
            continue
        if child is not None:
            result.append(child)
    return result


def find_all(acc, role=None, name=None, where=None, depth=12):
    """The accessibles in acc's subtree (acc included) of the role and name given, for which
    where(accessible) holds, in the order a screen reader walks them."""
    found = []

    def visit(node, level):
        try:
            matches = ((role is None or role_of(node) == role)
                       and (name is None or node.name == name)
                       and (where is None or where(node)))
        except Exception:
            return
        if matches:
            found.append(node)
        if level < depth:
            for child in children(node):
                visit(child, level + 1)

    visit(acc, 0)
    return found


def find_one(acc, role=None, name=None, where=None):
    found = find_all(acc, role, name, where)
    check(found, f"no accessible with role {role!r} and name {name!r}")
    return found[0]


def text_of(acc):
    text = acc.queryText()
    return text.getText(0, text.characterCount)


def has_state(acc, state):
    return acc.getState().contains(state)


def extents(acc):
    """acc's place on the screen: (x, y, width, height), in Qt's device-independent pixels."""
    e = acc.queryComponent().getExtents(0)
    return (e.x, e.y, e.width, e.height)


def centre(box):
    x, y, w, h = box
    return x + w // 2, y + h // 2


def dialog_texts(dialog):
    """The texts a screen reader reads in a dialog: its labels' names, in order."""
    return [label.name for label in find_all(dialog, role="label") if label.name]


# ---- Dravel ---------------------------------------------------------------------------------

class Dravel:
    """The program, run from a directory of its own with its own data file and settings."""

    def __init__(self, session, executable, work, data=None, settings=None, extra_env=None):
        self.session = session
        self.app_dir = os.path.join(work, "app")
        self.config = os.path.join(work, "config")
        os.makedirs(self.app_dir)
        os.makedirs(self.config)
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

    def start(self, expect_window=True):
        env = dict(self.session.env, XDG_CONFIG_HOME=self.config, QT_QPA_PLATFORM="xcb",
                   QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1")
        env.update(self.extra_env)
        self._app = None
        self.proc = self.session.procs.spawn(self.log_name, [self.executable], env)
        if expect_window:
            self.find_window()
        return self

    def find_window(self):
        self.window = self.session.window_by_title(self.proc.pid, "Dravel", "NORMAL", 20)
        wait_for(lambda: "IsViewable" in self.session.run("xwininfo", "-id", str(self.window)),
                 10, "the main window to be mapped")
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


TREE = ("tree", "Reference tree")
DESC = ("text", "Description:")
USE = ("text", "Use:")


# ---- What the tests share -------------------------------------------------------------------

TESTS = []


def test(function):
    TESTS.append(function)
    return function


def fixture(name):
    return os.path.join(FIXTURES, name)


BASIC_TOP = ["Dravel File v1.5 Test list", "Strings", "Multibyte", "Streams"]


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


# ---- Tests ----------------------------------------------------------------------------------

@test
def search_details_and_copy(ctx):
    """Start-up, the search with its prompt and boxes, the details and the copy, driven by keys
    and read as a screen reader reads them."""
    dravel = ctx.dravel(data=fixture("basic.dat")).start()
    session = dravel.session
    dravel.wait_caption("Dravel")
    wait_equal(dravel.tree_items, BASIC_TOP, "the root and its categories")
    check_equal(dravel.field_text("Use:"), "", "Use before a verb is selected")
    check_equal(dravel.field_text("Description:"), "", "Desc before a verb is selected")
    check(ABOVE in session.net_wm_state(dravel.window), "the window stays on top")
    dravel.focus_main()
    dravel.wait_focus(TREE, "the focus in the tree at start")

    # Typed in capitals, the text finds lower case.
    search(dravel, "LEN")
    dravel.wait_caption("Dravel - [Strings]")
    wait_equal(lambda: dravel.field_text("Use:"), "strlen(const char *s)", "strlen's call form")
    check_equal(dravel.field_text("Description:"), "Returns the length of s.",
                "strlen's description")
    check_equal(dravel.selected_items(), ["strlen"], "the selected item")

    session.key("F3")
    dravel.wait_caption("Dravel - [Multibyte]")
    wait_equal(lambda: dravel.field_text("Use:"), "mblen(const char *s, size_t n)",
               "mblen's call form")
    check_equal(dravel.field_text("Description:"),
                "Returns the length of the multibyte character at s.", "mblen's description")
    check_equal(dravel.selected_items(), ["mblen"], "the selected item")

    # Past the last match (the verb after EOF is not in the tree): the box. While it is up it
    # stays on top and the main window gives that up, so it is never covered; closed with
    # Enter, the main window is active and on top again, its details as they were.
    session.key("F3")
    box = session.window_by_title(dravel.proc.pid, "Information")
    wait_for(lambda: ABOVE in session.net_wm_state(box), 10, "the box on top")
    wait_for(lambda: ABOVE not in session.net_wm_state(dravel.window), 10,
             "the main window below the box")
    expect_not_found(dravel, "LEN")
    wait_equal(session.active_window, dravel.window, "the main window active again")
    wait_for(lambda: ABOVE in session.net_wm_state(dravel.window), 10, "the window on top again")
    check_equal(dravel.caption(), "Dravel - [Multibyte]", "the caption after the box")
    check_equal(dravel.field_text("Use:"), "mblen(const char *s, size_t n)", "Use after the box")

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


@test
def keyboard_reach_and_names(ctx):
    """Every control is reached by keys and named for a screen reader: the Tab order, the
    read-only fields, the menus by their keys, the tree by the arrow keys, its popup by the
    menu key."""
    dravel = ctx.dravel(data=fixture("basic.dat")).start()
    session = dravel.session
    frame = dravel.main_frame()
    check(dravel.tree().name, "the tree has an accessible name")
    for name in ("Description:", "Use:"):
        check(find_all(frame, role="label", name=name), f"the label {name!r}")
        field = dravel.field(name)
        check(has_state(field, session.pyatspi.STATE_FOCUSABLE), f"{name} takes the focus")
        check(has_state(field, session.pyatspi.STATE_READ_ONLY), f"{name} is read-only")

    dravel.focus_main()
    dravel.wait_focus(TREE, "the focus in the tree at start")
    for expected in (DESC, USE, TREE):
        session.key("Tab")
        dravel.wait_focus(expected, "the focus after Tab")
    for expected in (USE, DESC, TREE):
        session.key("shift+Tab")
        dravel.wait_focus(expected, "the focus after Shift+Tab")

    check_equal(open_menu(dravel, "alt+f", "File"),
                ["Reload Data File", "Collapse All", "Expand All", "Exit"], "the File menu")
    session.key("c")
    wait_equal(dravel.tree_items, BASIC_TOP[:1], "the tree after Collapse All")
    open_menu(dravel, "alt+f", "File")
    session.key("e")
    wait_equal(dravel.tree_items, ["Dravel File v1.5 Test list", "Strings", "strlen", "strcpy",
                                   "Multibyte", "mblen", "Streams", "fputs"],
               "the tree after Expand All")

    # The arrow keys walk the tree, and a verb reached shows its details.
    session.key("Home", "Down", "Down")
    wait_equal(dravel.selected_items, ["strlen"], "the item selected by the arrow keys")
    dravel.wait_caption("Dravel - [Strings]")
    wait_equal(lambda: dravel.field_text("Use:"), "strlen(const char *s)", "strlen's call form")
    session.key("Down")
    wait_equal(lambda: dravel.field_text("Use:"), "strcpy(char *d, const char *s)",
               "strcpy's call form")
    check_equal(dravel.field_text("Description:"), "Copies s into d.", "strcpy's description")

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
    check_equal(dravel.field_text("Description:"), "Copies s into d.", "Desc after typing")
    check_equal(dravel.field_text("Use:"), "strcpy(char *d, const char *s)", "Use after typing")

    # The tree's popup, opened with the menu key, copies the verb on display. Qt does not put a
    # widget's own popup menu on the accessibility bus, so its item is chosen by its key and
    # the clipboard shows that it was there.
    session.key("Menu")
    session.key("c")
    wait_equal(session.clipboard, "strcpy(char *d, const char *s)", "the clipboard")

    # The Edit menu; Find Next names the text searched for once there is one.
    check_equal(open_menu(dravel, "alt+e", "Edit"), ["Copy", "Find...", "Find Next"],
                "the Edit menu")
    session.key("Escape", "Escape")
    search(dravel, "mb")
    dravel.wait_caption("Dravel - [Multibyte]")
    check_equal(open_menu(dravel, "alt+e", "Edit"), ["Copy", "Find...", "Find Next (mb)"],
                "the Edit menu after a search")
    session.key("Escape", "Escape")
    dravel.close()


@test
def missing_file_and_reload(ctx):
    """A data file missing at start is reported, and Ctrl+R reads it once it is there; Ctrl+R
    after the file changed shows the new content, and a file gone again is reported."""
    dravel = ctx.dravel().start(expect_window=False)
    session = dravel.session
    expect_error(dravel, "File not found.")
    dravel.find_window()
    dravel.wait_caption("Dravel")
    check_equal(dravel.tree_items(), [], "the tree without a data file")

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
    check_equal([item for item in dravel.tree_items() if item[0].isupper()],
                ["Dravel File v1.6 Changed list", "Strings", "Multibyte", "Streams", "Time"],
                "the root and the categories after the reload")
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
    wait_equal(lambda: dravel.field_text("Use:"), "time(time_t *t)", "the new verb's call form")

    os.remove(dravel.data_path)
    session.key("ctrl+r")
    expect_error(dravel, "File not found.")
    wait_equal(session.active_window, dravel.window, "the main window active again")
    dravel.close()


@test
def about_box(ctx):
    """The About box, opened with Alt+A and with a click on its menu bar item: its texts as a
    screen reader reads them; Escape leaves it open, Enter closes it."""
    dravel = ctx.dravel(data=fixture("basic.dat")).start()
    session = dravel.session
    dravel.focus_main()

    def read_box():
        box = dravel.top_level("About Dravel", roles=("dialog",))
        wait_for(lambda: has_state(box, session.pyatspi.STATE_ACTIVE), 10, "the box active")
        texts = dialog_texts(box)
        for expected in ("Dravel", "Version 2.0", "Home Page:", "Total Physical Memory:",
                         "Free Physical Memory:", "Total Memory in Use:"):
            check(expected in texts, f"{expected!r} in the About box: {texts}")
        check([t for t in texts if t.startswith("Copyright") and t.endswith("Pennick")],
              f"the copyright line: {texts}")
        link = [t for t in find_all(box, role="label") if t.name == "Home Page: Pennick"]
        check(link, f"the home page link, named for a screen reader: {texts}")
        check(link[0].description.startswith("https://"), "the link describes its address")
        memory = [int(t[:-3]) for t in texts if re.fullmatch(r"\d+ MB", t)]
        check(len(memory) == 2 and memory[0] >= memory[1] and memory[0] > 0,
              f"the total and free memory in MB: {texts}")
        check([t for t in texts if re.fullmatch(r"(\d|[1-9]\d|100) %", t)],
              f"the memory load in percent: {texts}")
        button = find_one(box, role="push button", name="OK")
        check(has_state(button, session.pyatspi.STATE_FOCUSED), "the focus on OK")
        return box

    session.key("alt+a")
    box = read_box()
    session.key("Escape")
    time.sleep(0.5)  # time for the key to arrive: the box must still be open after it
    check(has_state(box, session.pyatspi.STATE_SHOWING), "the About box open after Escape")
    session.key("Return")
    dravel.no_top_level("About Dravel")
    wait_equal(session.active_window, dravel.window, "the main window active again")

    # A click where the accessibility bus places the menu bar item. (The item's accessible
    # action would open the box too, but Qt answers that call only once the modal box closed.)
    item = find_one(dravel.main_frame(), role="menu item", name="About...")
    session.click(*centre(extents(item)))
    read_box()
    session.key("Return")
    dravel.no_top_level("About Dravel")
    dravel.close()


PLACEMENT = {"MF_Width": "420", "MF_Height": "400", "MF_Top": "50", "MF_Left": "60"}


def stored_placement(dravel):
    stored = dravel.read_settings()
    return {k: stored.get(k) for k in PLACEMENT}, stored.get("MF_Maximized")


@test
def placement_kept_across_runs(ctx):
    """The stored placement puts the window's frame where it says, and closing the window with
    Alt+F4 stores the same values again, run after run."""
    first = ctx.dravel("defaults", data=fixture("basic.dat")).start()
    wait_equal(lambda: first.session.frame_geometry(first.window), (20, 20, 300, 380),
               "the frame with nothing stored")
    first.close()
    placement, maximised = stored_placement(first)
    check_equal(placement, {"MF_Width": "300", "MF_Height": "380", "MF_Top": "20",
                            "MF_Left": "20"}, "the placement stored by a first run")
    check(maximised in ("0", "false"), f"a first run stored MF_Maximized={maximised}")

    dravel = ctx.dravel("stored", data=fixture("basic.dat"), settings=PLACEMENT)
    for run in range(1, 6):
        dravel.start()
        wait_equal(lambda: dravel.session.frame_geometry(dravel.window), (60, 50, 420, 400),
                   f"the frame in run {run}")
        dravel.close()
        placement, maximised = stored_placement(dravel)
        check_equal(placement, PLACEMENT, f"the placement stored by run {run}")
        check(maximised in ("0", "false"), f"run {run} stored MF_Maximized={maximised}")


@test
def maximised_state_kept(ctx):
    """A stored maximised state brings the window up maximised, and closing it keeps it so."""
    dravel = ctx.dravel(data=fixture("basic.dat"), settings=dict(PLACEMENT, MF_Maximized="1"))
    for run in (1, 2):
        dravel.start()
        wait_for(lambda: all(s in dravel.session.net_wm_state(dravel.window) for s in
                             ("_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ")),
                 10, f"the window maximised in run {run}")
        wait_equal(dravel.tree_items, BASIC_TOP, "the data loaded")
        dravel.close()
        _, maximised = stored_placement(dravel)
        check(maximised in ("1", "true"), f"run {run} stored MF_Maximized={maximised}")


def peak_memory_kib(pid):
    """The peak resident memory of a running process (VmHWM), in KiB."""
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    raise TestFailure(f"no VmHWM for process {pid}")


def settled_peak_memory_kib(dravel):
    """The peak memory once the window is up, its data loaded and its frame settled."""
    wait_equal(dravel.tree_items, BASIC_TOP, "the data loaded")
    time.sleep(1.0)  # what the window system makes of the size has been drawn by then
    return peak_memory_kib(dravel.proc.pid)


@test
def huge_stored_size_fits_the_desktop(ctx):
    """Stored sizes of 2147483647 open a window no larger than the desktop, whose peak memory
    stays near that of a normal start; Alt+F4 closes it, and the close stores the size the
    window really had."""
    normal = ctx.dravel("normal", data=fixture("basic.dat"), settings=PLACEMENT).start()
    normal_peak = settled_peak_memory_kib(normal)
    normal.close()

    huge = ctx.dravel("huge", data=fixture("basic.dat"),
                      settings=dict(PLACEMENT, MF_Width="2147483647", MF_Height="2147483647"))
    huge.start()
    huge_peak = settled_peak_memory_kib(huge)
    screen = tuple(int(v) for v in huge.session.run("xdotool", "getdisplaygeometry").split())
    _, _, width, height = huge.session.frame_geometry(huge.window)
    check(width <= screen[0] and height <= screen[1],
          f"a {width}x{height} window on a {screen[0]}x{screen[1]} desktop")
    print(f"  peak memory: normal start {normal_peak} KiB, huge stored size {huge_peak} KiB")
    # A normal start and the desktop-sized window's own pixels (a few MB), no more.
    check(huge_peak <= normal_peak + 32 * 1024,
          f"peak memory {huge_peak} KiB against {normal_peak} KiB for a normal start")
    huge.close()
    stored = huge.read_settings()
    check_equal((stored.get("MF_Width"), stored.get("MF_Height")), (str(width), str(height)),
                "the size stored on closing")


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


# Wide enough for the caption to show whole in the window manager's title bar.
SCREENSHOT_PLACEMENT = {"MF_Width": "440", "MF_Height": "420", "MF_Top": "20", "MF_Left": "20"}


@test
def layout_and_screenshots(ctx):
    """With the bundled data and a verb on display, at scale 1 and 2: a screenshot of the main
    window (and one of the About box), and the controls of both windows inside their window,
    none over another."""
    update = os.environ.get("DRAVEL_UPDATE_SCREENSHOTS") == "1"
    problems = []
    for scale, name in ((1, "screenshot.png"), (2, "screenshot-scale2.png")):
        dravel = ctx.dravel(f"scale{scale}", data=os.path.join(REPO, "data", "dravel.dat"),
                            settings=SCREENSHOT_PLACEMENT,
                            extra_env={"QT_SCALE_FACTOR": str(scale)}).start()
        session = dravel.session
        dravel.focus_main()
        search(dravel, "printf")
        dravel.wait_caption("Dravel - [Formatted input and output]")
        wait_equal(lambda: dravel.field_text("Use:"), "printf(const char *format, ...)",
                   "printf's call form")
        path = os.path.join(REPO, "docs", name) if update else os.path.join(ctx.work, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        print(f"  screenshot: {session.screenshot(dravel.window, path)}", flush=True)
        problems += layout_problems(session, dravel.main_frame(), f"main window, scale {scale}")

        session.key("alt+a")
        box = dravel.top_level("About Dravel", roles=("dialog",))
        wait_for(lambda: has_state(box, session.pyatspi.STATE_ACTIVE), 10, "the About box active")
        about = session.window_by_title(dravel.proc.pid, "About Dravel")
        path = os.path.join(ctx.work, f"about-scale{scale}.png")
        print(f"  screenshot: {session.screenshot(about, path)}", flush=True)
        problems += layout_problems(session, box, f"About box, scale {scale}")
        session.key("Return")
        dravel.no_top_level("About Dravel")
        dravel.close()
    check(not problems, "\n".join(problems))


# ---- Running them ---------------------------------------------------------------------------

class Context:
    """What one test gets: programs started in a directory of the test's own, all of them
    stopped when the test ends."""

    def __init__(self, session, executable, work):
        self.session = session
        self.executable = executable
        self.work = work
        self.programs = []
        os.makedirs(work)

    def dravel(self, name="run", **kwargs):
        program = Dravel(self.session, self.executable, os.path.join(self.work, name), **kwargs)
        self.programs.append(program)
        return program

    def dump_logs(self):
        for program in self.programs:
            path = os.path.join(self.session.logs, f"{program.log_name}.log")
            if os.path.exists(path):
                with open(path, errors="replace") as f:
                    tail = f.read()[-3000:]
                if tail.strip():
                    print(f"--- output of {program.log_name} ---\n{tail}", flush=True)

    def cleanup(self):
        for program in self.programs:
            program.stop()


def end_on_signal(signum, frame):
    raise SystemExit(f"stopped by signal {signum}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--dravel", required=True, help="the dravel executable to test")
    parser.add_argument("--only", action="append", metavar="TEST", help="run only this test")
    parser.add_argument("--keep", action="store_true", help="keep the temporary directory")
    args = parser.parse_args()
    executable = os.path.abspath(args.dravel)
    missing = sorted({package for tool, package in TOOLS.items() if not shutil.which(tool)})
    if not os.access(executable, os.X_OK):
        print(f"cannot run: {executable} is not an executable", file=sys.stderr)
        return 2
    if missing:
        print(f"cannot run: the Debian packages {' '.join(missing)} are missing "
              "(scripts/install-deps.sh installs them)", file=sys.stderr)
        return 2
    selected = [t for t in TESTS if not args.only or t.__name__ in args.only]
    if not selected:
        print(f"no test named {args.only}", file=sys.stderr)
        return 2
    for signum in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(signum, end_on_signal)

    root = tempfile.mkdtemp(prefix="dravel-e2e-")
    session = Session(root)
    failed = []
    try:
        session.start()
        for function in selected:
            ctx = Context(session, executable, os.path.join(root, function.__name__))
            started = time.monotonic()
            try:
                function(ctx)
                print(f"PASS {function.__name__} ({time.monotonic() - started:.1f} s)", flush=True)
            except Exception:
                failed.append(function.__name__)
                print(f"FAIL {function.__name__}\n{traceback.format_exc()}", flush=True)
                ctx.dump_logs()
            finally:
                ctx.cleanup()
    finally:
        session.stop()
        if args.keep:
            print(f"kept {root}")
        else:
            shutil.rmtree(root, ignore_errors=True)
    print(f"{len(selected) - len(failed)} passed, {len(failed)} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
