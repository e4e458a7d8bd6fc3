"""Runs the native klotterin on an Xvfb display of its own, with its own data, runtime and
home folders (the home's .asoundrc sends every sound to a file), and uses it as a person
would. On leaving it ends only what it started, by pid.

The program publishes its progress on its window (_KLOTTERIN_PROGRESS: passes, presents,
whether it rests waiting for input), which is what the tests wait on.
"""

import os
import pwd
import shutil
import signal
import subprocess
import sys
import tempfile

from Xlib import X, display as xdisplay

from checks import check, wait_for
from published_progress import PublishedProgress
from registry import X11
from x_session import SCREEN_HEIGHT, Program, XSession, Xvfb

PROBE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "x11_probe.py")
SUPPRESSIONS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "x11_leaks.supp")


def as_user(user):
    """The command prefix that runs a program as that user, with the user's own group."""
    if user is None:
        return []
    entry = pwd.getpwnam(user)
    return ["setpriv", f"--reuid={entry.pw_uid}", f"--regid={entry.pw_gid}", "--clear-groups"]


class Progress:
    def __init__(self, passes, presents, resting, present_us):
        self.passes = passes
        self.presents = presents
        self.resting = resting
        # The time the program spent presenting, in microseconds.
        self.present_us = present_us


class X11Target:
    """The probe's target window: its name counts the presses and the Esc keys, its
    _PROBE_PRESS property holds the last press's point."""

    def __init__(self, desktop):
        self.desktop = desktop

    def wait_for_press(self, count, at, timeout=10):
        """Waits until the window has had count presses, the last at the point (in the
        window) given."""
        x = self.desktop.x
        atom = x.intern_atom("_PROBE_PRESS")

        def pressed_there():
            for found in self.desktop.windows_matching(f"^probe target {count} [0-9]+$"):
                point = x.create_resource_object("window", int(found)).get_full_property(
                    atom, X.AnyPropertyType)
                return point is not None and tuple(point.value) == tuple(at)
            return False
        wait_for(pressed_there, timeout, f"press {count} on the probe's window at {at}")


class X11KeyboardWindow:
    """The probe's target window with the keyboard: its name counts the Esc keys."""

    def __init__(self, desktop, window):
        self.window = desktop.x.create_resource_object("window", int(window))

    def escapes(self):
        """How many Esc keys the window has had, with a modifier or without."""
        return int(self.window.get_wm_name().split()[-1])


class X11Desktop(PublishedProgress, XSession):
    program = X11

    def __init__(self, exe, artifacts, name, size=None):
        self.exe = exe
        # The X screen's size, when it is not the harness's 1920 x 1080.
        self.size = size
        self.artifacts = artifacts
        self.name = name
        self.evidence_name = "x11-" + name
        self.last_picture = None
        # No taskbar: every row of the screen shows the overlay or what is below it.
        self.steady_rows = SCREEN_HEIGHT
        self.programs = []
        self.helpers = []

    def __enter__(self):
        self.root = tempfile.mkdtemp(prefix=f"klotterin-x11-{self.name}-")
        self.data = os.path.join(self.root, "data")
        self.scenes = os.path.join(self.data, "Klotterin")
        self.runtime = os.path.join(self.root, "run")
        self.home = os.path.join(self.root, "home")
        self.work = os.path.join(self.root, "work")
        self.sound_file = os.path.join(self.root, "sound.raw")
        for folder in (self.scenes, self.home, self.work):
            os.makedirs(folder)
        os.makedirs(self.runtime, mode=0o700)
        with open(os.path.join(self.home, ".asoundrc"), "w") as alsa:
            alsa.write('pcm.!default { type file; slave.pcm "null"; '
                       f'file "{self.sound_file}"; format "raw" }}\n')
        self.xvfb = Xvfb(self.size) if self.size else Xvfb()
        self.env = dict(os.environ)
        self.env.update(
            DISPLAY=self.xvfb.display, XDG_DATA_HOME=self.data, XDG_RUNTIME_DIR=self.runtime,
            # The start at login is written there, never into the user's own.
            XDG_CONFIG_HOME=os.path.join(self.root, "config"),
            HOME=self.home, NO_AT_BRIDGE="1", GTK_A11Y="none",
            # No session bus unless a case gives one: the tray falls back to XEmbed.
            DBUS_SESSION_BUS_ADDRESS="unix:path=" + os.path.join(self.runtime, "no-bus"),
            # The toolkit keeps what it allocates once for the process's life.
            LSAN_OPTIONS=f"suppressions={SUPPRESSIONS}:print_suppressions=0")
        self.x = xdisplay.Display(self.xvfb.display)
        return self

    def __exit__(self, kind, value, traceback):
        if kind is not None and self.artifacts:
            self.keep_evidence()
        for process in [p.process for p in self.programs] + self.helpers:
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(20)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        try:
            self.x.close()
        except Exception:
            pass  # The display may be gone already.
        self.xvfb.stop()
        shutil.rmtree(self.root, ignore_errors=True)
        return False

    def keep_evidence(self):
        os.makedirs(self.artifacts, exist_ok=True)
        picture = self.last_picture
        try:
            picture = self.screenshot()
        except Exception:
            pass
        if picture:
            print(f"screen at the failure: {self.keep_picture(picture)}")
        for program in self.programs:
            with open(program.log.name, errors="replace") as log:
                sys.stdout.write(log.read()[-3000:])

    # ---- processes ---------------------------------------------------------------------

    def start(self, env=None, user=None):
        """Starts the program; as the user named, when one is."""
        log = open(os.path.join(self.root, f"klotterin-{len(self.programs)}.log"), "w")
        process = subprocess.Popen(as_user(user) + [self.exe], cwd=self.work, env=env or self.env,
                                   stdout=log, stderr=subprocess.STDOUT)
        program = Program(process, log)
        self.programs.append(program)
        return program

    def start_and_wait_for_window(self, env=None, user=None):
        """Starts the program and waits until it has shown its scene and rests."""
        program = self.start(env, user)
        wait_for(lambda: self.progress() or not program.running(), 60, "the overlay window")
        check(program.running(), "the program ended at its start")
        return program

    def send(self, *args, env=None, cwd=None, user=None):
        """Runs the program with the arguments as a later start does, and returns its exit
        status and what it wrote on stderr, once it has ended."""
        done = subprocess.run(as_user(user) + [self.exe, *args], cwd=cwd or self.work,
                              env=env or self.env, capture_output=True, text=True, timeout=120)
        check(done.stdout == "", f"klotterin {' '.join(args)} wrote {done.stdout!r} on stdout")
        return done.returncode, done.stderr

    def helper(self, *command, env=None):
        process = subprocess.Popen(list(command), env=env or self.env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        self.helpers.append(process)
        return process

    def probe(self, *args):
        self.helper("/usr/bin/python3", PROBE, *map(str, args))

    def open_target(self, x, y, width, height):
        """A window of the probe below the overlay at that rectangle, shown."""
        self.probe("target", x, y, width, height)
        self.wait_for_window("probe target 0 0")
        return X11Target(self)

    def open_keyboard_window(self, x, y, width, height):
        """A window of the probe at that rectangle, shown; it takes the keyboard."""
        self.probe("target", x, y, width, height)
        window = self.wait_for_window("probe target 0 0")
        return X11KeyboardWindow(self, window)

    def open_full_screen(self):
        """A window of the probe over the whole screen, marked full screen and active, shown."""
        self.probe("full-screen")
        self.wait_for_window("probe full-screen 0 0")

    def terminate(self, process):
        process.send_signal(signal.SIGTERM)

    # ---- the program's window and progress ---------------------------------------------

    def overlay(self):
        """The window that carries the progress property, or None."""
        atom = self.x.intern_atom("_KLOTTERIN_PROGRESS")
        for child in self.x.screen().root.query_tree().children:
            try:
                if child.get_full_property(atom, X.AnyPropertyType):
                    return child
            except Exception:
                continue
        return None

    def progress(self):
        window = self.overlay()
        if window is None:
            return None
        try:
            value = window.get_full_property(self.x.intern_atom("_KLOTTERIN_PROGRESS"),
                                             X.AnyPropertyType)
        except Exception:
            return None
        if value is None or len(value.value) < 4:
            return None
        return Progress(*value.value[:4])

    # ---- files -------------------------------------------------------------------------

    def path(self, name):
        return os.path.join(self.scenes, name)

    def own_folders(self):
        """The folders the program keeps its files in: the scenes, the lock and socket, and
        the one it was started in."""
        return [self.scenes, self.runtime, self.work]


def selection_owned(desktop, name):
    return desktop.x.get_selection_owner(desktop.x.intern_atom(name)) != X.NONE


def choose(desktop, title):
    """Enter in the chooser until it closes: the name field takes Enter only once it has
    caught up with the typing (its completion runs behind)."""
    def closed():
        if not desktop.windows(title):
            return True
        desktop.key("Return")
        return False
    wait_for(closed, 30, f"the {title!r} dialog to take the name", interval=0.5)


def use_monitors(desktop, monitors):
    """The RandR monitors given as (name, geometry, output) set on the screen."""
    for name, geometry, output in monitors:
        subprocess.run(["xrandr", "--setmonitor", name, geometry, output], env=desktop.env,
                       check=True, capture_output=True, timeout=30)


def check_overlay_covers(desktop, width, height):
    geometry = desktop.overlay().get_geometry()
    check((geometry.x, geometry.y, geometry.width, geometry.height) == (0, 0, width, height),
          f"the overlay covers {geometry.width}x{geometry.height}+{geometry.x}+{geometry.y}")


def start_over_monitors(desktop, monitors):
    """The RandR monitors given as (name, geometry, output) set on the 3200 x 1080 screen, and
    the program started: its overlay covers the whole screen."""
    use_monitors(desktop, monitors)
    program = desktop.start_and_wait_for_window()
    check_overlay_covers(desktop, 3200, 1080)
    return program


def send_expecting(desktop, args, status, text, cwd=None, env=None, user=None):
    """Sends the command, as a later start does, and checks its exit status and that its
    stderr says text."""
    got, error = desktop.send(*args, cwd=cwd, env=env, user=user)
    check(got == status and text in error, f"klotterin {' '.join(args)} ended with {got} "
          f"saying {error!r}, not {status} and {text!r}")
