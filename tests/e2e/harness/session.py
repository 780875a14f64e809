"""The desktop session a run's programs live in, and the means to use it as a user and a
screen reader do.

`Session` holds what every kind of session shares: its processes, its environment, the session
bus and the accessibility bus. A kind of session says how its display and window manager
start (`start_display`, `start_window_manager`), which tools it needs (`TOOLS`) and which Qt
platform plugin the program uses in it (`QT_PLATFORM`). `XSession` adds the user's hands and
the window queries through the X protocol, for any session with an X display; `XvfbSession` is
such a session on Xvfb with openbox, `MutterX11Session`, `KWinX11Session` and `Xfwm4Session`
the same with the window managers of GNOME, KDE and Xfce; `MutterWaylandSession`,
`KWinWaylandSession` (one output, or two side by side), `SwaySession` and `WestonSession` are
Wayland desktops with XWayland. Each has its own display and session bus, so
sessions of any kinds run side by side. `make_session` picks a kind by its name in `KINDS`.
"""

import os
import re
import shutil
import subprocess

from .checks import TestFailure, check, wait_equal, wait_for
from .processes import Processes, read_line


class Session:
    """A display with a window manager, a session bus and the accessibility bus. Without
    accessibility (a session for programs that are not read through the accessibility bus, such
    as a Windows program under wine) there is neither bus, so only a window manager that needs
    no session bus (openbox) runs in it."""

    # The programs the session needs, and the Debian packages that have them.
    TOOLS = {"dbus-daemon": "dbus", "dbus-send": "dbus"}
    BUS_TOOLS = ("dbus-daemon", "dbus-send")
    QT_PLATFORM = None
    # The window manager's process, where it runs on its own beside the X server (not as a part
    # of the compositor that serves the display).
    window_manager = None

    def __init__(self, root, accessibility=True):
        self.root = root
        self.accessibility = accessibility
        self.logs = os.path.join(root, "logs")
        os.makedirs(self.logs)
        self.procs = Processes(self.logs)
        self.env = None
        self.pyatspi = None

    @classmethod
    def missing_packages(cls, accessibility=True):
        return sorted({package for tool, package in cls.TOOLS.items()
                       if (accessibility or tool not in cls.BUS_TOOLS) and not shutil.which(tool)})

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

        self.start_display(env)

        if self.accessibility:
            read_end, write_end = os.pipe()
            self.procs.spawn("dbus", ["dbus-daemon", "--session", "--nofork", "--nopidfile",
                                      f"--print-address={write_end}"], env, pass_fds=(write_end,))
            os.close(write_end)
            env["DBUS_SESSION_BUS_ADDRESS"] = read_line(read_end)
        self.env = env

        self.start_window_manager()
        if self.accessibility:
            self.start_accessibility()

    def start_accessibility(self):
        env = self.env
        # The session bus starts the accessibility bus on the first request for its address:
        # ask now, so that every program started later finds it.
        wait_for(lambda: "unix:" in self.run(
            "dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
            "org.a11y.Bus.GetAddress", check=False), 15, "the accessibility bus")

        # pyatspi finds the buses through this process's environment when first used, and
        # keeps them: a process has one session.
        os.environ.clear()
        os.environ.update(env)
        import pyatspi
        pyatspi.setTimeout(5000, 15000)
        self.pyatspi = pyatspi

    def start_display(self, env):
        """Starts the display server and puts its address (DISPLAY, WAYLAND_DISPLAY) in env."""
        raise NotImplementedError

    def start_window_manager(self):
        """Starts the window manager in self.env and waits until it manages windows."""
        raise NotImplementedError

    def stop(self):
        self.procs.end_all()

    def run(self, *argv, check=True, timeout=15):
        result = subprocess.run(argv, env=self.env, stdin=subprocess.DEVNULL,
                                capture_output=True, timeout=timeout)
        if check and result.returncode != 0:
            raise TestFailure(f"{' '.join(argv)} failed ({result.returncode}): "
                              f"{result.stderr.decode(errors='replace').strip()}")
        return result.stdout.decode(errors="replace")


class XSession(Session):
    """A session with an X display: keys, clicks, the clipboard and the windows through X."""

    TOOLS = dict(Session.TOOLS, **{
        "xdotool": "xdotool", "xclip": "xclip", "xprop": "x11-utils", "xwininfo": "x11-utils",
        "import": "imagemagick", "wmctrl": "wmctrl"})
    QT_PLATFORM = "xcb"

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

    def window_mapped(self, wid):
        return "IsViewable" in self.run("xwininfo", "-id", str(wid))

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

    def windows_titled(self, title, pid=None):
        """The managed windows titled title that are on screen (of process pid, when given)."""
        found = []
        for wid in self.managed_windows():
            try:
                if (self.window_name(wid) == title and self.window_mapped(wid)
                        and (pid is None or self.window_pid(wid) == pid)):
                    found.append(wid)
            except TestFailure:
                continue  # gone while it was looked at
        return found

    def gray_pixels(self, wid, x, y, width, height):
        """The part of window wid's client area at (x, y) of width by height, as it is on the
        screen: one byte per pixel, its grey level (0 black to 255 white), row by row."""
        geometry = f"{width}x{height}+{x}+{y}"
        result = subprocess.run(["import", "-window", str(wid), "-crop", geometry, "+repage",
                                 "-colorspace", "Gray", "-depth", "8", "gray:-"],
                                env=self.env, stdin=subprocess.DEVNULL, capture_output=True,
                                timeout=30)
        if result.returncode != 0:
            raise TestFailure(f"import of window {wid:#x} failed: "
                              f"{result.stderr.decode(errors='replace').strip()}")
        check(len(result.stdout) == width * height,
              f"import gave {len(result.stdout)} pixels for {geometry}")
        return result.stdout


class XvfbSession(XSession):
    """An X server of its own (Xvfb) with openbox as the window manager. The kinds below run
    other window managers on the same kind of server.

    The server takes the lowest free display number, or, given display_from, the first free one
    from that number on, so that a caller can keep its sessions on numbers of its own, apart from
    the low ones that the desktop's own server and the other tests' servers take."""

    TOOLS = dict(XSession.TOOLS, Xvfb="xvfb", openbox="openbox")
    # What the window manager is called in the tests' messages, and its screenshots' names.
    WM = "openbox"
    SCREEN = "1600x1200x24"
    # How many display numbers from display_from on are tried.
    DISPLAYS_TRIED = 100

    def __init__(self, root, accessibility=True, display_from=None):
        super().__init__(root, accessibility)
        self.display_from = display_from

    def start_display(self, env):
        if self.display_from is None:
            env["DISPLAY"] = ":" + self.start_xvfb(env, [])
            return
        for number in range(self.display_from, self.display_from + self.DISPLAYS_TRIED):
            if (os.path.exists(f"/tmp/.X{number}-lock")
                    or os.path.exists(f"/tmp/.X11-unix/X{number}")):
                continue
            try:
                env["DISPLAY"] = ":" + self.start_xvfb(env, [f":{number}"])
                return
            except TestFailure:
                continue  # taken in the meantime: Xvfb ends without answering
        raise TestFailure(f"no free X display from :{self.display_from} on")

    def start_xvfb(self, env, display):
        """Starts Xvfb on display (none: the lowest free one); its number once it answers."""
        read_end, write_end = os.pipe()
        proc = self.procs.spawn("xvfb", ["Xvfb", *display, "-displayfd", str(write_end),
                                         "-screen", "0", self.SCREEN, "-nolisten", "tcp",
                                         "-noreset"], env, pass_fds=(write_end,))
        os.close(write_end)
        try:
            return read_line(read_end)
        except TestFailure:
            self.procs.end(proc)
            raise

    def start_window_manager(self):
        self.window_manager = self.procs.spawn("openbox", ["openbox", "--sm-disable"], self.env)
        self.wait_for_window_manager()
        # In a fresh server the first of openbox's key bindings pressed is now and then lost
        # (Alt+F4 on the session's first window left it open in about one session in twelve,
        # under load); a key that nothing binds, pressed first, avoids that.
        self.run("xdotool", "key", "shift")

    def wait_for_window_manager(self, timeout=30):
        wait_for(lambda: "window id" in self.run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK",
                                                 check=False), timeout, "the window manager")


class MutterX11Session(XvfbSession):
    """GNOME's window manager, mutter, managing an X display (as in GNOME on Xorg)."""

    TOOLS = dict(XvfbSession.TOOLS, mutter="mutter")
    del TOOLS["openbox"]
    WM = "mutter"

    def start_window_manager(self):
        self.window_manager = self.procs.spawn(
            "mutter", ["mutter", "--x11", "--replace", "--sm-disable"], self.env)
        self.wait_for_window_manager()


class KWinX11Session(XvfbSession):
    """KDE's window manager, kwin, on an X display, with its breeze frame. kwin takes Alt+F4
    through kglobalaccel, which the session bus starts on kwin's first request."""

    TOOLS = dict(XvfbSession.TOOLS, kwin_x11="kwin-x11", kglobalaccel5="libkf5globalaccel-bin")
    del TOOLS["openbox"]
    WM = "kwin_x11"

    def start_window_manager(self):
        env = dict(self.env, QT_QPA_PLATFORM="xcb", KDE_FULL_SESSION="true",
                   XDG_CURRENT_DESKTOP="KDE")
        self.window_manager = self.procs.spawn("kwin", ["kwin_x11", "--replace"], env)
        self.wait_for_window_manager()
        # Alt+F4 works once kwin has handed its shortcuts to kglobalaccel.
        wait_for(lambda: "kwin" in self.run(
            "dbus-send", "--session", "--print-reply", "--dest=org.kde.kglobalaccel",
            "/kglobalaccel", "org.kde.KGlobalAccel.allComponents", check=False),
            30, "kwin's shortcuts in kglobalaccel")


class Xfwm4Session(XvfbSession):
    """Xfce's window manager, xfwm4, whose settings the session bus's xfconfd gives it."""

    TOOLS = dict(XvfbSession.TOOLS, xfwm4="xfwm4")
    del TOOLS["openbox"]
    WM = "xfwm4"

    def start_window_manager(self):
        self.window_manager = self.procs.spawn(
            "xfwm4", ["xfwm4", "--replace", "--sm-client-disable"], self.env)
        self.wait_for_window_manager()


class MutterWaylandSession(XvfbSession):
    """GNOME's compositor as a Wayland desktop: mutter --nested --wayland, a window on an Xvfb
    of its own, with XWayland beside it, so that WAYLAND_DISPLAY, XDG_SESSION_TYPE=wayland and
    DISPLAY (XWayland's) are all set, as on a Wayland desktop. The program picks its platform
    itself (QT_QPA_PLATFORM empty). Keys and clicks go to XWayland through its XTEST."""

    TOOLS = dict(XvfbSession.TOOLS, mutter="mutter", Xwayland="xwayland")
    del TOOLS["openbox"]
    QT_PLATFORM = ""
    WM = "mutter-wayland"

    def start_display(self, env):
        # The Xvfb only hosts mutter's own window; the session's programs never see it.
        super().start_display(env)
        self.host_display = env.pop("DISPLAY")

    def start_window_manager(self):
        log = os.path.join(self.logs, "mutter-wayland.log")
        # One monitor as large as the other sessions' screen, filling the Xvfb.
        env = dict(self.env, DISPLAY=self.host_display, MUTTER_DEBUG_DUMMY_MODE_SPECS="1600x1200")
        self.procs.spawn("mutter-wayland", ["sh", "-c", f'exec mutter --nested --wayland '
                                            f'--sm-disable >"{log}" 2>&1'], env)

        def announced(pattern):
            try:
                with open(log, errors="replace") as f:
                    m = re.search(pattern, f.read())
            except FileNotFoundError:
                return None
            return m.group(1) if m else None

        self.env["DISPLAY"] = wait_for(lambda: announced(r"Using public X11 display (:\d+)"),
                                       30, "mutter's XWayland")
        self.env["WAYLAND_DISPLAY"] = wait_for(
            lambda: announced(r"Using Wayland display name '([^']+)'"), 30, "mutter's socket")
        self.env["XDG_SESSION_TYPE"] = "wayland"
        # XWayland lets in only the clients that show the cookie mutter wrote for it.
        runtime = self.env["XDG_RUNTIME_DIR"]
        self.env["XAUTHORITY"] = os.path.join(runtime, wait_for(
            lambda: next((n for n in os.listdir(runtime) if n.startswith(".mutter-Xwaylandauth")),
                         None), 30, "mutter's XWayland cookie"))
        self.wait_for_window_manager()
        # mutter's window on the Xvfb fills it, and the pointer rests in it, so that the keys
        # typed there reach mutter.
        self.host("mousemove", "800", "600")

    def host(self, *args):
        """xdotool on the Xvfb that shows mutter's window: the user's hands on mutter's input."""
        return subprocess.run(["xdotool", *args], env=dict(self.env, DISPLAY=self.host_display),
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=15, check=True)

    def key(self, *keys):
        self.host("key", "--delay", "40", *keys)

    def type_text(self, text):
        self.host("type", "--delay", "30", "--", text)

    def click(self, x, y):
        self.host("mousemove", "--sync", str(x), str(y), "click", "1")
        self.host("mousemove", "800", "600")


class KWinWaylandSession(MutterWaylandSession):
    """KDE's compositor as a Wayland desktop: kwin_wayland in windows on an Xvfb of its own (its
    X11 back end, one window per output), with XWayland beside it, set up as a Wayland desktop
    is, like MutterWaylandSession. OUTPUTS outputs side by side, the first the primary one.
    Debian installs kwin_wayland with a file capability that a container may not grant, so a
    copy of it without the capability runs."""

    TOOLS = dict(XvfbSession.TOOLS, kwin_wayland="kwin-wayland", Xwayland="xwayland",
                 kglobalaccel5="libkf5globalaccel-bin")
    del TOOLS["openbox"]
    WM = "kwin-wayland"
    OUTPUTS = 1

    def start_display(self, env):
        XvfbSession.start_display(self, env)
        self.host_display = env.pop("DISPLAY")

    def start_window_manager(self):
        kwin = os.path.join(self.root, "kwin_wayland")
        shutil.copyfile(shutil.which("kwin_wayland"), kwin)
        os.chmod(kwin, 0o755)
        announce = os.path.join(self.root, "kwin-display")
        # The one program kwin starts: it tells the X display kwin gives its programs.
        script = os.path.join(self.root, "kwin-announce.sh")
        with open(script, "w") as f:
            f.write(f'#!/bin/sh\necho "$DISPLAY" >"{announce}.part" && '
                    f'mv "{announce}.part" "{announce}"\nexec sleep 100000\n')
        os.chmod(script, 0o755)
        log = os.path.join(self.logs, "kwin-wayland.log")
        env = dict(self.env, DISPLAY=self.host_display, QT_QPA_PLATFORM="xcb",
                   KDE_FULL_SESSION="true", XDG_CURRENT_DESKTOP="KDE")
        self.procs.spawn("kwin-wayland", [
            "sh", "-c", f'exec "$0" --x11-display "{self.host_display}" --xwayland '
            f'--socket wayland-dravel --width 1600 --height 1200 '
            f'--output-count {self.OUTPUTS} "{script}" >"{log}" 2>&1', kwin], env)

        def announced():
            try:
                with open(announce) as f:
                    return f.read().strip() or None
            except FileNotFoundError:
                return None

        self.env["DISPLAY"] = wait_for(announced, 30, "kwin's XWayland")
        self.env["WAYLAND_DISPLAY"] = "wayland-dravel"
        self.env["XDG_SESSION_TYPE"] = "wayland"
        self.wait_for_window_manager()
        self.host("mousemove", "800", "600")


class KWinWaylandTwoOutputsSession(KWinWaylandSession):
    """kwin_wayland with two outputs of 1600 by 1200 side by side."""

    WM = "kwin-wayland-2"
    OUTPUTS = 2
    SCREEN = "3200x1200x24"


class SwaySession(MutterWaylandSession):
    """sway (wlroots) as a Wayland desktop with XWayland: on its X11 back end in a window on an
    Xvfb of its own, keys and clicks through that Xvfb, like MutterWaylandSession; every X window
    floating, as a sway user sets it for programs that place their own windows, and Alt+F4
    closing a window, as on the other desktops (sway binds no key by itself). sway places a
    floating X window itself (centred on its output) and sets no _NET_FRAME_EXTENTS: it draws
    its title bar itself, outside X, so an X window's frame is its client area. sway refuses to
    run as root, so under root it runs as nobody and lets root's programs into its XWayland."""

    TOOLS = dict(XvfbSession.TOOLS, sway="sway", Xwayland="xwayland", setpriv="util-linux")
    del TOOLS["openbox"]
    WM = "sway"
    NOBODY = 65534

    def start_window_manager(self):
        home = os.path.join(self.root, "sway")
        runtime = os.path.join(home, "runtime")
        os.makedirs(runtime, mode=0o700)
        announce = os.path.join(home, "display")
        # The one program sway starts: it lets root in (when sway runs as nobody) and tells the
        # displays sway gives its programs.
        script = os.path.join(home, "announce.py")
        with open(script, "w") as f:
            f.write("import os\n"
                    "from Xlib import X, display\n"
                    "d = display.Display()\n"
                    "d.change_hosts(X.HostInsert, 5, b'localuser\\0root')\n"
                    "d.sync()\n"
                    f"with open({announce + '.part'!r}, 'w') as f:\n"
                    "    f.write(os.environ['DISPLAY'] + ' ' + os.environ['WAYLAND_DISPLAY'])\n"
                    f"os.rename({announce + '.part'!r}, {announce!r})\n")
        config = os.path.join(home, "config")
        with open(config, "w") as f:
            f.write("output * resolution 1600x1200\nxwayland enable\n"
                    "for_window [shell=\"xwayland\"] floating enable\n"
                    "bindsym Mod1+F4 kill\n"
                    f"exec /usr/bin/python3 {script}\n")
        argv = ["sway", "-c", config]
        if os.getuid() == 0:
            os.chmod(self.root, 0o711)
            for path in (home, runtime, script, config):
                os.chown(path, self.NOBODY, self.NOBODY)
            argv = ["setpriv", f"--reuid={self.NOBODY}", f"--regid={self.NOBODY}",
                    "--clear-groups", "--"] + argv
        log = os.path.join(self.logs, "sway.log")
        env = dict(self.env, DISPLAY=self.host_display, WLR_BACKENDS="x11",
                   WLR_RENDERER="pixman", XDG_RUNTIME_DIR=runtime, HOME=home)
        self.procs.spawn("sway", ["sh", "-c", 'exec "$@" >"$0" 2>&1', log, *argv], env)

        def announced():
            try:
                with open(announce) as f:
                    return f.read().split()
            except FileNotFoundError:
                return None

        display, wayland = wait_for(announced, 30, "sway's XWayland")
        self.env["DISPLAY"] = display
        self.env["WAYLAND_DISPLAY"] = os.path.join(runtime, wayland)
        self.env["XDG_SESSION_TYPE"] = "wayland"
        self.wait_for_window_manager()
        self.host("mousemove", "800", "600")

    def frame_extents(self, wid):
        return super().frame_extents(wid) or (0, 0, 0, 0)


class WestonSession(XSession):
    """A Wayland desktop: Debian's weston with its headless back end and XWayland beside it, so
    that WAYLAND_DISPLAY, XDG_SESSION_TYPE=wayland and DISPLAY are all set, as on a Wayland
    desktop. The program picks its platform itself (QT_QPA_PLATFORM empty).

    weston's own X window manager is minimal: no _NET_CLIENT_LIST, _NET_FRAME_EXTENTS or
    _NET_WM_STATE_ABOVE, and it places X windows itself. The headless back end has no seat: no
    keyboard or pointer reaches the programs, so tests drive them through the accessibility bus.
    (Qt 6.4's Wayland plugin crashes painting a focused line edit's caret without a seat, so a
    native Wayland program here must not show the Find prompt.)"""

    TOOLS = dict(XSession.TOOLS, weston="weston", Xwayland="xwayland")
    QT_PLATFORM = ""

    def start_display(self, env):
        log = os.path.join(self.logs, "weston-server.log")
        self.procs.spawn("weston", ["weston", "--backend=headless-backend.so", "--xwayland",
                                    "--socket=wayland-dravel", "--width=1600", "--height=1200",
                                    "--idle-time=0", f"--log={log}"], env)
        # The socket lies in this session's own XDG_RUNTIME_DIR.
        env["WAYLAND_DISPLAY"] = "wayland-dravel"
        env["XDG_SESSION_TYPE"] = "wayland"

        def display():
            try:
                with open(log, errors="replace") as f:
                    m = re.search(r"xserver listening on display (:\d+)", f.read())
            except FileNotFoundError:
                return None
            return m.group(1) if m else None

        env["DISPLAY"] = wait_for(display, 20, "weston's X server")

    def start_window_manager(self):
        # weston is its own window manager, for X windows too; XWayland starts on first use.
        wait_for(lambda: "window id" in self.run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK",
                                                 check=False), 20, "weston's X window manager")

    def x_windows(self, pid, title):
        """The mapped X windows of process pid titled title."""
        out = self.run("xdotool", "search", "--onlyvisible", "--pid", str(pid), "--name",
                       f"^{re.escape(title)}$", check=False)
        return [int(w) for w in out.split()]


# The kinds of session, by the name DRAVEL_E2E_SESSION or --session gives.
KINDS = {"xvfb": XvfbSession, "mutter": MutterX11Session, "kwin": KWinX11Session,
         "xfwm4": Xfwm4Session, "mutter-wayland": MutterWaylandSession,
         "kwin-wayland": KWinWaylandSession, "kwin-wayland-2": KWinWaylandTwoOutputsSession,
         "sway": SwaySession, "weston": WestonSession}
DEFAULT_KIND = "xvfb"


def make_session(kind, root, **options):
    """A session of kind in root; options (accessibility, display_from) as its class takes them."""
    return KINDS[kind](root, **options)
