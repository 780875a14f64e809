"""dravel.exe, the Windows build, under wine in a session of the harness.

`WineDravel` starts the program from its own folder (it reads the dravel.dat beside it) in the
wine prefix that WINEPREFIX names, which the caller makes for the test and never is the user's;
its settings are that prefix's registry key. Wine's windows are plain X windows to the session,
found by their titles; a Windows program is not on the accessibility bus, so a session for it
runs without one (`wine_session`).

A script that drives dravel.exe itself (tests/e2e/wine_smoke.py is one):

    with wine_session() as session:
        dravel = WineDravel(session, "build-windows/bin/dravel.exe")
        dravel.start()
        main = dravel.window("Dravel")
        dravel.keys_to(main, "alt+F4")
        dravel.wait_end()

`WineDesktop` is wine's desktop with a task bar instead: one X window, inside which Windows
draws every program's windows, so they are found through window_probe.exe, which runs on that
desktop for the whole check (tests/e2e/wine_desktop.py, tests/e2e/wine_downloads.py):

    desktop = WineDesktop(session, "build-windows/bin/window_probe.exe").start()
    try:
        dravel = DesktopDravel.open(desktop, r"C:\Apps\Dravel\dravel.exe")
        desktop.command(dravel.main.handle, "minimize")
        dravel.close_from_entry()
    finally:
        desktop.stop()
"""

import collections
import contextlib
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from .checks import TestFailure, check, check_equal, wait_equal, wait_for
from .processes import signal_all
from .session import XvfbSession

# Dravel's settings in the registry.
KEY = r"HKCU\Software\Pennick\Dravel"

# The first X display number a wine session tries, upward from it: DRAVEL_WINE_DISPLAY_FROM, else
# this one, well above the low numbers that the desktop's own server and the other tests'
# servers take.
DISPLAY_FROM = 70


def display_from_default():
    value = os.environ.get("DRAVEL_WINE_DISPLAY_FROM", "")
    check(value == "" or value.isdigit(),
          f"DRAVEL_WINE_DISPLAY_FROM is {value!r}, not a display number")
    return int(value) if value else DISPLAY_FROM


@contextlib.contextmanager
def wine_session(display_from=None, keep=False):
    """An X session for wine programs (Xvfb with openbox, no buses) in a temporary directory,
    on the first free display from display_from on (by default display_from_default()); ended,
    with every process started in it, when the block ends. keep keeps the directory with the
    logs."""
    missing = XvfbSession.missing_packages(accessibility=False)
    missing += [] if shutil.which("wine") else ["wine"]
    check(not missing, f"the Debian packages {' '.join(missing)} are missing "
                       "(scripts/install-deps.sh windows installs them)")
    root = tempfile.mkdtemp(prefix="dravel-wine-session-")
    if display_from is None:
        display_from = display_from_default()
    session = XvfbSession(root, accessibility=False, display_from=display_from)
    try:
        session.start()
        yield session
    finally:
        session.stop()
        if keep:
            print(f"kept {root}", flush=True)
        else:
            shutil.rmtree(root, ignore_errors=True)


def prefix_processes(prefix, program=None):
    """The processes of wine prefix prefix (running program, a name its path ends in, when
    given), as (process id, the DISPLAY it runs on), read from /proc."""
    prefix = os.path.realpath(prefix)
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            if program is not None:
                with open(f"/proc/{entry}/cmdline", "rb") as f:
                    if not f.read().split(b"\0", 1)[0].lower().endswith(program):
                        continue
            with open(f"/proc/{entry}/environ", "rb") as f:
                environ = dict(item.split(b"=", 1) for item in f.read().split(b"\0")
                               if b"=" in item)
        except OSError:
            continue  # gone, or not ours to read
        theirs = environ.get(b"WINEPREFIX", b"").decode(errors="replace")
        if theirs and os.path.realpath(theirs) == prefix:
            found.append((int(entry), environ.get(b"DISPLAY", b"").decode()))
    return found


def windows_path(path, prefix=None):
    """The Windows name of a file of the Linux side: in prefix's drive C: when it is there,
    else in drive Z:, which is the root."""
    path = os.path.abspath(path)
    if prefix:
        drive_c = os.path.join(os.path.realpath(prefix), "drive_c")
        if os.path.realpath(path).startswith(drive_c + os.sep):
            return "C:" + os.path.realpath(path)[len(drive_c):].replace("/", "\\")
    return "Z:" + path.replace("/", "\\")


class WinePrefix:
    """What a check does in the wine prefix that WINEPREFIX names (made for the test, never the
    user's): wine's console programs (reg...) and Dravel's settings in its registry."""

    def __init__(self, session):
        self.session = session
        prefix = os.environ.get("WINEPREFIX")
        check(prefix and os.path.isdir(prefix),
              "set WINEPREFIX to a wine prefix made for the test")
        self.prefix = prefix
        self.env = dict(session.env, WINEPREFIX=prefix,
                        WINEDEBUG=os.environ.get("WINEDEBUG", "-all"))

    def other_desktops(self):
        """The process ids of this prefix's desktop processes on another display, or none."""
        return [pid for pid, display in prefix_processes(self.env["WINEPREFIX"], b"explorer.exe")
                if display != self.env["DISPLAY"]]

    def wait_for_other_desktops(self):
        # A program shares the prefix's desktop process (explorer.exe) and with it that
        # process's display: one that another display's program left, or wineboot and the
        # programs run without a display, would give this one no window at all. It ends a few
        # seconds after the last program on it.
        wait_for(lambda: not self.other_desktops(), 60,
                 "the wine prefix's desktop process of another display to end")

    def end_programs(self, grace=5.0):
        """Ends every process of the prefix on this session's display (SIGTERM, then SIGKILL
        after grace s): a check that failed or timed out leaves none behind."""
        def ours():
            return [pid for pid, display in prefix_processes(self.prefix)
                    if display == self.env["DISPLAY"]]

        signal_all(ours(), signal.SIGTERM)
        deadline = time.monotonic() + grace
        while ours() and time.monotonic() < deadline:
            time.sleep(0.1)
        signal_all(ours(), signal.SIGKILL)

    def wine(self, *argv, check_status=True, timeout=60):
        """A wine program (reg, ...) run in the prefix; its output, without CRs."""
        try:
            result = subprocess.run(["wine", *argv], env=self.env, stdin=subprocess.DEVNULL,
                                    capture_output=True, timeout=timeout)
        except subprocess.TimeoutExpired:
            raise TestFailure(f"wine {' '.join(argv)} did not end within {timeout:g} s") from None
        if check_status and result.returncode != 0:
            said = (result.stderr + result.stdout).decode(errors="replace").strip()
            raise TestFailure(f"wine {' '.join(argv)} failed ({result.returncode}): {said}")
        return result.stdout.decode(errors="replace").replace("\r", "")

    def has_key(self, key):
        """Whether the prefix's registry has key."""
        try:
            return subprocess.run(["wine", "reg", "query", key], env=self.env,
                                  stdin=subprocess.DEVNULL, capture_output=True,
                                  timeout=60).returncode == 0
        except subprocess.TimeoutExpired:
            raise TestFailure(f"wine reg query {key} did not end within 60 s") from None

    def delete_settings(self):
        self.wine("reg", "delete", KEY, "/f", check_status=False)

    def set_setting(self, name, kind, data):
        """Stores value name of registry type kind (REG_SZ, REG_DWORD...) in Dravel's key."""
        self.wine("reg", "add", KEY, "/v", name, "/t", kind, "/d", str(data), "/f")

    def settings(self):
        """The values of Dravel's key: {name: (type, data)}; empty when there is no key."""
        values = {}
        for line in self.wine("reg", "query", KEY, check_status=False).splitlines():
            parts = line.split(None, 2)
            if len(parts) >= 2 and line.startswith(" ") and parts[1].startswith("REG_"):
                values[parts[0]] = (parts[1], parts[2] if len(parts) > 2 else "")
        return values


class WineDravel(WinePrefix):
    """dravel.exe run by wine on the session's display, in $WINEPREFIX."""

    def __init__(self, session, exe, log_name="dravel-exe"):
        super().__init__(session)
        self.exe = os.path.realpath(exe)
        check(os.path.isfile(self.exe), f"no program at {self.exe}")
        self.log_name = log_name
        self.proc = None

    @property
    def log_path(self):
        return os.path.join(self.session.logs, f"{self.log_name}.log")

    # -- its life --

    def start(self):
        self.wait_for_other_desktops()
        self.proc = self.session.procs.spawn(self.log_name, ["wine", self.exe], self.env,
                                             cwd=os.path.dirname(self.exe))
        return self

    def running(self):
        return self.proc is not None and self.proc.poll() is None

    def wait_end(self, timeout=30.0, what="the program to end"):
        """Waits until the program has ended; its exit status."""
        wait_for(lambda: not self.running(), timeout, what)
        return self.proc.returncode

    def stop(self):
        if self.proc is not None:
            self.session.procs.end(self.proc)

    # -- its windows --

    def windows(self, title):
        """Its windows on screen titled title (wine's windows carry no process id of the
        program's that X would know, so any window of the session so titled). Dravel's
        application window, which holds its task-bar entry and has no size, wine maps as one
        pixel: it is left out."""
        def sized(wid):
            try:
                _, _, width, height = self.session.client_geometry(wid)
            except TestFailure:
                return False  # gone while it was looked at
            return width * height > 1
        return [wid for wid in self.session.windows_titled(title) if sized(wid)]

    def window(self, title, timeout=20.0):
        """The first window on screen titled title, once there is one."""
        return wait_for(lambda: next(iter(self.windows(title)), None), timeout,
                        f"a window titled {title!r}")

    def no_window(self, title, timeout=20.0):
        wait_for(lambda: not self.windows(title), timeout, f"no window titled {title!r}")

    def keys_to(self, wid, *keys):
        """Keys typed into window wid: the window is activated first, as a click on it does."""
        self.session.activate(wid)
        self.session.key(*keys)

    def activate(self, wid):
        self.session.activate(wid)

    def client_area(self, wid):
        """Window wid's client area on the screen: (x, y, width, height)."""
        return self.session.client_geometry(wid)

    def screenshot(self, wid, path):
        return self.session.screenshot(wid, path)


# A visible top-level window as Windows has it (window_probe.exe's "windows"): its handle (hex
# text), whether the task bar shows it, its owner's handle, its state (normal, minimised,
# maximised), its outer bounds (GetWindowRect: left, top, width, height) and its title.
Window = collections.namedtuple("Window", "handle entry owner state bounds title")


class WineDesktop(WinePrefix):
    """wine's desktop with a task bar (explorer /desktop=shell,1024x700), a window of the
    session's display, and window_probe.exe on it for the whole check: through the probe the
    check asks Windows which windows there are and where, gives them the task bar's and the
    title bar's commands, and starts programs on the desktop as its user does (a program, a
    shortcut, msiexec). Every request has a time limit; stop() ends the probe and every process
    of the prefix left on the display.

    The desktop's own process (explorer) starts the probe and lives as long as the probe: no
    other program ever starts a desktop process, so nothing races to own the desktop and every
    program started on it finds it there."""

    NAME = "shell"
    WIDTH, HEIGHT = 1024, 700
    TITLE = f"{NAME} - Wine desktop"

    def __init__(self, session, probe_exe, log_name="wine-desktop"):
        super().__init__(session)
        self.probe_exe = os.path.realpath(probe_exe)
        check(os.path.isfile(self.probe_exe), f"no probe at {self.probe_exe}")
        self.log_name = log_name
        self.proc = None
        self.pending = b""

    # -- its life --

    def start(self, timeout=90.0):
        self.wait_for_other_desktops()
        self.proc = self.session.procs.spawn(
            self.log_name, ["wine", "explorer", f"/desktop={self.NAME},{self.WIDTH}x{self.HEIGHT}",
                            windows_path(self.probe_exe)], self.env, pipes=True)
        self.answer("the window probe to start on wine's desktop", timeout)
        return self

    def stop(self):
        if self.proc is not None:
            try:
                self.proc.stdin.close()  # the probe ends at the end of its input
                self.proc.wait(timeout=10)
            except (OSError, subprocess.TimeoutExpired):
                pass
            self.session.procs.end(self.proc)
            self.proc.stdout.close()
            self.proc = None
        self.end_programs()

    def window_id(self, timeout=30.0):
        """The desktop's X window."""
        return wait_for(lambda: next(iter(self.session.windows_titled(self.TITLE)), None),
                        timeout, f"wine's desktop window {self.TITLE!r}")

    def screenshot(self, path):
        self.session.run("import", "-window", "root", "-strip", path, timeout=30)
        return path

    # -- the probe --

    def ask(self, *fields, timeout=20.0):
        """The probe's answer lines to one request; a request it could not do fails."""
        check(self.proc is not None, "wine's desktop is not started")
        request = "\t".join(str(f) for f in fields)
        try:
            self.proc.stdin.write(request.encode() + b"\n")
            self.proc.stdin.flush()
        except OSError as e:
            raise TestFailure(f"the window probe took no request {request!r}: {e}") from None
        return self.answer(f"the window probe's answer to {request!r}", timeout)

    def answer(self, what, timeout):
        lines, refused = [], None
        deadline = time.monotonic() + timeout
        fd = self.proc.stdout.fileno()
        while True:
            while b"\n" in self.pending:
                line, self.pending = self.pending.split(b"\n", 1)
                line = line.decode(errors="replace").rstrip("\r")
                if line == ".":
                    if refused:
                        raise TestFailure(f"{what}: {refused}")
                    return lines
                if line.startswith("! "):
                    refused = line[2:]
                elif line.startswith("= "):
                    lines.append(line[2:])
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([fd], [], [], left)[0]:
                raise TestFailure(f"timed out after {timeout:g} s waiting for {what}")
            chunk = os.read(fd, 65536)
            if not chunk:
                raise TestFailure(f"the window probe ended while waiting for {what}")
            self.pending += chunk

    def windows(self):
        """The visible top-level windows, as Windows has them."""
        found = []
        for line in self.ask("windows"):
            handle, entry, owner, state, bounds, title = line.split("\t", 5)
            found.append(Window(handle, entry == "entry", owner, state,
                                tuple(int(v) for v in bounds.split(",")), title))
        return found

    def entries(self):
        """The task bar's entries of programs (the task bar itself has no title)."""
        return [w for w in self.windows() if w.entry and w.title]

    def window(self, handle):
        """Window handle, or None when it is not on screen."""
        return next((w for w in self.windows() if w.handle == handle), None)

    def command(self, handle, what):
        """minimize, restore or close, as the task bar's entry and the title bar's buttons."""
        self.ask("command", handle, what)

    def place(self, handle, left, top, width, height):
        self.ask("place", handle, left, top, width, height)

    # -- programs on the desktop --

    def start_program(self, program, *arguments):
        """Starts program (a Windows path) with arguments on the desktop; its id."""
        return self.ask("start", program, *arguments)[0]

    def open(self, path):
        """Opens path (a Windows path: a program, a shortcut) as the desktop's user does; the id
        of the program it started, or None when the shell does not tell."""
        started = self.ask("open", path)[0]
        return None if started == "0" else started

    def program_of(self, handle):
        """The id of the program that window handle belongs to."""
        return self.ask("process", handle)[0]

    def exit_code(self, program):
        """The exit code of a program started here, or None while it runs."""
        state = self.ask("exited", program)[0]
        return None if state == "running" else int(state.split()[1])

    def wait_exit(self, program, timeout, what):
        """Waits until program has ended; its exit code."""
        wait_for(lambda: self.exit_code(program) is not None, timeout, what, interval=0.2)
        return self.exit_code(program)

    def run(self, timeout, program, *arguments):
        """Runs program to its end on the desktop (msiexec...); its exit code."""
        started = self.start_program(program, *arguments)
        return self.wait_exit(started, timeout,
                              f"{' '.join([program, *arguments])} to end")

    # -- the user's hands --

    def keys(self, *keys):
        """Keys typed on the desktop, to its active window: the desktop's X window is activated
        first, as a click on it does."""
        self.session.activate(self.window_id())
        self.session.key(*keys)

    def type_text(self, text):
        self.session.activate(self.window_id())
        self.session.type_text(text)


class DesktopDravel:
    """Dravel on wine's desktop: its main window, the task bar's entry, its end."""

    def __init__(self, desktop, program):
        self.desktop = desktop
        self.program = program  # the probe's id of its process
        self.main = None
        self.entry = None

    @classmethod
    def open(cls, desktop, path, timeout=60.0):
        """Dravel started from path (its dravel.exe, or a shortcut to it), once its main window
        and its task-bar entry are there."""
        dravel = cls(desktop, desktop.open(path))
        dravel.wait_shown(timeout)
        return dravel

    def wait_shown(self, timeout):
        def shown():
            windows = self.desktop.windows()
            main = next((w for w in windows if not w.entry and w.title.startswith("Dravel")),
                        None)
            entries = [w for w in windows if w.entry and w.title]
            return main and entries and (main, entries)

        self.main, entries = wait_for(shown, timeout, "Dravel's main window and its task-bar entry",
                                      interval=0.2)
        self.entry = entries[0]
        if self.program is None:  # started through the shell, which did not say which it is
            self.program = self.desktop.program_of(self.main.handle)

    def main_window(self):
        return self.desktop.window(self.main.handle)

    def wait_bounds(self, bounds, what, timeout=20.0):
        wait_equal(lambda: (self.main_window() or self.main).bounds, bounds, what, timeout)

    def wait_end(self, what, timeout=30.0):
        return self.desktop.wait_exit(self.program, timeout, what)

    def close_from_entry(self):
        """Closes Dravel from its task-bar entry and waits for its end."""
        self.desktop.command(self.entry.handle, "close")
        self.wait_end("the entry's Close to end the program")


class DesktopKeysDravel:
    """Dravel on wine's desktop, started from path (its dravel.exe or a shortcut to it), as the
    checks that drive `WineDravel` by keys see it (tests/e2e/wine_smoke.py's): the same methods,
    with the probe's window handles for the X windows and the screen inside the desktop's X
    window. Keys go to the desktop's active window, which is the window they are meant for (the
    program's newest one), as a user's keys do; the registry is the desktop's prefix's."""

    # What wine draws around a window's client area on the desktop (its frame, and the caption
    # above): GetWindowRect's bounds less these are the client area.
    FRAME, CAPTION = 4, 19

    def __init__(self, desktop, path):
        self.desktop = desktop
        self.session = desktop.session
        self.path = path
        self.dravel = None

    def wine(self, *argv, **options):
        return self.desktop.wine(*argv, **options)

    def settings(self):
        return self.desktop.settings()

    def set_setting(self, name, kind, data):
        self.desktop.set_setting(name, kind, data)

    def start(self):
        self.dravel = DesktopDravel.open(self.desktop, self.path)
        return self

    def windows(self, title):
        """Its windows titled title, as Windows has them (the application window, which holds
        the task-bar entry and has no size, left out)."""
        return [w.handle for w in self.desktop.windows()
                if w.title == title and w.bounds[2] > 1 and w.bounds[3] > 1]

    def window(self, title, timeout=20.0):
        return wait_for(lambda: next(iter(self.windows(title)), None), timeout,
                        f"a window titled {title!r} on wine's desktop", interval=0.2)

    def no_window(self, title, timeout=20.0):
        wait_for(lambda: not self.windows(title), timeout,
                 f"no window titled {title!r} on wine's desktop", interval=0.2)

    def keys_to(self, handle, *keys):
        self.desktop.keys(*keys)

    def activate(self, handle):
        self.session.activate(self.desktop.window_id())

    def client_area(self, handle):
        window = self.desktop.window(handle)
        check(window is not None, f"window {handle} is not on wine's desktop")
        x, y, _, _ = self.session.client_geometry(self.desktop.window_id())
        left, top, width, height = window.bounds
        return (x + left + self.FRAME, y + top + self.FRAME + self.CAPTION,
                width - 2 * self.FRAME, height - 2 * self.FRAME - self.CAPTION)

    def screenshot(self, handle, path):
        return self.desktop.screenshot(path)

    def wait_end(self, timeout=30.0, what="the program to end"):
        return self.dravel.wait_end(what, timeout)


# -- what the checks on wine's desktop share --

# Where the first run puts the window, as GetWindowRect has it: the stored defaults.
FIRST_RUN_BOUNDS = (20, 20, 300, 380)


def search_shows_a_verb(desktop, dravel):
    """A verb found by the search is selected and its category shown in the caption, while the
    task bar's entry still reads "Dravel": the tree was read from the file beside the program."""
    desktop.keys("ctrl+f")
    wait_for(lambda: any(w.title == "Find Verb" for w in desktop.windows()), 20,
             "Ctrl+F to open the Find prompt")
    desktop.type_text("printf")
    desktop.keys("Return")
    main = wait_for(lambda: (lambda w: w and w.title != "Dravel" and w)(dravel.main_window()), 20,
                    "selecting a verb to change the caption")
    check(main.title.startswith("Dravel - [") and main.title.endswith("]"),
          f"the caption reads {main.title!r}")
    check_equal([e.title for e in desktop.entries()], ["Dravel"],
                f"the task bar's entries beside the caption {main.title!r}")


def shot(desktop, directory, name):
    """A screenshot of the whole screen into directory, when one is given."""
    if directory:
        os.makedirs(directory, exist_ok=True)
        desktop.screenshot(os.path.join(directory, name))


def desktop_check_main(name, doc, add_arguments, run_check, probe_of):
    """Runs run_check(desktop, args, work) on wine's desktop in a session of its own and reports
    it as name; probe_of(args) is the window_probe.exe to use. Whatever happens, every process
    it started is ended."""
    import argparse

    parser = argparse.ArgumentParser(description=doc.split("\n\n")[0],
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    add_arguments(parser)
    parser.add_argument("--display-from", type=int,
                        help="the first X display number to try (default: "
                             f"$DRAVEL_WINE_DISPLAY_FROM, else {DISPLAY_FROM})")
    parser.add_argument("--keep", action="store_true", help="keep the session's logs")
    parser.add_argument("--shots", default=os.environ.get("DRAVEL_WINDOWS_SHOTS") or None,
                        help="a directory for the screenshots")
    args = parser.parse_args()
    if args.shots:
        args.shots = os.path.abspath(args.shots)
    with wine_session(args.display_from, args.keep) as session:
        desktop = WineDesktop(session, probe_of(args))
        work = tempfile.mkdtemp(prefix="dravel-wine-desktop-")
        try:
            desktop.start()
            run_check(desktop, args, work)
        except TestFailure as failure:
            print(f"{name}: {failure}", file=sys.stderr)
            for log in sorted(os.listdir(session.logs)):
                with open(os.path.join(session.logs, log), errors="replace") as f:
                    tail = f.read()[-2000:]
                if tail.strip():
                    sys.stderr.write(f"--- {log}\n{tail}\n")
            return 1
        finally:
            desktop.stop()
            shutil.rmtree(work, ignore_errors=True)
    print(f"{name}: passed", flush=True)
    return 0
