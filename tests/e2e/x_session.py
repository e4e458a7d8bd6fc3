"""The X session every end-to-end desktop runs on, whatever program it shows: an Xvfb of its
own, the programs started on it, mouse and keys through xdotool and the screen through
screenshots."""

import os
import re
import subprocess
import time

from checks import Failure, check, wait_for
from pictures import parse_ppm

SCREEN_WIDTH = 1920


SCREEN_HEIGHT = 1080


# The cases keep this corner free of klots and dialogs: its colour is the background.
BACKGROUND_PROBE = (SCREEN_WIDTH - 10, 10)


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


class Program:
    """A program started on the session, with the log its output goes to."""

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


class XSession:
    """What every desktop of the tests offers, whatever program runs on it: screenshots, the
    windows by name, and mouse and keys through xdotool. Needs `env` with its DISPLAY, and
    `artifacts` (or None) and `evidence_name` for what a failure keeps."""

    def keep_picture(self, picture, label=""):
        """Writes the picture among the artifacts, where they are kept; returns its path."""
        if not self.artifacts:
            return None
        os.makedirs(self.artifacts, exist_ok=True)
        path = os.path.join(self.artifacts, f"{self.evidence_name}{label}.ppm")
        with open(path, "wb") as out:
            out.write(b"P6 %d %d 255\n" % (picture.width, picture.height) + picture.rgb)
        return path

    def screenshot(self):
        result = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"],
                                env=self.env, capture_output=True, timeout=60)
        check(result.returncode == 0, "the screenshot failed: " + result.stderr.decode())
        self.last_picture = parse_ppm(result.stdout)
        return self.last_picture

    def background(self, picture):
        return picture.pixel(*BACKGROUND_PROBE)

    def windows(self, name):
        return self.windows_matching(f"^{re.escape(name)}$")

    def windows_matching(self, pattern):
        """The windows whose name matches the regular expression."""
        result = subprocess.run(["xdotool", "search", "--name", pattern], env=self.env,
                                capture_output=True, text=True, timeout=30)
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
