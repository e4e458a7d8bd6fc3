"""Runs the native klotterin on a headless sway of its own and uses it as a person would.

sway refuses to run as root, so the compositor, the program and the test's clients all run as
an unprivileged user (nobody) with a 0700 runtime folder of their own, in a folder of the
case's own that user owns; the program's binary is copied there. The pointer is the test's
own virtual pointer, keys come from wtype, pictures from grim. On leaving, the case ends only
what it started, by pid.

The program publishes its progress in the file KLOTTERIN_PROGRESS names (passes, presents,
whether it rests waiting for input, frames drawn, the presents' time), which is what the
tests wait on.
"""

import glob
import json
import os
import pwd
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import threading
import time

from checks import check, wait_for
from pictures import parse_ppm
from published_progress import PublishedProgress
from registry import WAYLAND
from x_session import Program

SUPPRESSIONS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "x11_leaks.supp")
# Chooses an entry of the tray menu as swaybar would.
CLICKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "tray_menu_click.py")
USER = "nobody"


# The cursors sway and the program ask for by name.
CURSOR_NAMES = ("left_ptr", "default", "hand2", "pointer", "hand1", "xterm", "text")


def write_blank_cursor_theme(folder):
    """An Xcursor theme whose every cursor is one transparent pixel."""
    os.makedirs(folder)
    image_type, nominal_size = 0xFFFD0002, 24
    header = struct.pack("<4sIII", b"Xcur", 16, 0x10000, 1)
    table = struct.pack("<III", image_type, nominal_size, 16 + 12)
    image = struct.pack("<IIIIIIIIII", 36, image_type, nominal_size, 1, 1, 1, 0, 0, 0, 0)
    for name in CURSOR_NAMES:
        with open(os.path.join(folder, name), "wb") as cursor:
            cursor.write(header + table + image)


class Progress:
    def __init__(self, passes, presents, resting, frames, present_us):
        self.passes = passes
        self.presents = presents
        self.resting = resting
        self.frames = frames
        self.present_us = present_us


class Helper:
    """A client of the test's own that reports on stdout, line by line: a thread of its own
    keeps what it said."""

    def __init__(self, process):
        self.process = process
        self.lines = []
        self.said = threading.Condition()
        threading.Thread(target=self.listen, daemon=True).start()

    def listen(self):
        for line in self.process.stdout:
            with self.said:
                self.lines.append(line.strip())
                self.said.notify_all()
        with self.said:
            self.said.notify_all()

    def read_until(self, predicate, timeout, what):
        """Waits until a line said so far satisfies predicate; returns that line."""
        deadline = time.monotonic() + timeout
        with self.said:
            while True:
                found = next((line for line in self.lines if predicate(line)), None)
                if found:
                    return found
                left = deadline - time.monotonic()
                check(left > 0, f"timed out after {timeout} s waiting for {what}")
                check(self.process.poll() is None, f"{what}: the helper ended")
                self.said.wait(min(left, 1.0))


def presses(window):
    """The presses the test's window has told of, each as its line "press N X Y"."""
    return [line for line in window.lines if line.startswith("press")]


def wait_for_presses(window, count, what):
    window.read_until(lambda _: len(presses(window)) >= count, 15, what)


class WaylandTarget:
    """The test's window below the overlay, which sway gives the whole output: it tells each
    left press and where it was."""

    def __init__(self, window, x, y):
        self.window = window
        # The screen point of the case's rectangle in the window.
        self.origin = (x, y)

    def wait_for_press(self, count, at, timeout=15):
        """Waits until the window has had count presses, the last at the point given of the
        case's rectangle."""
        where = [str(self.origin[0] + at[0]), str(self.origin[1] + at[1])]
        self.window.read_until(lambda line: line.split() == ["press", str(count), *where],
                               timeout, f"press {count} on the window below at {at}")


class WaylandDesktop(PublishedProgress):
    program = WAYLAND

    def __init__(self, exe, pointer, window, artifacts, name, outputs=((1920, 1080, 0, 0),),
                 bar=None, tray=False, cursors=False):
        self.tools = {"klotterin": exe, "pointer": pointer, "window": window}
        self.artifacts = artifacts
        self.name = name
        # Each output as (width, height, x, y) in the layout.
        self.outputs = list(outputs)
        # A swaybar on this edge ("bottom", "top") of every output, or none.
        self.bar = bar
        # A session bus of the case's own, and the bar's tray on it (swaybar is the tray's
        # watcher and host).
        self.tray = tray
        # The cursor theme's own cursors; else blank ones, so that the pictures show only what
        # the programs draw (sway draws its cursor into the output's picture).
        self.cursors = cursors
        self.programs = []
        self.helpers = []
        self.last_picture = None

    # ---- the session -------------------------------------------------------------------

    def __enter__(self):
        user = pwd.getpwnam(USER)
        self.uid, self.gid = user.pw_uid, user.pw_gid
        self.root = tempfile.mkdtemp(prefix=f"klotterin-wayland-{self.name}-")
        os.chmod(self.root, 0o755)
        self.runtime = os.path.join(self.root, "run")
        self.data = os.path.join(self.root, "data")
        self.scenes = os.path.join(self.data, "Klotterin")
        self.home = os.path.join(self.root, "home")
        self.work = os.path.join(self.root, "work")
        self.progress_file = os.path.join(self.root, "progress")
        self.sound_file = os.path.join(self.root, "sound.raw")
        for folder in (self.scenes, self.home, self.work):
            os.makedirs(folder)
        if self.tray:
            # swaybar reads the icon folders there are when it starts, as on a desktop where
            # the user's data folder has icons of its own.
            os.makedirs(os.path.join(self.data, "icons"))
        os.makedirs(self.runtime, mode=0o700)
        with open(os.path.join(self.home, ".asoundrc"), "w") as alsa:
            alsa.write('pcm.!default { type file; slave.pcm "null"; '
                       f'file "{self.sound_file}"; format "raw" }}\n')
        for tool, path in list(self.tools.items()):
            copy = os.path.join(self.root, tool)
            shutil.copy(path, copy)
            self.tools[tool] = copy
        self.write_config()
        if not self.cursors:
            write_blank_cursor_theme(os.path.join(self.root, "icons", "blank", "cursors"))
        for path in [self.root] + [os.path.join(d, n) for d, ds, fs in os.walk(self.root)
                                   for n in ds + fs]:
            os.chown(path, self.uid, self.gid)
        self.env = {
            "PATH": "/usr/bin:/bin", "HOME": self.home, "XDG_RUNTIME_DIR": self.runtime,
            "XDG_DATA_HOME": self.data, "XDG_CONFIG_HOME": os.path.join(self.root, "config"),
            "NO_AT_BRIDGE": "1", "GTK_A11Y": "none", "LANG": "C.UTF-8",
            # No session bus unless a case gives one.
            "DBUS_SESSION_BUS_ADDRESS": "unix:path=" + os.path.join(self.runtime, "no-bus"),
            "LSAN_OPTIONS": f"suppressions={SUPPRESSIONS}:print_suppressions=0",
        }
        if not self.cursors:
            self.env.update(XCURSOR_THEME="blank", XCURSOR_PATH=os.path.join(self.root, "icons"))
        if self.tray:
            self.bus = self.helper(["dbus-daemon", "--session", "--nofork",
                                    "--print-address=1"])
            self.env["DBUS_SESSION_BUS_ADDRESS"] = self.bus.read_until(
                lambda line: line.startswith("unix:"), 30, "the session bus")
        sway_env = dict(self.env, WLR_BACKENDS="headless", WLR_RENDERER="pixman",
                        WLR_LIBINPUT_NO_DEVICES="1", WLR_HEADLESS_OUTPUTS=str(len(self.outputs)))
        log = open(os.path.join(self.root, "sway.log"), "w")
        self.sway = subprocess.Popen(self.as_user(["sway", "-c", self.config]), env=sway_env,
                                     stdout=log, stderr=subprocess.STDOUT)
        sockets = wait_for(lambda: (self.sway.poll() is None or None) and
                           glob.glob(os.path.join(self.runtime, "sway-ipc.*.sock")) and
                           glob.glob(os.path.join(self.runtime, "wayland-*[0-9]")), 30,
                           "sway to start")
        check(self.sway.poll() is None, "sway ended at its start")
        self.env["SWAYSOCK"] = glob.glob(os.path.join(self.runtime, "sway-ipc.*.sock"))[0]
        self.env["WAYLAND_DISPLAY"] = os.path.basename(
            glob.glob(os.path.join(self.runtime, "wayland-*[0-9]"))[0])
        wait_for(lambda: len(self.layout()) == len(self.outputs), 30, "sway's outputs")
        self.pointer = self.helper([self.tools["pointer"]], stdin=True)
        # The virtual pointer makes the seat's pointer; a move puts it where nothing is checked.
        self.park()
        return self

    def write_config(self):
        self.config = os.path.join(self.root, "sway.cfg")
        lines = ["xwayland disable", "swaybg_command -", "default_border none",
                 "default_floating_border none", "focus_follows_mouse no"]
        if not self.cursors:
            lines.append("seat * xcursor_theme blank 24")
        for i, (width, height, x, y) in enumerate(self.outputs):
            lines.append(f"output HEADLESS-{i + 1} resolution {width}x{height} position {x} {y}")
        if self.bar:
            tray = "*" if self.tray else "none"
            lines.append(f"bar {{\n position {self.bar}\n height 30\n tray_output {tray}\n"
                         " status_command none\n}")
        with open(self.config, "w") as config:
            config.write("\n".join(lines) + "\n")

    def __exit__(self, kind, value, traceback):
        if kind is not None and self.artifacts:
            self.keep_evidence()
        for process in [p.process for p in self.programs] + [h.process for h in self.helpers]:
            self.end(process)
        self.end(self.sway)
        shutil.rmtree(self.root, ignore_errors=True)
        return False

    @staticmethod
    def end(process):
        if process.poll() is None:
            process.terminate()
            try:
                process.wait(20)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()

    def keep_evidence(self):
        os.makedirs(self.artifacts, exist_ok=True)
        try:
            picture = self.screenshot()
            path = os.path.join(self.artifacts, f"wayland-{self.name}.ppm")
            with open(path, "wb") as out:
                out.write(b"P6 %d %d 255\n" % (picture.width, picture.height) + picture.rgb)
            print(f"screen at the failure: {path}")
        except Exception:
            pass
        for program in self.programs:
            with open(program.log.name, errors="replace") as log:
                sys.stdout.write(log.read()[-3000:])

    # ---- processes ---------------------------------------------------------------------

    def as_user(self, command):
        return ["setpriv", f"--reuid={self.uid}", f"--regid={self.gid}", "--clear-groups",
                "--"] + command

    def run(self, *command, timeout=60):
        return subprocess.run(self.as_user(list(command)), env=self.env, capture_output=True,
                              timeout=timeout)

    def swaymsg(self, *args):
        result = self.run("swaymsg", *args)
        check(result.returncode == 0, f"swaymsg {' '.join(args)}: {result.stdout!r}")
        return result.stdout

    def layout(self):
        """The active outputs as {name: (x, y, width, height)}."""
        result = self.run("swaymsg", "-r", "-t", "get_outputs")
        if result.returncode != 0:
            return {}
        return {o["name"]: (o["rect"]["x"], o["rect"]["y"], o["rect"]["width"],
                            o["rect"]["height"])
                for o in json.loads(result.stdout) if o.get("active")}

    def helper(self, command, stdin=False):
        process = subprocess.Popen(self.as_user(command), env=self.env, text=True,
                                   stdin=subprocess.PIPE if stdin else subprocess.DEVNULL,
                                   stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        helper = Helper(process)
        self.helpers.append(helper)
        return helper

    def window(self, title, *options):
        """A window of the test's own, shown once it says so."""
        window = self.helper([self.tools["window"], title, *options])
        window.read_until(lambda line: line.startswith("shown"), 30, f"the window {title}")
        return window

    def open_target(self, x, y, width, height):
        """The window below the overlay, shown; the case uses the rectangle of it given."""
        return WaylandTarget(self.window("below"), x, y)

    def choose_in_tray(self, label):
        """The entry chosen as swaybar's menu would, once the icon has registered with it."""
        clicker = os.path.join(self.root, os.path.basename(CLICKER))
        shutil.copy(CLICKER, clicker)
        os.chmod(clicker, 0o644)

        def clicked():
            result = self.run("/usr/bin/python3", clicker, label)
            return result.returncode == 0 or None
        wait_for(clicked, 30, f"the tray's {label!r} to be chosen", interval=0.3)

    def window_rectangle(self, title):
        """(left, top, right, bottom) of the window of that title in the layout, or None."""
        def find(node):
            if node.get("name") == title and node.get("type") in ("con", "floating_con"):
                r = node["rect"]
                return (r["x"], r["y"], r["x"] + r["width"], r["y"] + r["height"])
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                found = find(child)
                if found:
                    return found
            return None
        return find(json.loads(self.swaymsg("-t", "get_tree")))

    def start(self, *args, env=None):
        log = open(os.path.join(self.root, f"klotterin-{len(self.programs)}.log"), "w")
        environment = dict(env or self.env, KLOTTERIN_PROGRESS=self.progress_file)
        process = subprocess.Popen(self.as_user([self.tools["klotterin"], *args]), cwd=self.work,
                                   env=environment, stdout=log, stderr=subprocess.STDOUT)
        program = Program(process, log)
        self.programs.append(program)
        return program

    def start_and_wait_for_window(self, env=None):
        """Starts the program and waits until it has shown its scene."""
        program = self.start(env=env)
        wait_for(lambda: (self.progress() and self.progress().presents > 0) or
                 not program.running(), 60, "the overlay's first present")
        check(program.running(), "the program ended at its start")
        return program

    def send(self, *args):
        """Runs the program with the arguments as a later start does, as the program's user:
        its exit status and what it said on stderr, once it has ended."""
        result = self.run(self.tools["klotterin"], *args)
        return result.returncode, result.stderr.decode(errors="replace")

    def end_program(self, program):
        """Ends the program as the user would from outside, which saves as Esc does."""
        program.process.send_signal(signal.SIGTERM)
        check(program.wait(30) == 0, "the program did not end with exit code 0")

    # ---- the program's progress ----------------------------------------------------------

    def progress(self):
        try:
            with open(self.progress_file) as progress:
                fields = progress.read().split()
        except OSError:
            return None
        if len(fields) < 5:
            return None
        return Progress(*map(int, fields[:5]))

    # ---- screen, pointer, keys ---------------------------------------------------------

    def screenshot(self):
        result = self.run("grim", "-t", "ppm", "-")
        check(result.returncode == 0, "the screenshot failed: " + result.stderr.decode())
        self.last_picture = parse_ppm(result.stdout)
        return self.last_picture

    def background(self, picture):
        return picture.pixel(picture.width - 10, 10)

    def extent(self):
        outputs = self.layout().values()
        return (max(x + w for x, y, w, h in outputs), max(y + h for x, y, w, h in outputs))

    def pointer_command(self, line):
        count = len(self.pointer.lines)
        self.pointer.process.stdin.write(line + "\n")
        self.pointer.process.stdin.flush()
        self.pointer.read_until(lambda _: len(self.pointer.lines) > count, 30,
                                f"the pointer to take {line!r}")

    def point_at(self, x, y):
        width, height = self.extent()
        self.pointer_command(f"move {x} {y} {width} {height}")

    def park(self):
        """The pointer out of the way, in the layout's bottom-right corner: grim draws it."""
        width, height = self.extent()
        self.point_at(width - 1, height - 1)

    def click(self, x, y, button=1):
        self.point_at(x, y)
        self.pointer_command(f"down {button}")
        self.release(button)

    def press(self, point, button=1):
        self.point_at(*point)
        self.pointer_command(f"down {button}")

    def move(self, start, end, steps, pause=0.04):
        """Moves the pointer from start to end in small steps, as a hand would."""
        for step in range(1, steps + 1):
            self.point_at(start[0] + (end[0] - start[0]) * step // steps,
                          start[1] + (end[1] - start[1]) * step // steps)
            time.sleep(pause)

    def release(self, button=1):
        """The button let go and the pointer parked, out of the pictures to come."""
        self.pointer_command(f"up {button}")
        self.park()

    def key(self, *names):
        for name in names:
            result = self.run("wtype", "-k", name)
            check(result.returncode == 0, f"wtype -k {name} failed")

    # ---- files -------------------------------------------------------------------------

    def path(self, name):
        return os.path.join(self.scenes, name)

    def own_folders(self):
        """The folders the program keeps its files in: the scenes, the lock and socket, and
        the one it was started in."""
        return [self.scenes, self.runtime, self.work]

    def own(self, path):
        """A file the test wrote, handed to the program's user."""
        os.chown(path, self.uid, self.gid)
