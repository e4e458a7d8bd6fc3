#!/usr/bin/python3
"""End-to-end cases for Klotterin.exe under Wine on a display at 150 % (LogPixels 144 in the
case's own prefix): the overlay draws and takes presses in physical pixels, while the scene,
its file and every drag stay in logical ones.

    win32_scale_cases.py --list
    win32_scale_cases.py --exe EXE --version V --probe PROBE --template DIR [--artifacts DIR] CASE
"""

import subprocess
import sys

sys.dont_write_bytecode = True

import cases
from cases import PROBE_COLOUR, SAVE_FILE, row_scene
from harness import BLUE, RED, check, read_scene, rgb, shade
from scale_cases import (check_kept_in_logical_pixels, end_with_escape,
                         presses_on_the_edge_are_taken, wait_for_face)

BLACK = (0, 0, 0)
PERCENT = 150


def set_log_pixels(desktop, dpi):
    """The system's DPI as the display settings write it; Wine's programs read it as they
    start, so the desktop process is started anew."""
    key = "HKCU\\Control Panel\\Desktop"
    result = desktop.run_wine("reg", "add", key, "/v", "LogPixels", "/t", "REG_DWORD", "/d",
                              str(dpi), "/f")
    check(result.returncode == 0, "LogPixels could not be set")
    subprocess.run(["wineserver", "--kill"], env=desktop.env, timeout=60)
    subprocess.run(["wineserver", "--wait"], env=desktop.env, timeout=60)


def device(logical):
    """The first device pixel that shows the logical pixel (the one under its centre)."""
    return -((100 - 2 * PERCENT * logical) // 200)


def face(x, y, klots=1):
    """Where a row of klots from (x, y) shows its face colour: inside its shading lines and
    outline."""
    return (device(x + 1), device(y + 1), device(x + 15 * klots), device(y + 18))


def screen_point(x, y):
    """The device pixel that shows logical pixel (x, y)."""
    return (device(x), device(y))


# ---- cases -----------------------------------------------------------------------------

def drawn_at_one_and_a_half_times_and_pressed_at_its_edge(desktop):
    """At 150 % a klot is 1.5 times its size in device pixels with sharp edges; a press on its
    outline's last device pixel is taken, one a device pixel beside it reaches the window
    below; the file keeps logical pixels."""
    set_log_pixels(desktop, 144)
    klot = (400, 200)
    row_scene((*klot, 1, RED)).write(desktop.path(SAVE_FILE))
    target = (550, 250)
    desktop.probe_start("target", str(target[0]), str(target[1]), "200", "150")
    desktop.wait_for_window("probe target 0")
    program = desktop.start_and_wait_for_window()
    x0, y0, x1, y1 = face(*klot)
    # From the face's top row down: a stud's wall shows the face colour too.
    picture = wait_for_face(desktop, RED, (x0 - 10, y0, x1 + 10, y1 + 10), (x0, y0, x1, y1),
                            "the klot drawn at 1.5 times its size")
    check(picture.count(rgb(RED), x0, y0, x1, y1) == (x1 - x0) * (y1 - y0),
          "the klot's face is not one colour to its edges")
    right, bottom = device(klot[0] + 16), device(klot[1] + 19)
    for column in range(x1, right):
        check(picture.pixel(column, y0 + 10) == BLACK, f"no outline at device column {column}")
    for row in range(y1, bottom):
        check(picture.pixel(x0 + 10, row) == BLACK, f"no outline at device row {row}")
    check(picture.pixel(right, y0 + 10) == PROBE_COLOUR and
          picture.pixel(x0 + 10, bottom) == PROBE_COLOUR,
          "the window below does not show right beside the klot")
    for presses, (x, y) in enumerate(((right, y0 + 10), (x0 + 10, bottom)), 1):
        desktop.click(x, y)
        desktop.wait_for_window(f"probe target {presses} at {x - target[0]},{y - target[1]}",
                                timeout=10)
    presses_on_the_edge_are_taken(desktop, ((right - 1, y0 + 10), (x0 + 10, bottom - 1)),
                                  (740, 390), "probe target 3 at 190,140")
    end_with_escape(desktop, program)
    check_kept_in_logical_pixels(desktop, klot)


def drags_and_joins_in_logical_pixels(desktop):
    """At 150 % a drag moves a row by two thirds of the device pixels the pointer moves;
    brought over another row it shows snapped 21 logical pixels above it, and the release
    joins the two where the preview showed."""
    set_log_pixels(desktop, 144)
    mover = (415, 300, 2, RED)
    target = (815, 600, 2, BLUE)
    row_scene(mover, target).write(desktop.path(SAVE_FILE))
    program = desktop.start_and_wait_for_window()
    wait_for_face(desktop, BLUE, (1150, 900, 1280, 950), face(800, 600, 2),
                  "the target row at 1.5 times its size")
    lifted = shade(RED, 1.5)
    desktop.press(screen_point(420, 310))
    desktop.move(screen_point(420, 310), screen_point(820, 480), steps=25)
    wait_for_face(desktop, lifted, (1150, 690, 1280, 895), face(801, 470, 2),
                  "the lifted row high above the other one", tolerance=8)
    desktop.move(screen_point(820, 480), screen_point(820, 580), steps=20)
    wait_for_face(desktop, lifted, (1150, 840, 1280, 895), face(801, 570, 2),
                  "the lifted row above the other one", tolerance=8)
    desktop.move(screen_point(820, 580), screen_point(821, 580), steps=1)
    wait_for_face(desktop, lifted, (1150, 869, 1280, 895), face(800, 579, 2),
                  "the row shown snapped 21 logical pixels above the other one")
    desktop.release()
    end_with_escape(desktop, program)
    saved = read_scene(desktop.path(SAVE_FILE))
    joined = sorted(k[:2] for k in saved.klots)
    check(joined == [(800, 582), (800, 600), (815, 582), (815, 600)],
          f"the rows did not join where the preview showed: {saved.klots}")


CASES = {case.__name__: case for case in (
    drawn_at_one_and_a_half_times_and_pressed_at_its_edge,
    drags_and_joins_in_logical_pixels,
)}


if __name__ == "__main__":
    sys.exit(cases.main(CASES, {}))
