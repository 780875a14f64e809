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
"""

import contextlib
import os
import shutil
import subprocess
import tempfile

from .checks import TestFailure, check, wait_for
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


class WineDravel:
    """dravel.exe run by wine on the session's display, in $WINEPREFIX."""

    def __init__(self, session, exe, log_name="dravel-exe"):
        self.session = session
        self.exe = os.path.realpath(exe)
        check(os.path.isfile(self.exe), f"no program at {self.exe}")
        prefix = os.environ.get("WINEPREFIX")
        check(prefix and os.path.isdir(prefix),
              "set WINEPREFIX to a wine prefix made for the test")
        self.env = dict(session.env, WINEPREFIX=prefix,
                        WINEDEBUG=os.environ.get("WINEDEBUG", "-all"))
        self.log_name = log_name
        self.proc = None

    @property
    def log_path(self):
        return os.path.join(self.session.logs, f"{self.log_name}.log")

    # -- its life --

    def start(self):
        # A program shares the prefix's desktop process (explorer.exe) and with it that
        # process's display: one that another display's program left, or wineboot and the
        # programs run without a display, would give this one no window at all. It ends a few
        # seconds after the last program on it.
        wait_for(lambda: not self.other_desktops(), 60,
                 "the wine prefix's desktop process of another display to end")
        self.proc = self.session.procs.spawn(self.log_name, ["wine", self.exe], self.env,
                                             cwd=os.path.dirname(self.exe))
        return self

    def other_desktops(self):
        """The process ids of this prefix's desktop processes on another display, or none."""
        prefix = os.path.realpath(self.env["WINEPREFIX"])
        found = []
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open(f"/proc/{entry}/cmdline", "rb") as f:
                    program = f.read().split(b"\0", 1)[0]
                if not program.lower().endswith(b"explorer.exe"):
                    continue
                with open(f"/proc/{entry}/environ", "rb") as f:
                    environ = dict(item.split(b"=", 1) for item in f.read().split(b"\0")
                                   if b"=" in item)
            except OSError:
                continue  # gone, or not ours to read
            theirs = environ.get(b"WINEPREFIX", b"").decode(errors="replace")
            if (theirs and os.path.realpath(theirs) == prefix
                    and environ.get(b"DISPLAY", b"").decode() != self.env["DISPLAY"]):
                found.append(int(entry))
        return found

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

    # -- the registry of its prefix --

    def wine(self, *argv, check_status=True):
        """A wine program (reg, ...) run in the prefix; its output, without CRs."""
        result = subprocess.run(["wine", *argv], env=self.env, stdin=subprocess.DEVNULL,
                                capture_output=True, timeout=60)
        if check_status and result.returncode != 0:
            raise TestFailure(f"wine {' '.join(argv)} failed ({result.returncode}): "
                              f"{result.stderr.decode(errors='replace').strip()}")
        return result.stdout.decode(errors="replace").replace("\r", "")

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
