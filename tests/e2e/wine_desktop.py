"""Runs Klotterin.exe under Wine on a virtual X display of its own and uses it as a person
would: mouse and keys through xdotool, the screen through screenshots, the save files in the
working directory and the program's exit code.

Every WineDesktop has its own Wine prefix (a copy of a template made once per test run), its
own Xvfb display and its own working directory, and on leaving it ends only what it started:
the wineserver of its own prefix and its own Xvfb, by pid.
"""

import os
import re
import shutil
import subprocess
import tempfile

from checks import Failure, check, wait_for
from registry import WINE
from wine_tray import WineTray
from x_session import SCREEN_HEIGHT, SCREEN_WIDTH, Program, XSession, Xvfb

def wine_environment(prefix, display):
    env = dict(os.environ)
    env.update(
        WINEPREFIX=prefix,
        DISPLAY=display,
        WINEDEBUG="-all",
        WINEDLLOVERRIDES="mscoree,mshtml=",
    )
    return env


def link_or_copy(source, target):
    """A prefix's files as links to the template's, but for the registry files, the only ones
    Wine writes to once a prefix is made: a copied prefix would take close to a gigabyte on disk
    for every case."""
    if source.endswith(".reg"):
        return shutil.copy2(source, target)
    try:
        os.link(source, target)
    except OSError:
        shutil.copy2(source, target)
    return target


def make_template_prefix(target):
    """Initialises a Wine prefix whose programs all run in one 1920 x 1080 virtual desktop,
    so that `wine program.exe` returns the program's own exit code."""
    version = subprocess.run(["wine", "--version"], capture_output=True, text=True,
                             timeout=60).stdout.strip()
    marker = os.path.join(target, "klotterin-template-ready")
    if os.path.isfile(marker):
        with open(marker) as ready:
            if ready.read() == version:
                return
    shutil.rmtree(target, ignore_errors=True)
    os.makedirs(os.path.dirname(os.path.abspath(target)), exist_ok=True)
    building = target + ".building"
    shutil.rmtree(building, ignore_errors=True)
    xvfb = Xvfb()
    try:
        env = wine_environment(building, xvfb.display)
        subprocess.run(["wineboot", "--init"], env=env, check=True, timeout=300,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        subprocess.run(["wineserver", "--wait"], env=env, check=True, timeout=300)
        for key, name, value in (("HKCU\\Software\\Wine\\Explorer", "Desktop", "Default"),
                                 ("HKCU\\Software\\Wine\\Explorer\\Desktops", "Default",
                                  f"{SCREEN_WIDTH}x{SCREEN_HEIGHT}")):
            subprocess.run(["wine", "reg", "add", key, "/v", name, "/d", value, "/f"], env=env,
                           check=True, timeout=120, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
        subprocess.run(["wineserver", "--wait"], env=env, check=True, timeout=300)
    finally:
        subprocess.run(["wineserver", "--kill"], env=wine_environment(building, xvfb.display),
                       timeout=60)
        xvfb.stop()
    with open(os.path.join(building, "klotterin-template-ready"), "w") as ready:
        ready.write(version)
    os.rename(building, target)


RUN_KEY = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run"
# Where Task Manager switches a Run value off and on again.
APPROVAL_KEY = ("HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\"
                "StartupApproved\\Run")


class WineProgram(Program):
    def debug_lines(self):
        """What the program wrote to the debugger, once the desktop shows it."""
        with open(self.log.name, errors="replace") as text:
            return re.findall(r':OutputDebugStringA "(.*)"$', text.read(), re.MULTILINE)

    def crashed(self):
        """Whether Wine reported an exception that the program did not handle."""
        with open(self.log.name, errors="replace") as text:
            return "Unhandled " in text.read()


class WineTarget:
    """The probe's target window: its title counts the left presses and names the last."""

    def __init__(self, desktop):
        self.desktop = desktop

    def wait_for_press(self, count, at, timeout=10):
        """Waits until the window has had count presses, the last at the point (in the
        window) given."""
        self.desktop.wait_for_window(f"probe target {count} at {at[0]},{at[1]}", timeout)


class WineKeyboardWindow:
    """The probe's input window, given the keyboard with a click; its log tells the keys."""

    def __init__(self, desktop, x, y, width, height):
        desktop.probe_start("input", x, y, width, height)
        self.log = desktop.programs[-1].log.name
        wait_for(lambda: self.lines("clock"), 60, "the input window to start")
        desktop.click(x + width * 3 // 4, y + height * 5 // 6)
        wait_for(lambda: self.lines("press"), 10, "the input window to take a click")

    def lines(self, kind):
        with open(self.log) as text:
            return [line.split() for line in text if line.startswith(kind + " ")]

    def escapes(self):
        """How many Esc keys the window has had, with a modifier or without."""
        return len([key for key in self.lines("key") if key[1] == "27"])


class WineDesktop(WineTray, XSession):
    program = WINE

    def __init__(self, exe, version, probe, template, artifacts, name, size=None):
        self.exe = exe
        # The X screen's size, when it is not the harness's 1920 x 1080.
        self.size = size
        # The version the build gave the program.
        self.version = version
        self.probe = probe
        self.template = template
        self.artifacts = artifacts
        self.name = name
        self.evidence_name = name
        self.last_picture = None
        self.programs = []
        # The rows above Wine's taskbar, whose buttons change with the windows that come and go.
        self.steady_rows = SCREEN_HEIGHT - 80

    def __enter__(self):
        self.root = tempfile.mkdtemp(prefix=f"klotterin-e2e-{self.name}-")
        self.prefix = os.path.join(self.root, "prefix")
        self.work = os.path.join(self.root, "work")
        # A set-up that fails part way (a full disk) leaves no partial prefix behind to fill
        # it further.
        try:
            shutil.copytree(self.template, self.prefix, symlinks=True, copy_function=link_or_copy)
            os.makedirs(self.work)
            self.xvfb = Xvfb(self.size) if self.size else Xvfb()
        except BaseException:
            shutil.rmtree(self.root, ignore_errors=True)
            raise
        self.env = wine_environment(self.prefix, self.xvfb.display)
        return self

    def __exit__(self, kind, value, traceback):
        if kind is not None and self.artifacts:
            self.keep_evidence()
        subprocess.run(["wineserver", "--kill"], env=self.env, timeout=60)
        for program in self.programs:
            try:
                program.process.wait(20)
            except subprocess.TimeoutExpired:
                program.process.kill()
                program.process.wait()
        self.xvfb.stop()
        shutil.rmtree(self.root, ignore_errors=True)
        return False

    def keep_evidence(self):
        os.makedirs(self.artifacts, exist_ok=True)
        try:
            picture = self.screenshot()
        except Exception:
            picture = self.last_picture
        if picture:
            print(f"screen at the failure: {self.keep_picture(picture)}")
        for folder in (self.work, self.root):
            for entry in sorted(os.listdir(folder)):
                source = os.path.join(folder, entry)
                if os.path.isfile(source):
                    shutil.copy(source, os.path.join(self.artifacts, f"{self.name}-{entry}"))
        for program in self.programs:
            print(f"{program.process.args[1:]}: exit {program.process.poll()}")

    def use_monitors(self, monitors, work_areas):
        """Wine's programs see the RandR monitors given as (name, geometry, output), each with
        its work area (x, y, width, height), as monitors of their own: outside a Wine virtual
        desktop, with Wine reading them through Xinerama, its work areas from the root
        window's properties as a window manager sets them."""
        for name, geometry, output in monitors:
            subprocess.run(["xrandr", "--setmonitor", name, geometry, output], env=self.env,
                           check=True, capture_output=True, timeout=30)
        self.set_work_areas(work_areas)
        for command in (["reg", "delete", "HKCU\\Software\\Wine\\Explorer", "/v", "Desktop",
                         "/f"],
                        ["reg", "add", "HKCU\\Software\\Wine\\X11 Driver", "/v", "UseXRandR",
                         "/d", "N", "/f"]):
            check(self.run_wine(*command).returncode == 0, f"wine {' '.join(command)} failed")
        # Wine's desktop process read the old settings: the next program starts a new one.
        subprocess.run(["wineserver", "--kill"], env=self.env, timeout=60)
        subprocess.run(["wineserver", "--wait"], env=self.env, timeout=60)

    def set_work_areas(self, work_areas):
        values = ",".join(str(v) for area in work_areas for v in area)
        for name, value in (("_NET_CURRENT_DESKTOP", "0"), ("_GTK_WORKAREAS_D0", values)):
            subprocess.run(["xprop", "-root", "-f", name, "32c", "-set", name, value],
                           env=self.env, check=True, capture_output=True, timeout=30)

    def monitors(self):
        """The monitors as Wine's programs see them: ((left, top, right, bottom), work area)."""
        result = self.probe_run("monitors")
        check(result.returncode == 0, "the monitors could not be listed")
        found = []
        for line in result.stdout.split("\n"):
            values = [int(v) for v in line.split()]
            if len(values) == 9:
                found.append((tuple(values[0:4]), tuple(values[4:8])))
        return found

    # ---- the program -------------------------------------------------------------------

    def show_debug_output(self):
        """Programs started from now on write what they tell a debugger to their logs."""
        self.env["WINEDEBUG"] = "-all,warn+seh"

    def foreground(self):
        """The foreground window's (class, title, topmost)."""
        result = self.probe_run("foreground")
        check(result.returncode == 0, f"the foreground could not be read ({result.returncode})")
        window_class, title, topmost = result.stdout.rstrip("\r\n").split("\t")
        return window_class, title, topmost == "topmost"

    def start(self, *launcher, cwd=None):
        """Starts the program in the work folder, or in cwd, through Wine's start with those
        options where given (its exit code is the program's then)."""
        folder = cwd or self.work
        log = open(os.path.join(self.root, f"wine-{len(self.programs)}.log"), "w")
        command = ["wine", "start", "/wait", "/d", self.windows_path(folder), *launcher,
                   "/unix", self.exe] if launcher else ["wine", self.exe]
        process = subprocess.Popen(command, cwd=folder, env=self.env,
                                   stdout=log, stderr=subprocess.STDOUT)
        program = WineProgram(process, log)
        self.programs.append(program)
        return program

    def start_and_wait_for_window(self, cwd=None):
        program = self.start(cwd=cwd)
        self.wait_for_window("Klotterin", 60)
        return program

    def probe_run(self, *args, timeout=60):
        return subprocess.run(["wine", self.probe, *args], cwd=self.work, env=self.env,
                              capture_output=True, text=True, timeout=timeout)

    def probe_start(self, *args):
        log = open(os.path.join(self.root, f"probe-{len(self.programs)}.log"), "w")
        process = subprocess.Popen(["wine", self.probe, *map(str, args)], cwd=self.work,
                                   env=self.env, stdout=log, stderr=subprocess.STDOUT)
        self.programs.append(WineProgram(process, log))
        return process

    def open_target(self, x, y, width, height):
        """A window of the probe below the overlay at that screen rectangle, shown."""
        self.probe_start("target", x, y, width, height)
        self.wait_for_window("probe target 0")
        return WineTarget(self)

    def open_keyboard_window(self, x, y, width, height):
        """A window of the probe at that screen rectangle, shown and given the keyboard."""
        return WineKeyboardWindow(self, x, y, width, height)

    def open_full_screen(self):
        """A window of the probe over the whole screen that takes the foreground, shown."""
        self.probe_start("full-screen")
        self.wait_for_window("probe full-screen 0 0")

    def windows_path(self, path):
        """A path of this machine as the Wine programs see it, on drive Z:."""
        return "Z:" + os.path.abspath(path).replace("/", "\\")

    def wait_for_passes(self, passes):
        """Returns once the program has run that many passes of its main loop, however slow
        they are: time as the program counts it."""
        result = self.probe_run("passes", str(passes), timeout=120)
        check(result.returncode == 0, f"the program did not take messages ({result.returncode})")

    def wait_for_rest(self, timeout=90):
        """Returns once the program says its scene needs no pass: nothing moves, nothing is
        held. Messages posted to it before are handled first: the overlay's thread takes
        sent messages before posted ones, and two looks at its queue lie around a pass."""
        self.wait_for_passes(2)

        def at_rest():
            result = self.probe_run("at-rest")
            check(result.returncode in (0, 4), f"the program did not answer ({result.returncode})")
            return result.returncode == 0
        wait_for(at_rest, timeout, "the scene to come to rest", interval=0.2)
        return self.screenshot()

    def message_text(self, title):
        result = self.probe_run("text", title)
        check(result.returncode == 0, f"no message box titled {title!r}")
        return result.stdout.strip()

    def run_wine(self, *args, timeout=120):
        return subprocess.run(["wine", *args], cwd=self.work, env=self.env,
                              capture_output=True, text=True, timeout=timeout)

    # ---- files -------------------------------------------------------------------------

    def path(self, name):
        return os.path.join(self.work, name)

    def own_folders(self):
        """The folders the program keeps its files in."""
        return [self.work]

    def program_windows(self):
        """The mapped, unnamed windows of the program (menus, drop-down lists) as
        {id: (x, y, width, height)}."""
        program = os.path.basename(self.exe)
        tree = subprocess.run(["xwininfo", "-root", "-tree"], env=self.env,
                              capture_output=True, text=True, timeout=30).stdout
        found = {}
        for line in tree.splitlines():
            match = re.search(r'(0x[0-9a-f]+) \(has no name\): \("' + re.escape(program) +
                              r'".*\)\s+(\d+)x(\d+)\+(-?\d+)\+(-?\d+)', line, re.IGNORECASE)
            if not match or int(match.group(3)) < 20:
                continue
            state = subprocess.run(["xwininfo", "-id", match.group(1)], env=self.env,
                                   capture_output=True, text=True, timeout=30).stdout
            if "IsViewable" in state:
                width, height, x, y = (int(match.group(i)) for i in range(2, 6))
                found[match.group(1)] = (x, y, width, height)
        return found

    def reg_query_run_value(self):
        """The Run value that starts Klotterin with the desktop, or None."""
        result = self.run_wine("reg", "query", RUN_KEY, "/v", "Klotterin")
        for line in result.stdout.splitlines():
            fields = line.strip().split(None, 2)
            if len(fields) == 3 and fields[0] == "Klotterin":
                return fields[2]
        return None

    def focused_text(self, name):
        """The text of the control of the window named name that keys typed now go to, or
        None when they go elsewhere."""
        result = self.probe_run("focus", name)
        return result.stdout.rstrip("\r\n") if result.returncode == 0 else None

    def x_focus(self):
        result = subprocess.run(["xdotool", "getwindowfocus"], env=self.env,
                                capture_output=True, text=True, timeout=30)
        return result.stdout.strip()

    def wait_for_dialog(self, name, timeout=30):
        """Waits for a dialog or message box to show and take the keyboard. Without a window
        manager the X focus falls back to the window under the pointer when a popup menu
        closes, and keys then go to the Wine window there, the overlay, whatever Wine's focus
        is: the dialog is given the X focus too, as a click on it would."""
        window = self.wait_for_window(name, timeout)
        wait_for(lambda: self.focused_text(name) is not None, timeout,
                 f"{name!r} to take the keyboard")
        self.xdotool("windowfocus", window)
        wait_for(lambda: self.x_focus() == window, timeout, f"{name!r} to have the X focus")
        return window

    def type_into(self, name, text, delay=30):
        """Types text into the field of the dialog named name that has the keyboard, in place
        of what it holds, until the field holds it: a dialog that has just opened may still
        drop a key while it settles."""
        shown = []

        def typed():
            self.key("Home", "shift+End")
            self.xdotool("type", "--delay", delay, text)
            shown[:] = [self.focused_text(name)]
            return shown[0] == text
        try:
            wait_for(typed, 60, f"{text[:40]!r} typed into {name!r}", interval=0.5)
        except Failure as failure:
            held = ("the keys went to another window" if shown[0] is None else
                    f"the field holds {len(shown[0])} characters")
            raise Failure(f"{failure}: {held}")
