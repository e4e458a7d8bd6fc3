"""Runs Klotterin.exe under Wine on a virtual X display of its own and uses it as a person
would: mouse and keys through xdotool, the screen through screenshots, the save files in the
working directory and the program's exit code.

Every Desktop has its own Wine prefix (a copy of a template made once per test run), its own
Xvfb display and its own working directory, and on leaving it ends only what it started: the
wineserver of its own prefix and its own Xvfb, by pid.
"""

import os
import random
import re
import shutil
import struct
import subprocess
import tempfile
import time

SCREEN_WIDTH = 1920
SCREEN_HEIGHT = 1080
# The Wine desktop keeps this corner free of klots and dialogs: its colour is the background.
BACKGROUND_PROBE = (SCREEN_WIDTH - 10, 10)


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def wait_for(predicate, timeout, what, interval=0.2):
    """Polls predicate until it returns something truthy, which is returned."""
    deadline = time.monotonic() + timeout
    while True:
        result = predicate()
        if result:
            return result
        if time.monotonic() > deadline:
            raise Failure(f"timed out after {timeout} s waiting for {what}")
        time.sleep(interval)


def wine_environment(prefix, display):
    env = dict(os.environ)
    env.update(
        WINEPREFIX=prefix,
        DISPLAY=display,
        WINEDEBUG="-all",
        WINEDLLOVERRIDES="mscoree,mshtml=",
    )
    return env


class Xvfb:
    """An X server on the first free display number, chosen by the server itself."""

    def __init__(self, size=(SCREEN_WIDTH, SCREEN_HEIGHT)):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            # No auto-repeat: a key held down while a starved xdotool gets round to its
            # release would be typed again.
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
             f"{size[0]}x{size[1]}x24", "-nolisten", "tcp", "-noreset", "-r"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        with os.fdopen(read_end, "rb") as pipe:
            while not number.endswith(b"\n"):
                chunk = pipe.read(1)
                if not chunk:
                    break
                number += chunk
        if not number.strip():
            self.stop()
            raise Failure("Xvfb did not start")
        self.display = ":" + number.decode().strip()

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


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


class Picture:
    """A screenshot as rows of 8-bit red, green, blue."""

    def __init__(self, width, height, rgb):
        self.width = width
        self.height = height
        self.rgb = rgb

    def pixel(self, x, y):
        offset = (y * self.width + x) * 3
        return tuple(self.rgb[offset:offset + 3])

    def count(self, colour, x0, y0, x1, y1):
        """How many pixels of the rectangle [x0, x1) x [y0, y1) have exactly this colour."""
        x0, x1 = max(x0, 0), min(x1, self.width)
        needle = bytes(colour)
        plain = needle * (x1 - x0)
        total = 0
        for y in range(max(y0, 0), min(y1, self.height)):
            row = self.rgb[(y * self.width + x0) * 3:(y * self.width + x1) * 3]
            if row == plain:
                total += x1 - x0
            else:
                total += sum(1 for i in range(0, len(row), 3) if row[i:i + 3] == needle)
        return total

    def differing(self, colour, x0, y0, x1, y1):
        """How many pixels of the rectangle differ from colour."""
        area = (min(x1, self.width) - max(x0, 0)) * (min(y1, self.height) - max(y0, 0))
        return max(area, 0) - self.count(colour, x0, y0, x1, y1)

    def differences(self, other):
        """The pixels that differ from those of other, a picture of the same size: how many,
        and the box (x0, y0, x1, y1) round them, None where none do."""
        stride = self.width * 3
        count, box = 0, None
        for y in range(self.height):
            mine, theirs = (picture.rgb[y * stride:(y + 1) * stride] for picture in (self, other))
            if mine == theirs:
                continue
            xs = [x for x in range(self.width) if mine[3 * x:3 * x + 3] != theirs[3 * x:3 * x + 3]]
            count += len(xs)
            x0, y0, x1, _ = box or (xs[0], y, xs[-1] + 1, y)
            box = (min(x0, xs[0]), y0, max(x1, xs[-1] + 1), y + 1)
        return count, box


def parse_ppm(data):
    match = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", data)
    if not match:
        raise Failure("the screenshot is not a PPM image")
    width, height = int(match.group(1)), int(match.group(2))
    return Picture(width, height, data[match.end():match.end() + width * height * 3])


class Program:
    def __init__(self, process, log):
        self.process = process
        self.log = log

    def wait(self, timeout):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise Failure(f"the program did not end within {timeout} s")

    def running(self):
        return self.process.poll() is None

    def debug_lines(self):
        """What the program wrote to the debugger, once the desktop shows it."""
        with open(self.log.name, errors="replace") as text:
            return re.findall(r':OutputDebugStringA "(.*)"$', text.read(), re.MULTILINE)

    def crashed(self):
        """Whether Wine reported an exception that the program did not handle."""
        with open(self.log.name, errors="replace") as text:
            return "Unhandled " in text.read()


class XSession:
    """What every desktop of the tests offers, whatever program runs on it: screenshots, the
    windows by name, and mouse and keys through xdotool. Needs `env` with its DISPLAY."""

    def screenshot(self):
        result = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"],
                                env=self.env, capture_output=True, timeout=60)
        check(result.returncode == 0, "the screenshot failed: " + result.stderr.decode())
        self.last_picture = parse_ppm(result.stdout)
        return self.last_picture

    def background(self, picture):
        return picture.pixel(*BACKGROUND_PROBE)

    def windows(self, name):
        result = subprocess.run(["xdotool", "search", "--name", f"^{re.escape(name)}$"],
                                env=self.env, capture_output=True, text=True, timeout=30)
        return result.stdout.split()

    def wait_for_window(self, name, timeout=30):
        return wait_for(lambda: self.windows(name), timeout, f"a window named {name!r}")[0]

    def wait_until_gone(self, name, timeout=30):
        wait_for(lambda: not self.windows(name), timeout, f"the window {name!r} to close")

    def xdotool(self, *args):
        subprocess.run(["xdotool", *map(str, args)], env=self.env, check=True, timeout=30)

    def click(self, x, y, button=1):
        self.xdotool("mousemove", x, y)
        time.sleep(0.1)
        self.xdotool("click", button)

    def key(self, *names):
        for name in names:
            self.xdotool("key", name)
            time.sleep(0.1)

    def press(self, point, button=1):
        self.xdotool("mousemove", *point)
        time.sleep(0.2)
        self.xdotool("mousedown", button)
        time.sleep(0.2)

    def move(self, start, end, steps, pause=0.04):
        """Moves the pointer from start to end in small steps, as a hand would."""
        for step in range(1, steps + 1):
            self.xdotool("mousemove", start[0] + (end[0] - start[0]) * step // steps,
                         start[1] + (end[1] - start[1]) * step // steps)
            time.sleep(pause)

    def release(self, button=1):
        self.xdotool("mouseup", button)
        time.sleep(0.3)

    def end_program(self, program):
        """Ends the program with Esc, which saves the scene."""
        self.key("Escape")
        check(program.wait(30) == 0, "Esc did not end the program with exit code 0")


class Desktop(XSession):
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
        self.last_picture = None
        self.programs = []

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

    def keep_picture(self, picture, label=""):
        """Writes the picture among the artifacts, where they are kept; returns its path."""
        if not self.artifacts:
            return None
        os.makedirs(self.artifacts, exist_ok=True)
        path = os.path.join(self.artifacts, f"{self.name}{label}.ppm")
        with open(path, "wb") as out:
            out.write(b"P6 %d %d 255\n" % (picture.width, picture.height) + picture.rgb)
        return path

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
        program = Program(process, log)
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
        process = subprocess.Popen(["wine", self.probe, *args], cwd=self.work, env=self.env,
                                   stdout=log, stderr=subprocess.STDOUT)
        self.programs.append(Program(process, log))
        return process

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

    def tray_icons(self):
        """The centres of the program's icons in the Wine taskbar's notification area, found by
        the icon's coral colour in the bottom rows: one for each run of columns that show it."""
        picture = self.screenshot()
        columns = {}
        for y in range(SCREEN_HEIGHT - 24, SCREEN_HEIGHT):
            for x in range(SCREEN_WIDTH - 200, SCREEN_WIDTH):
                if picture.pixel(x, y) == ICON_CORAL:
                    columns.setdefault(x, []).append(y)
        icons = []
        for x in sorted(columns):
            if not icons or x - icons[-1][-1] > ICON_GAP:
                icons.append([])
            icons[-1].append(x)
        return [((run[0] + run[-1]) // 2,
                 sum(sum(columns[x]) for x in run) // sum(len(columns[x]) for x in run))
                for run in icons]

    def tray_icon(self):
        """The centre of the program's one icon in the notification area."""
        icons = wait_for(self.tray_icons, 30, "the tray icon", interval=0.5)
        check(len(icons) == 1, f"{len(icons)} tray icons instead of one")
        return icons[0]

    def open_tray_menu(self):
        """Opens the tray menu with a click on the icon; returns its window id and geometry."""
        icon = self.tray_icon()
        before = set(self.program_windows())
        self.click(*icon)
        return wait_for(
            lambda: next(((i, g) for i, g in self.program_windows().items() if i not in before),
                         None), 15, "the tray menu")

    def choose_from_tray_menu(self, position):
        """Opens the tray menu and clicks its position-th item (1-based, separators not
        counted)."""
        menu_id, (x, y, width, height) = self.open_tray_menu()
        self.click(x + width // 2, y + (menu_item_top(position) + 8) * height // MENU_HEIGHT)
        wait_for(lambda: menu_id not in self.program_windows(), 15, "the tray menu to close")

    def tray_menu_marks(self):
        """Opens the tray menu and returns the positions of the items that show a mark (a
        radio dot or a check) left of their label; a click beside the menu closes it."""
        menu_id, (x, y, width, height) = self.open_tray_menu()
        picture = self.screenshot()
        # The frame's inner corner has the menu's own colour; the pointer is on the icon, so
        # no item is highlighted.
        background = picture.pixel(x + width - 5, y + 4)
        marked = []
        for position in range(1, MENU_ITEMS + 1):
            top = y + menu_item_top(position) * height // MENU_HEIGHT
            if picture.differing(background, x + 4, top, x + MENU_MARK_RIGHT, top + 17) > 0:
                marked.append(position)
        self.click(*BACKGROUND_PROBE)
        wait_for(lambda: menu_id not in self.program_windows(), 15, "the tray menu to close")
        return marked

    def tooltips(self):
        """(kind, shown, text) of every tooltip the shell and the programs have: kind
        "balloon" or "tip", shown True while it shows, line breaks in text as \\n."""
        result = self.probe_run("tooltips")
        check(result.returncode == 0, f"the tooltips could not be read ({result.returncode})")
        found = []
        for line in result.stdout.splitlines():
            kind, shown, text = line.rstrip("\r").split("\t", 2)
            found.append((kind, shown == "shown", text))
        return found

    def shown_balloon(self):
        """The screen rectangle (left, top, right, bottom) of the balloon that shows, or
        None."""
        result = self.probe_run("balloon")
        return tuple(int(v) for v in result.stdout.split()) if result.returncode == 0 else None

    def wait_for_balloon(self, text, timeout=30):
        """Waits for a balloon with this text to show from the tray."""
        wait_for(lambda: ("balloon", True, text.replace("\n", "\\n")) in self.tooltips(),
                 timeout, f"a balloon saying {text[:40]!r}", interval=0.5)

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


# The icon's main colour (tools/make_resources.cpp), and more columns without it than one icon
# leaves between its strokes.
ICON_CORAL = (247, 98, 82)
ICON_GAP = 3

# Tray menu items, counted from the top without the separators.
MENU_BASIC_COLORS = 1
MENU_AMETHYST = 2
MENU_GRAVITY = 5
MENU_RESET = 7
MENU_SAVE = 8
MENU_LOAD = 9
MENU_START_WITH_WINDOWS = 10
MENU_EXIT = 11
MENU_ITEMS = 11
MENU_SEPARATORS_AFTER = (4, 6, 9, 10)
MENU_HEIGHT = 229
# Wine draws an item's mark left of this column of the menu, its label right of it.
MENU_MARK_RIGHT = 19


def menu_item_top(position):
    """The top of the position-th item in a menu of MENU_HEIGHT: Wine draws items 17 pixels
    and separators 9 pixels tall inside a 3-pixel frame. A menu of another height is scaled
    to fit."""
    separators = sum(1 for after in MENU_SEPARATORS_AFTER if after < position)
    return 3 + (position - 1) * 17 + separators * 9


RUN_KEY = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run"
# Where Task Manager switches a Run value off and on again.
APPROVAL_KEY = ("HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\"
                "StartupApproved\\Run")


# ---- scenes ------------------------------------------------------------------------------

class Scene:
    """A save file: the two switches, the klots as (x, y, colour) in store order and their
    links as (left, above, right, below) indices, -1 for none."""

    def __init__(self, gravity=False, debug=False, klots=None, links=None):
        self.gravity = gravity
        self.debug = debug
        self.klots = klots or []
        self.links = links or [(-1, -1, -1, -1)] * len(self.klots)

    def text(self):
        lines = [f"~g {int(self.gravity)}", f"~d {int(self.debug)}"]
        lines += [f"{i} {x} {y} {c} " for i, (x, y, c) in enumerate(self.klots)]
        lines.append("-1")
        lines += [f"{i} {l} {a} {r} {b}" for i, (l, a, r, b) in enumerate(self.links)]
        return "".join(line + "\r\n" for line in lines)

    def write(self, path):
        with open(path, "w", newline="") as out:
            out.write(self.text())

    def assemblies(self):
        """The klot indices of each assembly (linked component), in order of their first
        klot."""
        seen = set()
        groups = []
        for start in range(len(self.klots)):
            if start in seen:
                continue
            group, todo = [], [start]
            seen.add(start)
            while todo:
                k = todo.pop()
                group.append(k)
                for n in self.links[k]:
                    if n >= 0 and n not in seen:
                        seen.add(n)
                        todo.append(n)
            groups.append(sorted(group))
        return groups

    def assembly_of(self, index):
        return next(g for g in self.assemblies() if index in g)


def read_scene(path):
    check(os.path.isfile(path), f"no save file {path}")
    with open(path, "rb") as source:
        data = source.read()
    check(b"\r\n" in data, f"{path} does not end its lines with CR LF")
    lines = data.decode("ascii").split("\r\n")
    check(lines[0] in ("~g 0", "~g 1") and lines[1] in ("~d 0", "~d 1"),
          f"{path} does not start with the two switches: {lines[:2]}")
    scene = Scene(gravity=lines[0] == "~g 1", debug=lines[1] == "~d 1")
    row = 2
    while lines[row] != "-1":
        check(lines[row].endswith(" "), f"klot line {lines[row]!r} does not end with a space")
        index, x, y, colour = map(int, lines[row].split())
        check(index == len(scene.klots), f"klot line {lines[row]!r} is out of order")
        scene.klots.append((x, y, colour))
        row += 1
    scene.links = []
    for line in lines[row + 1:]:
        if line:
            index, left, above, right, below = map(int, line.split())
            check(index == len(scene.links), f"link line {line!r} is out of order")
            scene.links.append((left, above, right, below))
    check(len(scene.links) == len(scene.klots), f"{path} has a link line for each klot")
    return scene


def rgb(colour):
    return (colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF)


RED = 1779908        # 196, 40, 27
YELLOW = 3132917     # 245, 205, 47
GREEN = 4888395      # 75, 151, 74
BLUE = 11233549      # 13, 105, 171
WHITE = 15922162     # 242, 243, 242
SPAWN_COLOURS = (WHITE, RED, YELLOW, GREEN, BLUE)


def dense_scenes():
    """Scenes of 3,000 klots, the reader's limit, by name: piled on one spot with gravity on,
    and strewn at random."""
    strewn = random.Random(3000)
    return {
        "piled": Scene(gravity=True, klots=[(900, 500, RED)] * 3000),
        "strewn": Scene(klots=[(strewn.randint(20, 1880), strewn.randint(20, 1000), RED)
                               for _ in range(3000)]),
    }


def spawned_rows():
    """The rows a first start spawns, as (x, y, klot count, colour) of each row's first
    (rightmost) klot: the runtime's classic rand() recurrence, never seeded, drawn in the
    spawn's order."""
    state = 1

    def draw():
        nonlocal state
        state = (state * 214013 + 2531011) & 0xFFFFFFFF
        return (state >> 16) & 0x7FFF

    rows = []
    for _ in range(100):
        colour = SPAWN_COLOURS[draw() % 5]
        count = 2 ** (draw() % 3)
        y = draw() % 768
        x = draw() % 1000
        for _ in range(count - 1):
            draw()
            draw()
        rows.append((x, y, count, colour))
    return rows


def row_box(x, y, count):
    """The pixels a row of klots covers, its top face, left face and stud included."""
    return (x - 15 * (count - 1) - 6, y - 10, x + 16, y + 19)


def isolated_rows(rows, margin=20):
    """Rows that no other row comes near, so nothing pushes them and their pixels are theirs
    alone; also clear of the screen's edges, where the walls stand."""
    boxes = [row_box(x, y, n) for x, y, n, _ in rows]
    chosen = []
    for i, (x0, y0, x1, y1) in enumerate(boxes):
        if x0 < margin or y0 < margin:
            continue
        if all(j == i or bx1 + margin <= x0 or x1 + margin <= bx0 or by1 + margin <= y0 or
               y1 + margin <= by0 for j, (bx0, by0, bx1, by1) in enumerate(boxes)):
            chosen.append(rows[i])
    return chosen


def _float32(value):
    return struct.unpack("f", struct.pack("f", value))[0]


def shade(colour, factor):
    """A klot colour times a shading factor, per channel in single precision, truncated and
    limited to 255."""
    f = _float32(factor)
    return tuple(min(int(_float32(v * f)), 255) for v in rgb(colour))


BLACK = (0, 0, 0)


def expected_row_pixels(x, y, count, colour):
    """Pixels of a resting row of `count` klots whose rightmost klot stands at (x, y) with
    nothing above it: (point, colour, what)."""
    left = x - 15 * (count - 1)
    face = rgb(colour)
    return [
        ((x + 5, y + 10), face, "front face"),
        ((x + 4, y - 4), face, "middle of the stud wall"),
        ((left - 3, y + 8), shade(colour, 0.4), "left face"),
        ((x + 11, y - 3), shade(colour, 1.6), "top face"),
        ((x + 15, y + 5), BLACK, "right outline"),
        ((x + 5, y + 18), BLACK, "bottom outline"),
        ((x + 12, y - 3), BLACK, "upper-right diagonal outline"),
        ((left - 6, y - 6), BLACK, "far corner outline"),
    ]


def row_mismatches(picture, x, y, count, colour):
    return [f"{what} at {point}: {picture.pixel(*point)} instead of {want}"
            for point, want, what in expected_row_pixels(x, y, count, colour)
            if picture.pixel(*point) != want]


def rows_of(scene):
    """The rows of a scene of horizontal rows (as spawning makes them), as (x, y, count,
    colour) of each row's rightmost klot."""
    rows = []
    for group in scene.assemblies():
        first = group[0]
        x, y, colour = scene.klots[first]
        rows.append((max(scene.klots[k][0] for k in group), y, len(group), colour))
    return rows
