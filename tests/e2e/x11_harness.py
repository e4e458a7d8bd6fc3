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

from harness import Failure, Program, XSession, Xvfb, check, wait_for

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


class X11Desktop(XSession):
    def __init__(self, exe, artifacts, name, size=None):
        self.exe = exe
        # The X screen's size, when it is not the harness's 1920 x 1080.
        self.size = size
        self.artifacts = artifacts
        self.name = name
        self.last_picture = None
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
            path = os.path.join(self.artifacts, f"x11-{self.name}.ppm")
            with open(path, "wb") as out:
                out.write(b"P6 %d %d 255\n" % (picture.width, picture.height) + picture.rgb)
            print(f"screen at the failure: {path}")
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

    def wait_for_passes(self, passes):
        """Returns once the program has run that many passes, or rests with nothing to do."""
        start = self.progress()
        check(start is not None, "the program has no window")
        wait_for(lambda: (lambda now: now and (now.passes >= start.passes + passes or
                                               now.resting))(self.progress()),
                 120, f"{passes} passes")

    def wait_for_rest(self, timeout=60):
        wait_for(lambda: (lambda now: now and now.resting)(self.progress()), timeout,
                 "the program to rest")

    # ---- files -------------------------------------------------------------------------

    def path(self, name):
        return os.path.join(self.scenes, name)
