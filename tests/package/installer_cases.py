"""The Windows installer under Wine, run as a person and as a deployment tool would.

    installer_cases.py make --cpack CPACK --config CPACK_CONFIG --version V --bits B --out DIR
        makes the installer of that Windows build tree (B: win32 or win64) and one that says
        it is an earlier version, into DIR
    installer_cases.py --installers DIR --version V --bits B --probe PROBE --template DIR
        [--artifacts DIR] CASE
        runs one case in a Wine prefix and on a display of its own

Wine offers no per-user application-data folder, so the program keeps its scene in its
working directory, which the Start menu entry and the finish page make the install folder:
the uninstall has to leave that scene where it is.
"""

import argparse
import glob
import os
import struct
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from checks import Failure, check, wait_for  # noqa: E402
from wine_desktop import WineDesktop  # noqa: E402

EARLIER_VERSION = "1.0.0"
UNINSTALL_KEY = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Klotterin"
RUN_KEY = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run"
START_WITH_WINDOWS = 1014
PROGRAM_FILES = ("Klotterin.exe", "README.md", "LICENSE", "Uninstall.exe")
# The PE header's machine of the program each installer holds.
MACHINES = {"win32": 0x14C, "win64": 0x8664}


def installer_name(version, bits):
    return f"Klotterin-{version}-{bits}-setup.exe"


def make_installers(cpack, config, version, bits, out):
    earlier = ["-D", f"CPACK_PACKAGE_VERSION={EARLIER_VERSION}"]
    for made, extra in ((version, []), (EARLIER_VERSION, earlier)):
        result = subprocess.run([cpack, "--config", config, "-G", "NSIS", "-B", out, *extra],
                                capture_output=True, text=True, timeout=240)
        check(result.returncode == 0, f"cpack failed:\n{result.stdout}{result.stderr}")
        check(os.path.isfile(os.path.join(out, installer_name(made, bits))),
              f"cpack made no {installer_name(made, bits)}: {os.listdir(out)}")


class InstallerDesktop(WineDesktop):
    """A Wine desktop with the installers, and the user's folders and registry as Windows
    programs see them."""

    def __init__(self, installers, bits, *args):
        super().__init__(None, *args)
        self.installers = installers
        self.bits = bits
        # The screen at each page a person saw, kept when the case fails.
        self.pages = []

    def __enter__(self):
        super().__enter__()
        # Wine would otherwise add the Start menu entry to this machine's own menus.
        self.env["WINEDLLOVERRIDES"] += ";winemenubuilder.exe=d"
        self.user = glob.glob(os.path.join(self.prefix, "drive_c", "users", "*", "AppData"))
        self.user = [folder for folder in self.user if "/Public/" not in folder][0]
        self.install_dir = os.path.join(self.user, "Local", "Programs", "Klotterin")
        self.shortcut = os.path.join(self.user, "Roaming", "Microsoft", "Windows", "Start Menu",
                                     "Programs", "Klotterin.lnk")
        local = self.run_wine("cmd", "/c", "echo %LOCALAPPDATA%").stdout.strip()
        self.windows_install_dir = local + "\\Programs\\Klotterin"
        return self

    def installer(self, version):
        return os.path.join(self.installers, installer_name(version, self.bits))

    def values(self, key):
        """The key's values as {name: text}; None when the key is not there."""
        result = self.run_wine("reg", "query", key)
        if result.returncode != 0:
            return None
        values = {}
        for line in result.stdout.splitlines():
            fields = line.strip().split("    ")
            if len(fields) == 3:
                values[fields[0]] = fields[2]
        return values

    def run_value(self):
        return (self.values(RUN_KEY) or {}).get("Klotterin")

    def installed(self, name):
        return os.path.join(self.install_dir, name)

    def scene(self):
        """The scene file in the install folder, None when there is none."""
        try:
            with open(self.installed("gamestate.klot"), "rb") as scene:
                return scene.read()
        except FileNotFoundError:
            return None

    def start_installed(self):
        """Klotterin.exe as its Start menu entry starts it: in the install folder."""
        self.exe = self.installed("Klotterin.exe")
        self.work = self.install_dir
        program = self.start_and_wait_for_window()
        self.wait_for_passes(2)
        return program

    def controls(self, title):
        result = self.probe_run("controls", title)
        return result.stdout.splitlines() if result.returncode == 0 else []

    def wait_for_page(self, title, button, label):
        """Waits until the window titled TITLE shows the button and returns the screen, which
        shows the window: most of a dialog's pixels differ from the desktop's."""
        # Not before the window is shown: a window still being made answers its controls'
        # questions only at the end of each one's time-out.
        self.wait_for_window(title, 60)
        wait_for(lambda: button in self.controls(title), 60, f"{button!r} in {title!r}")
        picture = self.screenshot()
        self.pages.append((label, picture))
        shown = picture.differing(self.background(picture), 0, 0, picture.width, picture.height)
        check(shown > 100_000, f"the {label} page is not on the screen ({shown} pixels)")
        return picture

    def keep_evidence(self):
        for label, picture in self.pages:
            self.keep_picture(picture, f"-{label}")
        super().keep_evidence()


def machine(path):
    with open(path, "rb") as program:
        header = program.read(4096)
    offset = struct.unpack_from("<I", header, 0x3C)[0]
    return struct.unpack_from("<H", header, offset + 4)[0]


def check_installed(desktop, version):
    missing = [name for name in PROGRAM_FILES if not os.path.isfile(desktop.installed(name))]
    check(not missing, f"not installed: {missing}")
    found = machine(desktop.installed("Klotterin.exe"))
    check(found == MACHINES[desktop.bits], f"the {desktop.bits} installer put in a program "
          f"for machine {found:#x}")
    check(os.path.isfile(desktop.shortcut), "no Start menu entry")
    program = desktop.windows_install_dir + "\\Klotterin.exe"
    uninstaller = desktop.windows_install_dir + "\\Uninstall.exe"
    expected = {
        "DisplayName": "Klotterin",
        "DisplayVersion": version,
        "DisplayIcon": program + ",0",
        "Publisher": "the Klotterin developers",
        "InstallLocation": desktop.windows_install_dir,
        "UninstallString": f'"{uninstaller}"',
        "QuietUninstallString": f'"{uninstaller}" /S',
    }
    values = desktop.values(UNINSTALL_KEY)
    check(values is not None, "no Uninstall key")
    wrong = {name: values.get(name) for name, value in expected.items()
             if values.get(name) != value}
    check(not wrong, f"the Uninstall key differs from {expected}: {wrong}")


def version_resource(desktop, path):
    result = desktop.probe_run("version", desktop.windows_path(path))
    check(result.returncode == 0, f"no version resource in {path}")
    return dict(line.split("=", 1) for line in result.stdout.splitlines() if "=" in line)


def check_uninstalled(desktop):
    wait_for(lambda: not any(os.path.exists(desktop.installed(name)) for name in PROGRAM_FILES),
             60, "the uninstall to remove the program")
    wait_for(lambda: desktop.values(UNINSTALL_KEY) is None, 60, "the Uninstall key to go")
    check(not os.path.exists(desktop.shortcut), "the Start menu entry is still there")


def silent_upgrade_and_uninstall(desktop):
    """/S as a deployment tool runs it: an earlier version, the program started from it and
    made to start with Windows, the upgrade while it runs, then the uninstall."""
    result = desktop.run_wine(desktop.installer(EARLIER_VERSION), "/S")
    check(result.returncode == 0, f"the earlier installer failed ({result.returncode})")
    check_installed(desktop, EARLIER_VERSION)

    program = desktop.start_installed()
    # What the program keeps aside of a damaged scene stays as long as the scene does.
    kept_aside = desktop.installed("gamestate.klot.damaged")
    with open(kept_aside, "wb") as damaged:
        damaged.write(b"gravity: on\nnot a scene\n")
    desktop.probe_run("command", str(START_WITH_WINDOWS))
    own_run_value = f'"{desktop.windows_install_dir}\\Klotterin.exe"'
    wait_for(lambda: desktop.run_value() == own_run_value, 30, "the Run value")

    result = desktop.run_wine(desktop.installer(desktop.version), "/S", timeout=180)
    check(result.returncode == 0, f"the upgrade failed ({result.returncode})")
    check(not program.running(), "the upgrade left the earlier program running")
    check(program.process.returncode == 0,
          f"the program closed by the upgrade exited with {program.process.returncode}")
    check(desktop.scene(), "the program closed by the upgrade saved no scene")
    check_installed(desktop, desktop.version)
    for path in (desktop.installed("Klotterin.exe"), desktop.installer(desktop.version)):
        found = version_resource(desktop, path)
        check(found.get("ProductVersion") == desktop.version,
              f"{os.path.basename(path)} says version {found.get('ProductVersion')}")
    check(desktop.run_value() == own_run_value, "the upgrade changed the Run value")

    scene = desktop.scene()
    result = desktop.run_wine(desktop.installed("Uninstall.exe"), "/S")
    check(result.returncode == 0, f"the uninstaller failed ({result.returncode})")
    check_uninstalled(desktop)
    check(desktop.run_value() is None, "the uninstall left its own Run value")
    check(desktop.scene() == scene, "the uninstall removed or changed the scene")
    check(os.path.isfile(kept_aside), "the uninstall removed a kept-aside copy")
    with open(kept_aside, "rb") as damaged:
        check(damaged.read() == b"gravity: on\nnot a scene\n", "a kept-aside copy changed")


def interactive_install_and_uninstall(desktop):
    """As a person clicks through: the licence, the folder, the finish page that starts the
    program; then the uninstall while the program runs, which asks to close it. A Run value
    that starts another copy is not the uninstall's to remove."""
    title = f"Klotterin {desktop.version} Setup "  # NSIS ends the caption with a space.
    setup = subprocess.Popen(["wine", desktop.installer(desktop.version)], cwd=desktop.work,
                             env=desktop.env)
    licence = desktop.wait_for_page(title, "I &Agree", "licence")
    desktop.key("Return")
    folder = desktop.wait_for_page(title, "&Install", "folder")
    check(desktop.windows_install_dir in desktop.controls(title),
          f"the folder page does not offer {desktop.windows_install_dir}")
    check(folder.differences(licence)[0] > 0, "the folder page looks like the licence page")
    desktop.key("Return")
    desktop.wait_for_page(title, "&Finish", "finish")
    check("&Run Klotterin" in desktop.controls(title), "the finish page offers no start")
    desktop.key("Return")
    check(setup.wait(60) == 0, f"the installer exited with {setup.returncode}")
    desktop.wait_for_window("Klotterin", 60)
    check_installed(desktop, desktop.version)
    check(desktop.run_value() is None, "the installer made the program start with Windows")

    other_copy = '"C:\\Tools\\Klotterin\\Klotterin.exe"'
    desktop.run_wine("reg", "add", RUN_KEY, "/v", "Klotterin", "/d", other_copy, "/f")
    subprocess.Popen(["wine", desktop.installed("Uninstall.exe")], cwd=desktop.work,
                     env=desktop.env)
    title = f"Klotterin {desktop.version} Uninstall "
    desktop.wait_for_page(title, "&Uninstall", "uninstall")
    desktop.key("Return")
    # The question's caption is the window's without the space.
    wait_for(lambda: "Klotterin is running" in desktop.probe_run("text", title.strip()).stdout,
             60, "the question to close the running program")
    desktop.key("Return")
    desktop.wait_until_gone("Klotterin", 60)
    desktop.wait_for_page(title, "&Close", "uninstalled")
    desktop.key("Return")
    check_uninstalled(desktop)
    check(desktop.run_value() == other_copy, "the uninstall removed another copy's Run value")
    check(desktop.scene(), "the program closed by the uninstall saved no scene")


CASES = [silent_upgrade_and_uninstall, interactive_install_and_uninstall]


def main():
    if len(sys.argv) > 1 and sys.argv[1] == "make":
        parser = argparse.ArgumentParser()
        for name in ("--cpack", "--config", "--version", "--bits", "--out"):
            parser.add_argument(name, required=True)
        args = parser.parse_args(sys.argv[2:])
        if not os.path.isfile(args.config):
            print(f"no Windows build at {os.path.dirname(args.config)}: configure and build "
                  "its preset (windows or windows-x64) first")
            return 1
        try:
            make_installers(args.cpack, args.config, args.version, args.bits, args.out)
        except Failure as failure:
            print(failure)
            return 1
        return 0
    parser = argparse.ArgumentParser()
    parser.add_argument("--list", action="store_true")
    for name in ("--installers", "--version", "--bits", "--probe", "--template"):
        parser.add_argument(name)
    parser.add_argument("--artifacts")
    parser.add_argument("case", nargs="?")
    args = parser.parse_args()
    cases = {case.__name__: case for case in CASES}
    if args.list:
        print("\n".join(cases))
        return 0
    try:
        with InstallerDesktop(os.path.abspath(args.installers), args.bits, args.version,
                              os.path.abspath(args.probe), args.template, args.artifacts,
                              f"installer-{args.bits}-{args.case}") as desktop:
            cases[args.case](desktop)
    except Failure as failure:
        print(f"FAILED: {failure}")
        return 1
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
