#!/usr/bin/python3
"""Measures what a user of the native klotterin feels on a Wayland desktop (sway), counting
the whole cost: the program and the compositor. Not a test: it judges nothing and is not run
by CI or ctest.

    bench/measure_wayland.py [--exe build/release/klotterin] [--seconds N] [--rate MOVES]
                             [--outputs N] [--json] [--pointer P] [--window W]

Everything runs in a session of the end-to-end harness (tests/e2e/wayland_desktop.py): a
headless sway of its own with the pixman renderer, 1920 x 1080 outputs at 60 Hz side by
side, run as nobody; at the end only what it started is stopped.

How each figure is taken:

- Processor share: utime + stime of /proc/PID/stat over the measuring time, for klotterin and
  sway, and their sum.
- Passes, presents, frames and the presents' time: the program's own counts in its progress
  file (frames: the compositor's frame callbacks, one per output refresh that drew a commit).
- The drag: the test's virtual pointer holds the left button on an undisturbed row of the
  first start and moves it in circles, 60 pointer moves per second unless --rate says
  otherwise.
- The fall: a scene of one klot near the top with gravity on; the time from the program's
  first pass to the klot's first frame on the floor, read from a one-pixel column of the
  screen (grim) polled as fast as grim answers, against the free fall's 0.5 g t^2 over the
  same distance.
"""

import argparse
import json
import math
import os
import sys
import time

sys.dont_write_bytecode = True
REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(REPO, "tests", "e2e"))
sys.path.insert(0, os.path.join(REPO, "bench"))

from checks import check, wait_for  # noqa: E402
from first_start import ISOLATED  # noqa: E402
import measure_x11  # noqa: E402
from measure_wine import circle_point, now, pace  # noqa: E402
from pictures import find_row, parse_ppm, rgb, shade, wait_for_rows  # noqa: E402
from save_file import RED, SAVE_FILE, read_save_file, save_file_of  # noqa: E402
from wayland_desktop import WaylandDesktop  # noqa: E402

GRAVITY = 10.0
PIXELS_PER_METRE = 66.0


class Meter(measure_x11.Meter):
    """Processor shares of the named processes and the program's counts over a span, with
    the compositor's frames."""

    def details(self, spent, progress):
        frames = progress.frames - self.progress.frames
        return {
            "frames": frames,
            "frames_per_s": frames / self.result["seconds"],
            "compositor_ms_per_frame": spent["sway"] / frames * 1000 if frames else None,
        }


def measure_drag(desktop, processes, seconds, rate):
    x, y, _, colour = max(ISOLATED, key=lambda r: r[0])
    grip = (x + 5, y + 10)
    start = circle_point(0)
    desktop.press(grip)
    steps = rate // 2
    pace(steps, rate, lambda i: desktop.point_at(grip[0] + (start[0] - grip[0]) * (i + 1) // steps,
                                                 grip[1] + (start[1] - grip[1]) * (i + 1) // steps))
    with Meter(desktop, processes) as meter:
        pace(int(seconds * rate), rate, lambda i: desktop.point_at(*circle_point(i / rate)))
    check(find_row(desktop.screenshot(), shade(colour, 1.5), (1200, 450, 1700, 950)),
          "the dragged row is not near the circle: the drag did not hold it")
    desktop.release()
    return meter.result


def column_bottom(desktop, x, colour):
    """The lowest row of the screen's column x that shows colour, or None."""
    result = desktop.run("grim", "-g", f"{x},0 1x1080", "-t", "ppm", "-")
    picture = parse_ppm(result.stdout)
    rows = [y for y in range(picture.height) if picture.pixel(0, y) == colour]
    return rows[-1] if rows else None


def measure_fall(exe, pointer, window, artifacts):
    """One klot falls from near the top to the floor with gravity on."""
    with WaylandDesktop(exe, pointer, window, artifacts, "bench-fall") as desktop:
        x = 1500
        save_file_of((x, 60, 1, RED), gravity=True).write(desktop.path(SAVE_FILE))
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
            samples.append((t, column_bottom(desktop, x + 5, face), progress.frames))
            if progress.resting and first_pass is not None:
                break
        final = samples[-1][1]
        landed = next(t for t, bottom, _ in samples if bottom == final)
        start_bottom = next(b for _, b, _ in samples if b is not None)
        falling = [(t, f) for t, b, f in samples if first_pass <= t <= landed]
        desktop.end_program(program)
        saved = read_save_file(desktop.path(SAVE_FILE))
    distance = final - start_bottom
    return {"distance_px": distance, "seconds": landed - first_pass,
            "free_fall_seconds": math.sqrt(2 * distance / PIXELS_PER_METRE / GRAVITY),
            "frames_per_s": (falling[-1][1] - falling[0][1]) / (falling[-1][0] - falling[0][0])
            if len(falling) > 1 and falling[-1][0] > falling[0][0] else None,
            "samples": len(samples), "saved_at": saved.klots[0][:2]}


def run(exe, pointer, window, seconds, rate, outputs):
    artifacts = os.path.join(REPO, "build", "wayland-bench")
    layout = tuple((1920, 1080, 1920 * i, 0) for i in range(outputs))
    results = {"exe": exe, "rate": rate, "outputs": outputs,
               "load_average": os.getloadavg()[0]}
    with WaylandDesktop(exe, pointer, window, artifacts, "bench", outputs=layout) as desktop:
        program = desktop.start_and_wait_for_window()
        processes = {"klotterin": program.process.pid, "sway": desktop.sway.pid}
        wait_for_rows(desktop, ISOLATED)
        desktop.wait_for_rest()
        print("... at rest", file=sys.stderr)
        with Meter(desktop, processes) as rest:
            time.sleep(seconds)
        results["rest"] = rest.result
        print("... dragging a row in circles", file=sys.stderr)
        results["drag"] = measure_drag(desktop, processes, seconds, rate)
        desktop.end_program(program)
    print("... the fall", file=sys.stderr)
    results["fall"] = measure_fall(exe, pointer, window, artifacts)
    return results


def report(r):
    def cpu(result):
        return ", ".join(f"{name} {share:.1f} %" for name, share in result["cpu_percent"].items())
    lines = [f"klotterin on sway ({r['outputs']} output(s), load {r['load_average']:.1f})"]
    for title, key in (("at rest", "rest"), (f"dragging a row at {r['rate']} moves/s", "drag")):
        m = r[key]
        present = (f", {m['present_ms']:.3f} ms per present" if m["present_ms"] else "")
        compositor = (f", {m['compositor_ms_per_frame']:.2f} ms of sway's per frame"
                      if m["compositor_ms_per_frame"] else "")
        lines.append(f"  {title}: {m['frames_per_s']:.1f} frames/s, "
                     f"{m['presents_per_s']:.1f} presents/s, {m['passes_per_s']:.1f} passes/s"
                     f"{present}{compositor}; {cpu(m)}")
    f = r["fall"]
    rate = f"{f['frames_per_s']:.1f}" if f["frames_per_s"] else "?"
    lines.append(f"  fall of {f['distance_px']} px: {f['seconds']:.2f} s "
                 f"(free fall {f['free_fall_seconds']:.2f} s), {rate} frames/s, "
                 f"{f['samples']} samples")
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser()
    # The release build has no tests: the test's clients come from the linux preset's.
    helpers = os.path.join(REPO, "build", "linux", "tests", "e2e")
    parser.add_argument("--exe", default=os.path.join(REPO, "build", "release", "klotterin"))
    parser.add_argument("--pointer", default=os.path.join(helpers, "klotterin_wayland_pointer"))
    parser.add_argument("--window", default=os.path.join(helpers, "klotterin_wayland_window"))
    parser.add_argument("--seconds", type=float, default=10.0)
    parser.add_argument("--rate", type=int, default=60, help="pointer moves per second")
    parser.add_argument("--outputs", type=int, default=1)
    parser.add_argument("--json", action="store_true")
    args = parser.parse_args()
    results = run(os.path.abspath(args.exe), os.path.abspath(args.pointer),
                  os.path.abspath(args.window), args.seconds, args.rate, args.outputs)
    print(json.dumps(results, indent=2) if args.json else report(results))
    return 0


if __name__ == "__main__":
    sys.exit(main())
