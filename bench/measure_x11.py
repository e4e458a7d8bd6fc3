#!/usr/bin/python3
"""Measures what a user of the native klotterin feels on an X11 desktop, counting the whole
cost: the program, the X server and the compositing manager. Not a test: it judges nothing
and is not run by CI or ctest.

    bench/measure_x11.py [--exe build/release/klotterin] [--seconds N] [--rate MOVES]
                         [--no-compositor] [--parts PART,...] [--json]

PART is one of first-start (at rest and the drag), fall, scenes, dense and memory; all by
default.

Everything runs on a display of the end-to-end harness (tests/e2e/x11_desktop.py): an Xvfb
of its own (1920 x 1080, 60 Hz), xcompmgr unless --no-compositor, and folders of its own; at
the end only what it started is stopped.

How each figure is taken:

- Processor share: utime + stime of /proc/PID/stat over the measuring time, for klotterin,
  Xvfb and xcompmgr, and their sum.
- Presents and their time: the program's own counts on its window (_KLOTTERIN_PROGRESS:
  passes, presents, resting, microseconds spent presenting: the copy and put of the changed
  rectangle, the shape's update for it, and a wait for the server only where it has not yet
  finished reading the last put).
- The server's time per present: the X server's processor time over the measuring time
  (which includes the pointer's moves) divided by the presents.
- The drag: XTest holds the left button on an undisturbed row of the first start and moves
  it in circles, 60 pointer moves per second unless --rate says otherwise
  (bench/measure_wine.py moves at 100 per second).
- The scene's size: the same drag over a still scene of 100, 1,000 and 3,000 klots (gravity
  off, on slots of a grid beside the circle the row moves on, drawn with a fixed seed).
- The dense files (tests/e2e/save_file.py's dense_save_files, gravity on): the time from the start
  to the first present and to rest, and the presents per second meanwhile.
- Resident memory: VmRSS of the program at rest on the first-start scene, at 1920 x 1080 and
  3840 x 2160.
- The fall: a scene of one klot near the top with gravity on; the time from the program's
  first pass to the klot's first frame on the floor, read from a one-pixel column of the
  screen polled every millisecond, against the free fall's 0.5 g t^2 over the same distance.
"""

import argparse
import json
import math
import os
import random
import sys
import time

sys.dont_write_bytecode = True
REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(REPO, "tests", "e2e"))
sys.path.insert(0, os.path.join(REPO, "bench"))

from Xlib import X  # noqa: E402

from checks import check, wait_for  # noqa: E402
from first_start import ISOLATED  # noqa: E402
from pictures import find_row, rgb, shade, wait_for_rows  # noqa: E402
from save_file import (BLUE, RED, SAVE_FILE, dense_save_files, read_save_file,  # noqa: E402
                       save_file_of)
from measure_wine import Sender, circle_point, cpu_seconds, now, pace  # noqa: E402
from x11_desktop import X11Desktop  # noqa: E402

PARTS = ("first-start", "fall", "scenes", "dense", "memory")
SCENE_SIZES = (100, 1000, 3000)
# Where the dragged row circles (measure_wine.CIRCLE_*), widened by the row's own extent.
DRAG_AREA = (1200, 450, 1700, 950)
GRAVITY = 10.0
PIXELS_PER_METRE = 66.0


class Meter:
    """Processor shares of the named processes, presents and present time over a span."""

    def __init__(self, desktop, processes):
        self.desktop = desktop
        self.processes = processes

    def __enter__(self):
        self.cpu = {name: cpu_seconds(pid) for name, pid in self.processes.items()}
        self.progress = self.desktop.progress()
        self.started = now()
        return self

    def __exit__(self, *exception):
        elapsed = now() - self.started
        progress = self.desktop.progress()
        spent = {name: cpu_seconds(pid) - self.cpu[name] for name, pid in self.processes.items()}
        shares = {name: seconds / elapsed * 100 for name, seconds in spent.items()}
        shares["whole cost"] = sum(shares.values())
        presents = progress.presents - self.progress.presents
        micros = progress.present_us - self.progress.present_us
        self.result = {
            "seconds": elapsed, "cpu_percent": shares, "presents": presents,
            "presents_per_s": presents / elapsed,
            "passes_per_s": (progress.passes - self.progress.passes) / elapsed,
            "present_ms": micros / presents / 1000 if presents else None,
        }
        self.result.update(self.details(spent, progress))
        return False

    def details(self, spent, progress):
        """What this display's server adds to the result."""
        presents = progress.presents - self.progress.presents
        return {"server_ms_per_present": spent["Xvfb"] / presents * 1000 if presents else None}


def measure_drag(desktop, processes, seconds, rate, row=None):
    x, y, _, colour = row or max(ISOLATED, key=lambda r: r[0])
    grip = (x + 5, y + 10)
    start = circle_point(0)
    sender = Sender(desktop.xvfb.display)
    try:
        sender.move(*grip)
        time.sleep(0.2)
        sender.button(True)
        steps = rate // 2
        pace(steps, rate,
             lambda i: sender.move(grip[0] + (start[0] - grip[0]) * (i + 1) // steps,
                                   grip[1] + (start[1] - grip[1]) * (i + 1) // steps))
        with Meter(desktop, processes) as meter:
            pace(int(seconds * rate), rate, lambda i: sender.move(*circle_point(i / rate)))
        check(find_row(desktop.screenshot(), shade(colour, 1.5), (1200, 450, 1700, 950)),
              "the dragged row is not near the circle: the drag did not hold it")
    finally:
        sender.button(False)
        sender.close()
    return meter.result


def column_bottom(desktop, x, colour):
    """The lowest row of the screen's column x that shows colour, or None."""
    image = desktop.x.screen().root.get_image(x, 0, 1, 1080, X.ZPixmap, 0xFFFFFFFF)
    data = image.data
    want = bytes((colour[2], colour[1], colour[0]))
    rows = [y for y in range(1080) if data[y * 4:y * 4 + 3] == want]
    return rows[-1] if rows else None


def measure_fall(exe, artifacts):
    """One klot falls from near the top to the floor with gravity on."""
    with X11Desktop(exe, artifacts, "bench-fall") as desktop:
        top = 60
        x = 1500
        scene = save_file_of((x, top, 1, RED), gravity=True)
        scene.write(desktop.path(SAVE_FILE))
        program = desktop.start()
        face = rgb(RED)
        wait_for(lambda: desktop.progress(), 30, "the overlay")
        samples = []
        first_pass = None
        while True:
            progress = desktop.progress()
            t = now()
            if first_pass is None and progress.passes >= 1:
                first_pass = t
            bottom = column_bottom(desktop, x + 5, face)
            samples.append((t, bottom, progress.presents))
            if progress.resting and first_pass is not None:
                break
            time.sleep(0.001)
        final = samples[-1][1]
        landed = next(t for t, bottom, _ in samples if bottom == final)
        start_bottom = next(b for _, b, _ in samples if b is not None)
        distance = final - start_bottom
        falling = [(t, p) for t, b, p in samples if first_pass <= t <= landed]
        desktop.key("Escape")
        program.wait(30)
        saved = read_save_file(desktop.path(SAVE_FILE))
    ideal = math.sqrt(2 * distance / PIXELS_PER_METRE / GRAVITY)
    took = landed - first_pass
    return {"distance_px": distance, "seconds": took, "free_fall_seconds": ideal,
            "presents_per_s": (falling[-1][1] - falling[0][1]) / (falling[-1][0] - falling[0][0])
            if len(falling) > 1 and falling[-1][0] > falling[0][0] else None,
            "saved_at": saved.klots[0][:2]}


def resident_mib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return None


def start_compositor(desktop, processes):
    manager = desktop.helper("xcompmgr")
    wait_for(lambda: desktop.x.get_selection_owner(
        desktop.x.intern_atom("_NET_WM_CM_S0")) != X.NONE, 30, "xcompmgr")
    processes["xcompmgr"] = manager.pid


def still_scene(size):
    """A row where the drag circles, and size - 1 more klots in a grid beside its circle, each
    on a slot drawn at random with a fixed seed."""
    start = circle_point(0)
    row = (start[0] - 5, start[1] - 10, 1, RED)
    scene = save_file_of(row)
    slots = [(x, y) for y in range(40, 1020, 28) for x in range(30, 1900, 18)
             if not (DRAG_AREA[0] - 10 <= x <= DRAG_AREA[2] + 10 and
                     DRAG_AREA[1] - 10 <= y <= DRAG_AREA[3] + 10)]
    for x, y in random.Random(size).sample(slots, size - 1):
        scene.klots.append((x, y, BLUE))
        scene.links.append((-1, -1, -1, -1))
    return scene, row


def measure_first_start(exe, artifacts, seconds, rate, compositor):
    with X11Desktop(exe, artifacts, "bench") as desktop:
        processes = {"Xvfb": desktop.xvfb.process.pid}
        if compositor:
            start_compositor(desktop, processes)
        program = desktop.start_and_wait_for_window()
        processes["klotterin"] = program.process.pid
        wait_for_rows(desktop, ISOLATED)
        desktop.wait_for_rest()
        print("... at rest", file=sys.stderr)
        with Meter(desktop, processes) as rest:
            time.sleep(seconds)
        result = {"rest": rest.result}
        print("... dragging a row in circles", file=sys.stderr)
        result["drag"] = measure_drag(desktop, processes, seconds, rate)
        desktop.key("Escape")
        result["exit_code"] = program.wait(30)
    return result


def measure_scene_drag(exe, artifacts, seconds, rate, compositor, size):
    with X11Desktop(exe, artifacts, f"bench-scene-{size}") as desktop:
        processes = {"Xvfb": desktop.xvfb.process.pid}
        if compositor:
            start_compositor(desktop, processes)
        scene, row = still_scene(size)
        scene.write(desktop.path(SAVE_FILE))
        program = desktop.start_and_wait_for_window()
        processes["klotterin"] = program.process.pid
        desktop.wait_for_rest(120)
        result = measure_drag(desktop, processes, seconds, rate, row)
        desktop.key("Escape")
        program.wait(60)
    return result


def measure_dense(exe, artifacts, compositor, name, scene, timeout=90):
    """From the start to the first present and to rest, polled every 10 ms."""
    with X11Desktop(exe, artifacts, f"bench-dense-{name}") as desktop:
        processes = {}
        if compositor:
            start_compositor(desktop, processes)
        scene.write(desktop.path(SAVE_FILE))
        started = now()
        program = desktop.start()
        shown = rested = None
        presents = 0
        while now() - started < timeout and program.running():
            progress = desktop.progress()
            if progress is not None:
                if shown is None and progress.presents > 0:
                    shown = now() - started
                presents = progress.presents
                if progress.resting:
                    rested = now() - started
                    break
            time.sleep(0.01)
        took = rested if rested is not None else now() - started
        result = {"first_present_s": shown, "rest_s": rested,
                  "presents_per_s": presents / took if took else None}
        desktop.key("Escape")
        program.wait(60)
    return result


def measure_memory(exe, artifacts, size):
    with X11Desktop(exe, artifacts, f"bench-memory-{size[0]}", size=size) as desktop:
        program = desktop.start_and_wait_for_window()
        desktop.wait_for_rest()
        resident = resident_mib(program.process.pid)
        desktop.key("Escape")
        program.wait(30)
    return resident


def run(exe, seconds, rate, compositor, parts):
    artifacts = os.path.join(REPO, "build", "x11-bench")
    results = {"exe": exe, "compositor": compositor, "rate": rate,
               "load_average": os.getloadavg()[0]}
    if "first-start" in parts:
        results.update(measure_first_start(exe, artifacts, seconds, rate, compositor))
    if "fall" in parts:
        print("... the fall", file=sys.stderr)
        results["fall"] = measure_fall(exe, artifacts)
    if "scenes" in parts:
        results["scenes"] = {}
        for size in SCENE_SIZES:
            print(f"... dragging over {size} klots", file=sys.stderr)
            results["scenes"][size] = measure_scene_drag(exe, artifacts, seconds, rate,
                                                         compositor, size)
    if "dense" in parts:
        results["dense"] = {}
        for name, scene in dense_save_files().items():
            print(f"... the {name} file, gravity on", file=sys.stderr)
            scene.gravity = True
            results["dense"][name] = measure_dense(exe, artifacts, compositor, name, scene)
    if "memory" in parts:
        print("... resident memory", file=sys.stderr)
        results["resident_mib"] = {f"{w}x{h}": measure_memory(exe, artifacts, (w, h))
                                   for w, h in ((1920, 1080), (3840, 2160))}
    return results


def report(r):
    def cpu(result):
        return ", ".join(f"{name} {share:.1f} %" for name, share in result["cpu_percent"].items())
    def span(title, m):
        present = (f", {m['present_ms']:.3f} ms per present, "
                   f"{m['server_ms_per_present']:.3f} ms of the server's"
                   if m["present_ms"] else "")
        return (f"  {title}: {m['presents_per_s']:.1f} presents/s, "
                f"{m['passes_per_s']:.1f} passes/s{present}; {cpu(m)}")

    def seconds(value):
        return f"{value:.2f} s" if value is not None else "never"

    lines = [f"klotterin ({'xcompmgr' if r['compositor'] else 'no compositor'}, "
             f"load {r['load_average']:.1f})"]
    if "rest" in r:
        lines.append(span("at rest", r["rest"]))
        lines.append(span(f"dragging a row at {r['rate']} moves/s", r["drag"]))
        lines.append(f"  exit code {r['exit_code']}")
    if "fall" in r:
        f = r["fall"]
        rate = f"{f['presents_per_s']:.1f}" if f["presents_per_s"] else "?"
        lines.append(f"  fall of {f['distance_px']} px: {f['seconds']:.2f} s "
                     f"(free fall {f['free_fall_seconds']:.2f} s), {rate} presents/s")
    for size, m in r.get("scenes", {}).items():
        lines.append(span(f"dragging over {size} klots", m))
    for name, d in r.get("dense", {}).items():
        rate = f"{d['presents_per_s']:.1f}" if d["presents_per_s"] else "?"
        lines.append(f"  3,000 {name}, gravity on: first present {seconds(d['first_present_s'])}"
                     f", at rest {seconds(d['rest_s'])}, {rate} presents/s")
    for screen, mib in r.get("resident_mib", {}).items():
        lines.append(f"  resident at rest, {screen}: {mib:.1f} MiB")
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--exe", default=os.path.join(REPO, "build", "release", "klotterin"))
    parser.add_argument("--seconds", type=float, default=10.0)
    parser.add_argument("--rate", type=int, default=60, help="pointer moves per second")
    parser.add_argument("--no-compositor", action="store_true")
    parser.add_argument("--parts", default=",".join(PARTS),
                        help="comma-separated, of: " + ", ".join(PARTS))
    parser.add_argument("--json", action="store_true")
    args = parser.parse_args()
    parts = args.parts.split(",")
    check(all(part in PARTS for part in parts), f"--parts takes {', '.join(PARTS)}")
    results = run(os.path.abspath(args.exe), args.seconds, args.rate, not args.no_compositor,
                  parts)
    print(json.dumps(results, indent=2) if args.json else report(results))
    return 0


if __name__ == "__main__":
    sys.exit(main())
