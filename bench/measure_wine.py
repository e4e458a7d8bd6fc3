#!/usr/bin/python3
"""Measures what a user of Klotterin.exe feels under Wine 8: the processor it takes at rest
and while a row is dragged, how often it pushes the overlay to the X server, how late input
reaches another program while it runs (at rest, while a row is dragged, and while a pile of
klots on one spot makes its passes long), how far a dragged row lags behind the pointer and
how long a klot takes to fall to the floor. Not a test: it judges nothing and is not run by
CI or ctest.

    bench/measure_wine.py --exe build/windows/Klotterin.exe [--seconds N] [--json]

Everything runs on a desktop of the end-to-end harness (tests/e2e/wine_desktop.py): a Wine
prefix copied from a template (made once in build/wine-bench/template), an Xvfb of its own,
and at the end only its own wineserver and Xvfb are stopped.

How each figure is taken:

- Processor share: utime + stime of /proc/PID/stat over the measuring time, for the processes
  whose WINEPREFIX is this desktop's. Klotterin.exe is the process Wine names so (the
  Windows process itself, not a launcher); the X server's share is shown too, since every
  present costs it a copy.
- Presents: Klotterin.exe runs with WINEDEBUG=-all,trace+win, under which Wine writes one
  line per UpdateLayeredWindow or UpdateLayeredWindowIndirect call (from
  NtUserUpdateLayeredWindow) to the program's log, besides a few other lines per present; the
  lines are counted. The trace costs too little to show in the other figures. The X server
  does not see one request per present (while a klot moves, Wine sends many small updates
  between two presents), so what changed in the overlay's X window is taken from the X DAMAGE
  extension instead: "Mpx" sums the bounding boxes of the changes, what the X server had to
  redraw. The pointer is hidden (XFixes) because Xvfb draws it into the window below it.
- Input delay: the probe program (tests/e2e/probe.cpp, mode "input", built here) holds the
  focus and prints every key press, pointer move and left press it receives, stamped with
  QueryPerformanceCounter in its window procedure. Under Wine that counter is
  CLOCK_MONOTONIC_RAW; the script still sets the offset between the two from the probe's
  "clock" lines (the smallest arrival time minus stamp, which is off by the pipe's few
  microseconds). Input is sent with XTest from this script, each event stamped just before
  it is sent. Keys and presses are matched in order, pointer moves by position (Windows
  merges pending moves, so some never arrive on their own; they are counted). The same
  probe in the same prefix is measured before Klotterin starts and while it runs. During the
  drag only keys are measured (the pointer is the drag's), sent on a connection of their own
  while the row circles.
- Esc during the pile's passes: from sending the key until the process has ended.
- The dragged row's lag: the row is circled at 60 moves per second while a connection of
  its own grabs the screen around the circle every 0.1 s; the distance from the lifted row's
  grip to the point the pointer was sent to last before each grab. Held still at the end,
  the same distance is the lift's own offset.
- The fall: one klot at y = 60 with gravity on, on a desktop of its own; a column of the
  screen polled every millisecond, from the last frame that shows the klot at its start to
  the first that shows it where it rests, against the free fall's 0.5 g t^2 over the same
  distance (1.73 s for 983 px).
"""

import argparse
import bisect
import json
import math
import os
import select
import signal
import subprocess
import sys
import threading
import time

sys.dont_write_bytecode = True
REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(REPO, "tests", "e2e"))

from Xlib import XK, X, display as xdisplay, error as xerror  # noqa: E402
from Xlib.ext import damage  # noqa: E402

from checks import Failure, check, wait_for  # noqa: E402
from first_start import ISOLATED  # noqa: E402
from pictures import Picture, find_row, rgb, shade, wait_for_rows  # noqa: E402
from save_file import RED, SAVE_FILE, save_file_of  # noqa: E402
from wine_desktop import WineDesktop, make_template_prefix  # noqa: E402
from x_session import SCREEN_HEIGHT, SCREEN_WIDTH, Program  # noqa: E402

WORK = os.path.join(REPO, "build", "wine-bench")
PROBE_SOURCE = os.path.join(REPO, "tests", "e2e", "probe.cpp")
# Right of the spawn area (x < 1000), clear of every klot of a first start.
PROBE_RECT = (1300, 100, 400, 300)
CIRCLE_CENTRE = (1450, 700)
CIRCLE_RADIUS = 150
CIRCLE_PERIOD = 2.0
POINTER_RATE = 100
GRAVITY_ON = 1008


def now():
    return time.clock_gettime(time.CLOCK_MONOTONIC_RAW)


def pace(count, rate, send):
    """Calls send(i) for i in range(count) at a steady rate; returns the send times."""
    start = now()
    stamps = []
    for i in range(count):
        delay = start + i / rate - now()
        if delay > 0:
            time.sleep(delay)
        stamps.append(send(i))
    return stamps


def percentile(values, fraction):
    ordered = sorted(values)
    return ordered[max(math.ceil(fraction * len(ordered)) - 1, 0)]


def build_probe():
    target = os.path.join(WORK, "probe.exe")
    if (os.path.isfile(target) and
            os.path.getmtime(target) >= os.path.getmtime(PROBE_SOURCE)):
        return target
    os.makedirs(WORK, exist_ok=True)
    result = subprocess.run(["i686-w64-mingw32-g++-posix", "-std=c++20", "-O2", "-static", "-o",
                             target, PROBE_SOURCE, "-lgdi32", "-lversion"],
                            capture_output=True, text=True, timeout=300)
    check(result.returncode == 0, "the probe did not build:\n" + result.stderr)
    return target


def close_display(display):
    # The X server may be gone already: a Ctrl-C or a kill reaches the whole process group.
    try:
        display.close()
    except xerror.ConnectionClosedError:
        pass


# ---- processes and processor time ---------------------------------------------------------

def desktop_processes(desktop):
    """{pid: name} of the Wine processes of this desktop's prefix and its X server."""
    marker = f"WINEPREFIX={desktop.prefix}".encode()
    found = {desktop.xvfb.process.pid: "Xvfb"}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/environ", "rb") as source:
                if marker not in source.read().split(b"\0"):
                    continue
            with open(f"/proc/{entry}/comm") as source:
                found[int(entry)] = source.read().strip()
        except OSError:
            continue
    return found


def cpu_seconds(pid):
    try:
        with open(f"/proc/{pid}/stat") as source:
            fields = source.read().rsplit(")", 1)[1].split()
    except OSError:
        return None
    # utime and stime, the 14th and 15th fields of the line.
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


class CpuMeter:
    """Processor time of the desktop's processes between start() and stop()."""

    def start(self, desktop):
        self.processes = desktop_processes(desktop)
        self.before = {pid: cpu_seconds(pid) for pid in self.processes}
        self.started = now()

    def stop(self):
        elapsed = now() - self.started
        shares = {}
        for pid, name in self.processes.items():
            after = cpu_seconds(pid)
            if after is not None and self.before[pid] is not None:
                shares[name] = shares.get(name, 0.0) + (after - self.before[pid]) / elapsed
        shares["whole desktop"] = sum(shares.values())
        return shares


def overlay_window(desktop):
    """The X window Wine shows the overlay in: mapped and as large as the screen (Wine may
    replace the first one it made when the window becomes layered)."""
    def shown():
        for window in desktop.windows("Klotterin"):
            state = subprocess.run(["xwininfo", "-id", window], env=desktop.env,
                                   capture_output=True, text=True, timeout=30).stdout
            if ("IsViewable" in state and f"Width: {SCREEN_WIDTH}" in state and
                    f"Height: {SCREEN_HEIGHT}" in state):
                return int(window, 0)
        return None
    return wait_for(shown, 30, "the overlay's X window to show")


def wait_for_klotterin_process(desktop):
    return wait_for(lambda: next((pid for pid, name in desktop_processes(desktop).items()
                                  if name == "Klotterin.exe"), None),
                    30, "the Klotterin.exe process")


# ---- presents -----------------------------------------------------------------------------

# Wine traces each UpdateLayeredWindow call on this channel, a line per call.
PRESENT_TRACE = "-all,trace+win"
PRESENT_LINE = b":trace:win:NtUserUpdateLayeredWindow "


class OverlayUpdates:
    """Presents of the overlay, counted in the program's Wine trace, and the pixels the X server
    changed in its window, from the DAMAGE extension on a connection of its own: at the
    bounding-box level the server reports the first change after each subtract, with its
    extent."""

    def __init__(self, display_name, window_id, trace_path):
        self.trace_path = trace_path
        self.trace_read = 0
        self.presents = 0
        self.display = xdisplay.Display(display_name)
        for extension in ("DAMAGE", "XFIXES"):
            check(self.display.has_extension(extension), f"the X server has no {extension}")
        # Xvfb draws the pointer into the window below it, which would count as changes.
        self.display.xfixes_query_version()
        self.display.screen().root.xfixes_hide_cursor()
        self.display.damage_query_version()
        # python-xlib registers a copy of the event class, so events are told by their code.
        self.event_code = (self.display.query_extension("DAMAGE").first_event +
                           damage.DamageNotifyCode)
        window = self.display.create_resource_object("window", window_id)
        self.damage = window.damage_create(damage.DamageReportBoundingBox)
        self.display.sync()
        self.lock = threading.Lock()
        self.pixels = 0
        self.stopping = False
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    def run(self):
        try:
            while not self.stopping:
                select.select([self.display], [], [], 0.1)
                while self.display.pending_events():
                    self.note(self.display.next_event())
        except (xerror.ConnectionClosedError, OSError):
            pass

    def note(self, event):
        if event.type != self.event_code:
            return
        self.display.damage_subtract(self.damage)
        self.display.flush()
        with self.lock:
            self.pixels += event.area.width * event.area.height

    def count_presents(self):
        with open(self.trace_path, "rb") as trace:
            trace.seek(self.trace_read)
            text = trace.read()
        # A line still being written is read again next time.
        complete = text.rfind(b"\n") + 1
        self.trace_read += complete
        self.presents += text[:complete].count(PRESENT_LINE)
        return self.presents

    def totals(self):
        presents = self.count_presents()
        with self.lock:
            return presents, self.pixels

    def close(self):
        self.stopping = True
        self.thread.join(5)
        close_display(self.display)


def measure(desktop, overlay, seconds, action=None):
    """Processor shares over `seconds`, and the overlay's updates if it runs, while
    action(seconds) runs (or nothing happens)."""
    meter = CpuMeter()
    meter.start(desktop)
    presents, pixels = overlay.totals() if overlay else (0, 0)
    started = now()
    if action:
        action(seconds)
    else:
        time.sleep(seconds)
    elapsed = now() - started
    result = {"seconds": elapsed, "cpu": meter.stop()}
    if overlay:
        presents_after, pixels_after = overlay.totals()
        count = presents_after - presents
        result.update(presents_per_second=count / elapsed,
                      megapixels_per_present=(pixels_after - pixels) / count / 1e6 if count
                      else 0.0,
                      megapixels_per_second=(pixels_after - pixels) / elapsed / 1e6)
    return result


REST_TIMEOUT = 60


def wait_until_still(desktop, timeout=REST_TIMEOUT):
    """Seconds until two screenshots a second apart are the same, or None."""
    started = now()
    previous = [None]

    def still():
        picture = desktop.screenshot().rgb
        same = picture == previous[0]
        previous[0] = picture
        return same
    try:
        wait_for(still, timeout, "the scene to come to rest", interval=1.0)
    except Failure:
        return None
    return now() - started


# ---- input --------------------------------------------------------------------------------

class Sender:
    """Keys and pointer through XTest, each call stamped just before the event is sent."""

    def __init__(self, display_name):
        self.display = xdisplay.Display(display_name)
        check(self.display.has_extension("XTEST"), "the X server has no XTEST extension")

    def keycode(self, letter):
        return self.display.keysym_to_keycode(XK.string_to_keysym(letter))

    def send(self, *events):
        stamp = now()
        for kind, detail, x, y in events:
            self.display.xtest_fake_input(kind, detail=detail, x=x, y=y)
        self.display.sync()
        return stamp

    def key(self, keycode):
        return self.send((X.KeyPress, keycode, 0, 0), (X.KeyRelease, keycode, 0, 0))

    def move(self, x, y):
        return self.send((X.MotionNotify, 0, x, y))

    def button(self, down, button=1):
        return self.send((X.ButtonPress if down else X.ButtonRelease, button, 0, 0))

    def click(self):
        return self.send((X.ButtonPress, 1, 0, 0), (X.ButtonRelease, 1, 0, 0))

    def close(self):
        close_display(self.display)


class InputProbe:
    """The probe's input window and the lines it prints, each stamped on arrival."""

    def __init__(self, desktop, probe):
        self.process = subprocess.Popen(["wine", probe, "input", *map(str, PROBE_RECT)],
                                        cwd=desktop.work, env=desktop.env,
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        desktop.programs.append(Program(self.process, None))
        self.lock = threading.Lock()
        self.lines = []
        threading.Thread(target=self.read, daemon=True).start()
        wait_for(lambda: self.received("clock", 0), 60, "the input probe to start")

    def read(self):
        for raw in self.process.stdout:
            arrival = now()
            kind, *values = raw.decode().split()
            with self.lock:
                self.lines.append((kind, tuple(map(int, values[:-1])), int(values[-1]) / 1e6,
                                   arrival))

    def mark(self):
        with self.lock:
            return len(self.lines)

    def received(self, kind, mark):
        """(values, probe time) of the lines of this kind since mark."""
        with self.lock:
            return [(values, stamp) for k, values, stamp, _ in self.lines[mark:] if k == kind]

    def clock_offset(self):
        """What to add to a probe time to get this script's clock. Both clocks are the same
        one, so every clock line since the start counts: a burst of input may leave none since
        it began, as the probe's timer comes only when no input waits."""
        with self.lock:
            return min(arrival - stamp for kind, _, stamp, arrival in self.lines
                       if kind == "clock")

    def wait_for_count(self, kind, mark, count, timeout):
        """Waits for count lines of kind since mark; returns those that came."""
        try:
            wait_for(lambda: len(self.received(kind, mark)) >= count, timeout,
                     f"{count} {kind} lines from the input probe", interval=0.01)
        except Failure:
            pass
        return self.received(kind, mark)[:count]


def delay_summary(delays, sent):
    result = {"sent": sent, "received": len(delays)}
    if delays:
        result.update(median_ms=percentile(delays, 0.5) * 1e3,
                      p95_ms=percentile(delays, 0.95) * 1e3, max_ms=max(delays) * 1e3)
    return result


def focus_probe(probe, sender):
    """A click on an empty spot of the probe window, so that it has the keyboard."""
    x, y, width, height = PROBE_RECT
    sender.move(x + width - 20, y + height - 20)
    mark = probe.mark()
    sender.click()
    check(probe.wait_for_count("press", mark, 1, 30),
          "the probe window did not receive a click on it")


def key_delays(probe, sender, count=200, rate=100, focus=True):
    letters = [chr(ord("a") + i % 26) for i in range(count)]
    codes = [sender.keycode(letter) for letter in letters]
    if focus:
        focus_probe(probe, sender)
    mark = probe.mark()
    sent = pace(count, rate, lambda i: sender.key(codes[i]))
    got = probe.wait_for_count("key", mark, count, 60 + count / rate)
    offset = probe.clock_offset()
    # Matched in order up to the first key that is not the one sent.
    matched = next((i for i, (values, _) in enumerate(got)
                    if values[0] != ord(letters[i].upper())), len(got))
    return delay_summary([stamp + offset - sent[i] for i, (_, stamp) in enumerate(got[:matched])],
                         count)


def move_delays(probe, sender, count=200, rate=100):
    x, y, width, height = PROBE_RECT
    points = [(x + 20 + (i * 3) % (width - 40), y + 20 + (i * 3) // (width - 40) * 5)
              for i in range(count)]
    check(len(set(points)) == count and all(p[1] < y + height for p in points),
          "the pointer moves do not fit the probe window")
    sender.move(x + 10, y + 10)
    mark = probe.mark()
    sent = dict(zip(points, pace(count, rate, lambda i: sender.move(*points[i]))))
    probe.wait_for_count("move", mark, 1, 30)
    wait_for(lambda: any(v == points[-1] for v, _ in probe.received("move", mark)),
             60 + count / rate, "the last pointer move to reach the probe", interval=0.01)
    offset = probe.clock_offset()
    delays = [stamp + offset - sent[values] for values, stamp in probe.received("move", mark)
              if values in sent]
    return delay_summary(delays, count)


def press_delays(probe, sender, count=50, rate=10):
    focus_probe(probe, sender)
    mark = probe.mark()
    sent = pace(count, rate, lambda i: sender.click())
    got = probe.wait_for_count("press", mark, count, 60 + count / rate)
    offset = probe.clock_offset()
    return delay_summary([stamp + offset - sent[i] for i, (_, stamp) in enumerate(got)], count)


def key_burst(probe, sender, count=200):
    """Seconds from the first of count keys sent at once until the probe has them all."""
    code = sender.keycode("x")
    focus_probe(probe, sender)
    mark = probe.mark()
    started = now()
    sender.send(*[event for _ in range(count)
                  for event in ((X.KeyPress, code, 0, 0), (X.KeyRelease, code, 0, 0))])
    got = probe.wait_for_count("key", mark, count, 120)
    offset = probe.clock_offset()
    result = {"sent": count, "received": len(got)}
    if got:
        result.update(first_s=got[0][1] + offset - started, last_s=got[-1][1] + offset - started)
    return result


# Name, label, measurement, why fewer may arrive than were sent.
INPUT_CASES = (
    ("keys_typing", "50 keys at 10/s", lambda p, s: key_delays(p, s, 50, 10), "lost or reordered"),
    ("keys_fast", "200 keys at 100/s", lambda p, s: key_delays(p, s, 200, 100),
     "lost or reordered"),
    ("moves", "200 pointer moves at 100/s", move_delays, "Windows merges waiting moves"),
    ("presses", "50 left clicks at 10/s", press_delays, "lost"),
)


def input_delays(probe, sender):
    results = {name: measurement(probe, sender) for name, _, measurement, _ in INPUT_CASES}
    results["burst"] = key_burst(probe, sender)
    return results


# ---- the drag -----------------------------------------------------------------------------

def circle_point(t):
    angle = 2 * math.pi * t / CIRCLE_PERIOD
    return (round(CIRCLE_CENTRE[0] + CIRCLE_RADIUS * math.cos(angle)),
            round(CIRCLE_CENTRE[1] + CIRCLE_RADIUS * math.sin(angle)))


def measure_drag(desktop, overlay, sender, seconds, probe):
    """Holds the left button on an undisturbed row of the first start and moves it in circles
    right of the spawn area; measured while it circles, and keys typed into the probe, which
    has the keyboard, meanwhile; then its lag (measure_lag)."""
    focus_probe(probe, sender)
    row = max(ISOLATED, key=lambda r: r[0])
    x, y, _, colour = row
    wait_for_rows(desktop, [row], timeout=10)
    grip = (x + GRIP[0], y + GRIP[1])
    start = circle_point(0)
    sender.move(*grip)
    time.sleep(0.2)
    sender.button(True)
    try:
        steps = POINTER_RATE // 2
        pace(steps, POINTER_RATE,
             lambda i: sender.move(grip[0] + (start[0] - grip[0]) * (i + 1) // steps,
                                   grip[1] + (start[1] - grip[1]) * (i + 1) // steps))

        keys = {}
        typist = Sender(desktop.xvfb.display)

        def type_keys():
            keys["keys_typing"] = key_delays(probe, typist, 50, 10, focus=False)
            keys["keys_fast"] = key_delays(probe, typist, 200, 100, focus=False)

        def circle(duration):
            typing = threading.Thread(target=type_keys)
            typing.start()
            pace(int(duration * POINTER_RATE), POINTER_RATE,
                 lambda i: sender.move(*circle_point(i / POINTER_RATE)))
            typing.join()
        try:
            result = measure(desktop, overlay, max(seconds, 8), circle)
        finally:
            typist.close()
        result["input"] = keys
        margin = CIRCLE_RADIUS + 60
        box = (CIRCLE_CENTRE[0] - margin, CIRCLE_CENTRE[1] - margin,
               CIRCLE_CENTRE[0] + margin, CIRCLE_CENTRE[1] + margin)
        check(find_row(desktop.screenshot(), shade(colour, 1.5), box) is not None,
              "the dragged row is not near the circle: the drag did not hold it")
        progress(f"the dragged row's lag behind the pointer at {LAG_RATE} moves/s")
        lag = measure_lag(desktop, sender, colour, seconds,
                          (int(max(seconds, 8) * POINTER_RATE) - 1) / POINTER_RATE)
    finally:
        sender.button(False)
    return result, lag


# ---- the dragged row's lag ----------------------------------------------------------------

LAG_RATE = 60
LAG_SAMPLE_INTERVAL = 0.1


def grab(display, box):
    """When the screen's pixels inside box (x0, y0, x1, y1) were asked for, and a Picture of
    them of the box's size."""
    x0, y0, x1, y1 = box
    stamp = now()
    data = display.screen().root.get_image(x0, y0, x1 - x0, y1 - y0, X.ZPixmap,
                                           0xFFFFFFFF).data
    pixels = bytearray(len(data) // 4 * 3)
    pixels[0::3], pixels[1::3], pixels[2::3] = data[2::4], data[1::4], data[0::4]
    return stamp, Picture(x1 - x0, y1 - y0, bytes(pixels))


# Where measure_drag takes its row, from the row's rightmost klot.
GRIP = (5, 10)


def lifted_row_grip(picture, box, colour):
    """Where the grip of the lifted row shows in a grab of box, or None."""
    found = find_row(picture, shade(colour, 1.5), (0, 0, picture.width, picture.height))
    return (found[0] + box[0] + GRIP[0], found[1] + box[1] + GRIP[1]) if found else None


def measure_lag(desktop, sender, colour, seconds, since):
    """The held row circled on from circle time since at LAG_RATE moves per second; the
    screen around the circle is grabbed every LAG_SAMPLE_INTERVAL and the lifted row's grip
    found in it, against where the pointer was sent last before the grab. Then the pointer
    holds still until the row does, which gives the lift's own offset."""
    margin = CIRCLE_RADIUS + 60
    box = (CIRCLE_CENTRE[0] - margin, CIRCLE_CENTRE[1] - margin,
           CIRCLE_CENTRE[0] + margin, CIRCLE_CENTRE[1] + margin)
    display = xdisplay.Display(desktop.xvfb.display)
    grabs = []
    stopping = threading.Event()

    def sample():
        while not stopping.wait(LAG_SAMPLE_INTERVAL):
            grabs.append(grab(display, box))
    count = int(max(seconds, 8) * LAG_RATE)
    points = [circle_point(since + (i + 1) / LAG_RATE) for i in range(count)]
    try:
        sampler = threading.Thread(target=sample)
        sampler.start()
        try:
            sent = pace(count, LAG_RATE, lambda i: sender.move(*points[i]))
        finally:
            stopping.set()
            sampler.join()
        still = []
        deadline = now() + 10
        while now() < deadline and (len(still) < 2 or still[-1] != still[-2]):
            time.sleep(0.2)
            still.append(lifted_row_grip(grab(display, box)[1], box, colour))
    finally:
        close_display(display)
    lags = []
    for stamp, picture in grabs:
        shown = lifted_row_grip(picture, box, colour)
        index = bisect.bisect_right(sent, stamp) - 1
        if shown is not None and index >= 0:
            lags.append(math.hypot(shown[0] - points[index][0], shown[1] - points[index][1]))
    result = {"rate": LAG_RATE, "grabs": len(grabs), "found": len(lags),
              "pointer_speed_px_s": 2 * math.pi * CIRCLE_RADIUS / CIRCLE_PERIOD}
    if lags:
        result.update(median_px=percentile(lags, 0.5), p95_px=percentile(lags, 0.95),
                      max_px=max(lags))
    if still and still[-1] is not None:
        result["still_offset_px"] = math.hypot(still[-1][0] - points[-1][0],
                                               still[-1][1] - points[-1][1])
    return result


# ---- the fall -----------------------------------------------------------------------------

FALL_FROM = (1500, 60)
GRAVITY = 10.0
PIXELS_PER_METRE = 66.0


def column_bottom(display, x, colour):
    """The lowest row of the screen's column x that shows colour, or None."""
    data = display.screen().root.get_image(x, 0, 1, SCREEN_HEIGHT, X.ZPixmap, 0xFFFFFFFF).data
    want = bytes((colour[2], colour[1], colour[0]))
    rows = [y for y in range(SCREEN_HEIGHT) if data[y * 4:y * 4 + 3] == want]
    return rows[-1] if rows else None


def measure_fall(exe, probe, template):
    """One klot at FALL_FROM, gravity on, falls to the floor: from the last frame that shows it
    at its start to the first that shows it where it comes to rest, read from one column of
    the screen polled every millisecond, against the free fall's 0.5 g t^2 over the same
    distance."""
    with WineDesktop(exe, None, probe, template, os.path.join(WORK, "artifacts"),
                     "bench-fall") as desktop:
        save_file_of((*FALL_FROM, 1, RED), gravity=True).write(desktop.path(SAVE_FILE))
        display = xdisplay.Display(desktop.xvfb.display)
        try:
            program = desktop.start()
            column = FALL_FROM[0] + 5
            face = rgb(RED)
            top = wait_for(lambda: column_bottom(display, column, face), 60, "the klot to show",
                           interval=0.001)
            samples = [(now(), top)]
            # Until the klot has shown the same place for a second since it left its start.
            while samples[-1][1] == top or now() - next(
                    t for t, b in reversed(samples) if b != samples[-1][1]) < 1.0:
                samples.append((now(), column_bottom(display, column, face)))
                time.sleep(0.001)
                check(now() - samples[0][0] < 30, "the klot did not come to rest in 30 s")
        finally:
            close_display(display)
        final = samples[-1][1]
        left = next(i for i, (_, b) in enumerate(samples) if b != top)
        landed = next(t for t, b in samples if b == final)
        frames = len({b for _, b in samples[left:]})
        sender = Sender(desktop.xvfb.display)
        try:
            sender.key(sender.keycode("Escape"))
        finally:
            sender.close()
        program.wait(30)
    distance = final - top
    took = landed - samples[left - 1][0]
    return {"distance_px": distance, "seconds": took,
            "free_fall_seconds": math.sqrt(2 * distance / PIXELS_PER_METRE / GRAVITY),
            "frames_per_s": frames / took if took > 0 else None}


# ---- the pile -----------------------------------------------------------------------------

# Enough for the first pass to outlast the measuring, a minute under Wine.
PILE_KLOTS = 1500
PILE_SPOT = (900, 500)


def measure_pile(desktop, probe, sender):
    """Klotterin started on a save file of PILE_KLOTS klots on one spot, gravity on, whose
    passes take seconds each: the input delays to the probe while they run, then how long
    Esc takes to end the program."""
    text = ["~g 1", "~d 0"]
    text += [f"{i} {PILE_SPOT[0]} {PILE_SPOT[1]} 1779908 " for i in range(PILE_KLOTS)]
    text += ["-1"] + [f"{i} -1 -1 -1 -1" for i in range(PILE_KLOTS)]
    with open(desktop.path("gamestate.klot"), "w", newline="") as out:
        out.write("".join(line + "\r\n" for line in text))
    program = desktop.start()
    desktop.wait_for_window("Klotterin", 60)
    wait_for(lambda: find_row(desktop.screenshot(), (196, 40, 27),
                              (PILE_SPOT[0] - 100, PILE_SPOT[1] - 100, PILE_SPOT[0] + 100,
                               PILE_SPOT[1] + 100)),
             60, "the pile to show")
    started = now()
    result = {"input": input_delays(probe, sender)}
    result["measured_s"] = now() - started
    # Whether the measuring fell inside one long pass: the overlay's main thread still takes
    # no message a second later.
    asked = desktop.probe_start("passes", "1")
    try:
        asked.wait(1)
        result["pass_still_running"] = False
    except subprocess.TimeoutExpired:
        result["pass_still_running"] = True
    focus_probe(probe, sender)
    sent = sender.key(sender.keycode("Escape"))
    try:
        result["exit_code"] = program.wait(60)
        result["esc_to_exit_s"] = now() - sent
    except Failure:
        result["exit_code"] = None
    return result


# ---- the run ------------------------------------------------------------------------------

def run(exe, template, seconds):
    probe_exe = build_probe()
    make_template_prefix(template)
    results = {"exe": exe, "seconds": seconds, "load_average": os.getloadavg()[0]}
    with WineDesktop(exe, None, probe_exe, template, os.path.join(WORK, "artifacts"), "bench") as desktop:
        sender = Sender(desktop.xvfb.display)
        overlay = None
        try:
            probe = InputProbe(desktop, probe_exe)
            progress("without Klotterin: idle desktop and input delays")
            results["idle_without"] = measure(desktop, None, min(seconds, 5))
            results["input_without"] = input_delays(probe, sender)

            progress("starting Klotterin")
            environment = desktop.env
            desktop.env = dict(environment, WINEDEBUG=PRESENT_TRACE)
            program = desktop.start()
            desktop.env = environment
            desktop.wait_for_window("Klotterin", 60)
            wait_for_klotterin_process(desktop)
            results["settled_after_s"] = wait_until_still(desktop)
            overlay = OverlayUpdates(desktop.xvfb.display, overlay_window(desktop),
                                     program.log.name)
            progress("at rest")
            results["rest"] = measure(desktop, overlay, seconds)
            progress("input delays with Klotterin")
            results["input_with"] = input_delays(probe, sender)
            progress("dragging a row in circles, typing meanwhile")
            results["drag"], results["lag"] = measure_drag(desktop, overlay, sender, seconds,
                                                           probe)

            progress("gravity on")
            check(desktop.probe_run("command", str(GRAVITY_ON)).returncode == 0,
                  "the probe found no Klotterin window to turn gravity on")
            results["gravity_settled_after_s"] = wait_until_still(desktop)
            results["gravity_rest"] = measure(desktop, overlay, seconds)

            focus_probe(probe, sender)
            sender.key(sender.keycode("Escape"))
            results["exit_code"] = program.wait(60)
            overlay.close()
            overlay = None

            progress(f"a pile of {PILE_KLOTS} klots on one spot: input delays during its passes")
            results["pile"] = measure_pile(desktop, probe, sender)
        finally:
            sender.close()
            if overlay:
                overlay.close()
    progress(f"one klot falling from y = {FALL_FROM[1]}")
    results["fall"] = measure_fall(exe, probe_exe, template)
    return results


def progress(text):
    print(f"... {text}", file=sys.stderr, flush=True)


# ---- the report ---------------------------------------------------------------------------

def format_activity(title, result, settled=False):
    lines = [title]
    if settled is not False:
        lines[0] += (f" (came to rest after {settled:.0f} s)" if settled is not None else
                     f" (had not come to rest after {REST_TIMEOUT} s)")
    for name, share in sorted(result["cpu"].items(), key=lambda item: -item[1]):
        if share >= 0.005 or name in ("Klotterin.exe", "whole desktop"):
            lines.append(f"  {name:<22}{share * 100:6.1f} % of one core")
    if "presents_per_second" in result:
        lines.append(f"  {'presents':<22}{result['presents_per_second']:6.1f} per second")
        lines.append(f"  {'X server redrew':<22}{result['megapixels_per_second']:6.1f} Mpx/s "
                     f"({result['megapixels_per_present']:.2f} Mpx per present)")
    return lines


def milliseconds(summary, key):
    return f"{summary[key]:9.1f} ms" if key in summary else f"{'-':>12}"


def format_delay(label, shortfall, without, with_):
    lines = []
    for key, statistic in (("median_ms", "median"), ("p95_ms", "95 %"), ("max_ms", "max")):
        added = ({"added_ms": with_[key] - without[key]} if key in with_ and key in without
                 else {})
        lines.append(f"  {label if statistic == 'median' else '':<28}{statistic:>6} "
                     f"{milliseconds(without, key)} {milliseconds(with_, key)} "
                     f"{milliseconds(added, 'added_ms')}")
    for summary, which in ((without, "without"), (with_, "with")):
        if summary["received"] < summary["sent"]:
            lines.append(f"  {'':<28}{which} Klotterin: {summary['received']} of "
                         f"{summary['sent']} arrived as sent ({shortfall})")
    return lines


def format_burst(without, with_):
    def seconds(summary):
        if "last_s" not in summary:
            return f"{'none':>12}"
        text = f"{summary['last_s']:10.2f} s"
        if summary["received"] < summary["sent"]:
            text += f" (only {summary['received']})"
        return text
    return [f"  {'200 keys sent at once':<28}{'all in':>6} {seconds(without)} {seconds(with_)}"]


def report(results):
    lines = [f"Klotterin under Wine: {results['exe']}",
             f"{results['seconds']:g} s per measurement; load average at the start "
             f"{results['load_average']:.1f} on {os.cpu_count()} cores", ""]
    lines += format_activity("Desktop without Klotterin", results["idle_without"])
    lines += [""] + format_activity("At rest: first-start scene, nothing touched",
                                    results["rest"], results["settled_after_s"])
    lines += [""] + format_activity(
        f"Dragging a row in circles with the left button ({POINTER_RATE} pointer moves/s)",
        results["drag"])
    lines += [""] + format_activity("At rest with gravity on", results["gravity_rest"],
                                    results["gravity_settled_after_s"])
    without, with_ = results["input_without"], results["input_with"]
    lines += ["", "Input to another program (a window of the probe), from sending to receipt",
              f"  {'':<35}{'without':>12} {'with':>12} {'added':>12}"]
    for name, label, _, shortfall in INPUT_CASES:
        lines += format_delay(label, shortfall, without[name], with_[name])
    lines += format_burst(without["burst"], with_["burst"])
    drag = results["drag"]["input"]
    lines += ["", "Keys typed into the probe while a row is dragged",
              f"  {'':<35}{'without':>12} {'dragging':>12} {'added':>12}"]
    for name, label, _, shortfall in INPUT_CASES:
        if name in drag:
            lines += format_delay(label, shortfall, without[name], drag[name])
    pile = results["pile"]
    lines += ["", f"Input to the probe while {PILE_KLOTS} klots piled on one spot make each pass "
              f"long (measured for {pile['measured_s']:.0f} s; "
              + ("the first pass was still running then)" if pile["pass_still_running"] else
                 "the passes had become short by then)"),
              f"  {'':<35}{'without':>12} {'pile':>12} {'added':>12}"]
    for name, label, _, shortfall in INPUT_CASES:
        lines += format_delay(label, shortfall, without[name], pile["input"][name])
    lines += format_burst(without["burst"], pile["input"]["burst"])
    lag = results["lag"]
    lines += ["", f"The dragged row behind the pointer at {lag['rate']} moves/s "
              f"({lag['pointer_speed_px_s']:.0f} px/s), {lag['found']} of {lag['grabs']} grabs"]
    if "median_px" in lag:
        lines.append(f"  median {lag['median_px']:.0f} px, 95 % {lag['p95_px']:.0f} px, "
                     f"max {lag['max_px']:.0f} px; held still, "
                     + (f"{lag['still_offset_px']:.0f} px" if "still_offset_px" in lag else "?"))
    fall = results["fall"]
    lines += ["", f"A fall of {fall['distance_px']} px from y = {FALL_FROM[1]}: "
              f"{fall['seconds']:.2f} s (free fall {fall['free_fall_seconds']:.2f} s), "
              + (f"{fall['frames_per_s']:.1f} frames/s" if fall["frames_per_s"] else "")]
    lines += ["", f"Klotterin's exit code after Esc: {results['exit_code']}",
              (f"Esc during the pile's passes: exit code {pile['exit_code']} after "
               f"{pile['esc_to_exit_s']:.2f} s" if pile["exit_code"] is not None else
               "Esc during the pile's passes: the program had not ended 60 s later")]
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--exe", required=True, help="Klotterin.exe of the Windows build")
    parser.add_argument("--seconds", type=float, default=10.0,
                        help="length of each processor and present measurement")
    parser.add_argument("--template", default=os.path.join(WORK, "template"),
                        help="the Wine prefix to copy (made when missing)")
    parser.add_argument("--json", action="store_true", help="print the figures as JSON")
    args = parser.parse_args()
    # A kill (as `timeout` sends) still ends the desktop's processes on the way out.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("stopped"))
    exe = os.path.abspath(args.exe)
    if not os.path.isfile(exe):
        parser.error(f"no such program: {exe}")
    try:
        results = run(exe, os.path.abspath(args.template), args.seconds)
    except Failure as failure:
        print(f"FAILED: {failure}", file=sys.stderr)
        return 1
    print(json.dumps(results, indent=2) if args.json else report(results))
    return 0


if __name__ == "__main__":
    sys.exit(main())
