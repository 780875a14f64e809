#!/usr/bin/env python3
"""Both Windows downloads tried as a user would, on wine's desktop with a task bar: the zip
unpacked and its dravel.exe started; the MSI installed (msiexec /i /qn) and Dravel started from
its Start-menu shortcut. Each shows its tree, keeps one task-bar entry "Dravel", and stores its
placement when closed; the installed one, started from the shortcut again, passes the smoke
test's checks (tests/e2e/wine_smoke.py's) on the desktop too. Then each is removed (the folder
deleted, the MSI uninstalled with msiexec /x /qn) and nothing of it is left but the settings
key. Before that, a newer MSI of the same upgrade code replaces the installed one.

Usage: wine_downloads.py [--display-from N] [--keep] [--shots DIR] <window_probe.exe> <zip> <msi>

Runs in $WINEPREFIX, which the caller makes (a prefix of its own, never the user's); the X display
is the first free one from N on (default $DRAVEL_WINE_DISPLAY_FROM, else 70). A screenshot of the
Start menu with the shortcut goes into DIR (default $DRAVEL_WINDOWS_SHOTS, else none).
"""

import getpass
import os
import re
import shutil
import subprocess
import sys
import time
import zipfile

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from harness import TestFailure, check, check_equal  # noqa: E402
from harness.wine import (DesktopDravel, DesktopKeysDravel, desktop_check_main,  # noqa: E402
                          search_shows_a_verb, shot, windows_path)
import wine_smoke  # noqa: E402

PLACEMENT = ["MF_Height", "MF_Left", "MF_Maximized", "MF_Top", "MF_Width"]
UNINSTALL = r"Software\Microsoft\Windows\CurrentVersion\Uninstall"
# The product code of the newer installer made from the one under test.
NEWER_PRODUCT = "{6D1F3A52-0B7E-4C59-9F43-2E8A1C5B7D90}"


def stored_values(desktop):
    return sorted(desktop.settings())


def products_named_dravel(desktop):
    """How many entries of Installed apps are named Dravel, under the user's or the machine's
    branch (wine keeps a per-user product's under the machine's)."""
    listing = "".join(desktop.wine("reg", "query", f"{root}\\{UNINSTALL}", "/s",
                                   check_status=False) for root in ("HKCU", "HKLM"))
    return len(re.findall(r"^\s*DisplayName\s+REG_SZ\s+Dravel$", listing, re.M))


def msiexec(desktop, *arguments):
    code = desktop.run(180, r"C:\windows\system32\msiexec.exe", *arguments)
    check_equal(code, 0, f"msiexec {' '.join(arguments)}")


def try_zip(desktop, zip_path, home):
    desktop.delete_settings()
    portable = os.path.join(home, "Downloads")
    os.makedirs(portable, exist_ok=True)
    zipfile.ZipFile(zip_path).extractall(portable)
    top = os.path.join(portable, os.path.basename(zip_path)[:-len(".zip")])
    dravel = DesktopDravel.open(desktop, windows_path(os.path.join(top, "dravel.exe"),
                                                            desktop.prefix))
    check_equal([e.title for e in desktop.entries()], ["Dravel"], "zip: the task bar's entries")
    search_shows_a_verb(desktop, dravel)
    dravel.close_from_entry()
    check_equal(stored_values(desktop), PLACEMENT, "zip: the stored values")
    shutil.rmtree(top)


def newer_installer(msi, work):
    """The same installer as version <version>.1 under a product code of its own."""
    newer = os.path.join(work, "newer.msi")
    shutil.copy(msi, newer)

    def table(name):
        return subprocess.run(["msiinfo", "export", msi, name], check=True, capture_output=True,
                              text=True, timeout=60).stdout.replace("\r", "").splitlines()

    rows = table("Property")
    version = next(r.split("\t")[1] for r in rows if r.startswith("ProductVersion\t"))
    rows = [f"ProductVersion\t{version}.1" if r.startswith("ProductVersion\t")
            else f"ProductCode\t{NEWER_PRODUCT}" if r.startswith("ProductCode\t") else r
            for r in rows]
    with open(os.path.join(work, "Property.idt"), "w") as f:
        f.write("\n".join(rows) + "\n")
    upgrade = table("Upgrade")
    for i in range(3, len(upgrade)):
        fields = upgrade[i].split("\t")
        fields[1:3] = [f"{version}.1" if v else "" for v in fields[1:3]]
        upgrade[i] = "\t".join(fields)
    with open(os.path.join(work, "Upgrade.idt"), "w") as f:
        f.write("\n".join(upgrade) + "\n")
    subprocess.run(["msibuild", newer, "-i", "Property.idt", "-i", "Upgrade.idt"], cwd=work,
                   check=True, capture_output=True, timeout=60)
    return newer


def shot_path(directory, name):
    if not directory:
        return None
    os.makedirs(directory, exist_ok=True)
    return os.path.join(directory, name)


def start_menu_shot(desktop, directory):
    """The Start menu opened from the task bar, with Programs > Dravel."""
    if not directory:
        return
    x, y, _, _ = desktop.session.client_geometry(desktop.window_id())
    session = desktop.session
    session.activate(desktop.window_id())
    session.run("xdotool", "mousemove", "--sync", str(x + 20), str(y + 690), "click", "1")
    time.sleep(1)
    session.run("xdotool", "mousemove", "--sync", str(x + 60), str(y + 630))
    time.sleep(1)
    shot(desktop, directory, "wine-start-menu.png")
    session.key("Escape", "Escape")  # the submenu, then the menu
    session.run("xdotool", "mousemove", "0", "0")


def try_msi(desktop, msi, home, work, shots):
    programs = os.path.join(home, "AppData", "Local", "Programs", "Dravel")
    shortcut = os.path.join(home, "AppData", "Roaming", "Microsoft", "Windows", "Start Menu",
                            "Programs", "Dravel.lnk")
    msiexec(desktop, "/i", windows_path(msi), "/qn")
    check(all(os.path.isfile(os.path.join(programs, n)) for n in ("dravel.exe", "dravel.dat")),
          f"the MSI put no dravel.exe and dravel.dat into {programs}")
    check(os.path.isfile(os.path.join(programs, "licenses", "qt", "LGPL-3.0-only.txt")),
          "the MSI left out the licences")
    check(os.path.isfile(shortcut), "the MSI made no Start-menu shortcut")
    check_equal(products_named_dravel(desktop), 1, "the uninstall entries named Dravel")
    check(not desktop.has_key(r"HKLM\Software\Wow6432Node\Pennick"),
          "the MSI wrote into Wow6432Node")

    # Started from the Start menu's shortcut, as a user starts it.
    start_menu_shot(desktop, shots)
    dravel = DesktopDravel.open(desktop, windows_path(shortcut, desktop.prefix))
    check_equal([e.title for e in desktop.entries()], ["Dravel"], "msi: the task bar's entries")
    search_shows_a_verb(desktop, dravel)
    dravel.close_from_entry()
    # The smoke test's checks, on the installed program started from the shortcut again: a
    # first run (its tree, the prompt, the About box and its link's tooltip, Alt+F4 storing
    # texts), then a start with a number stored where a text belongs.
    smoke = DesktopKeysDravel(desktop, windows_path(shortcut, desktop.prefix))
    desktop.delete_settings()
    wine_smoke.first_start(desktop.session, smoke, shot_path(shots, "wine-msi-smoke.png"))
    wine_smoke.wrong_type_start(desktop.session, smoke)

    # A newer installer of the same upgrade code replaces this one.
    newer = newer_installer(msi, work)
    msiexec(desktop, "/i", windows_path(newer), "/qn")
    check_equal(products_named_dravel(desktop), 1, "the products named Dravel after the upgrade")
    check(os.path.isfile(os.path.join(programs, "dravel.exe")) and os.path.isfile(shortcut),
          "the upgrade lost the program")
    msiexec(desktop, "/x", windows_path(newer), "/qn")
    if os.path.exists(programs):
        left = [os.path.join(d, n) for d, _, names in os.walk(programs) for n in names]
        raise TestFailure(f"uninstalling left {programs}: {left[:3]}")
    check(not os.path.exists(shortcut), "uninstalling left the shortcut")
    check_equal(products_named_dravel(desktop), 0, "the uninstall entries after uninstalling")
    check_equal(stored_values(desktop), PLACEMENT, "the settings key after uninstalling")


def check_downloads(desktop, args, work):
    home = os.path.join(desktop.prefix, "drive_c", "users", getpass.getuser())
    check(os.path.isdir(home), f"the prefix has no user folder {home}")
    try_zip(desktop, os.path.realpath(args.zip), home)
    try_msi(desktop, os.path.realpath(args.msi), home, work, args.shots)


def add_arguments(parser):
    parser.add_argument("probe", help="window_probe.exe of the Windows build")
    parser.add_argument("zip", help="the portable download")
    parser.add_argument("msi", help="the installer")


if __name__ == "__main__":
    sys.exit(desktop_check_main("wine downloads", __doc__, add_arguments, check_downloads,
                                lambda args: args.probe))
