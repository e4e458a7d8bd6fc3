#!/usr/bin/python3
"""End-to-end cases for the native klotterin on a scaled X desktop: the overlay draws and takes
presses in device pixels, while the scene, its file and every drag stay in logical ones. Each
case runs on a 3840 x 2160 display of its own.

    scale_cases.py --list
    scale_cases.py --exe KLOTTERIN [--artifacts DIR] CASE
"""

import subprocess
import sys

sys.dont_write_bytecode = True

from cases import PROBE_COLOUR, SAVE_FILE, REST_PASSES, row_scene
from harness import BLUE, RED, Failure, check, read_scene, rgb, shade, wait_for
import x11_cases

SCREEN = (3840, 2160)
BLACK = (0, 0, 0)


def set_dpi(desktop, dpi):
    """The resource database's Xft.dpi, as a desktop's settings write it."""
    subprocess.run(["xrdb", "-nocpp", "-merge"], input=f"Xft.dpi:\t{dpi}\n", text=True,
                   env=desktop.env, check=True, timeout=30)


def face_box(picture, face, box):
    """The box (x0, y0, x1, y1) round the pixels of exactly this colour inside box, or None.
    A stud's wall shows the face colour too: a box from a klot's top row on leaves it out."""
    want = face if isinstance(face, tuple) else rgb(face)
    points = [(x, y) for y in range(box[1], box[3]) for x in range(box[0], box[2])
              if picture.pixel(x, y) == want]
    if not points:
        return None
    xs, ys = [p[0] for p in points], [p[1] for p in points]
    return (min(xs), min(ys), max(xs) + 1, max(ys) + 1)


def near(found, expected, tolerance):
    return found is not None and all(abs(a - b) <= tolerance for a, b in zip(found, expected))


def wait_for_face(desktop, face, box, expected, what, tolerance=0):
    """Waits for the face pixels inside box to lie at expected (within tolerance device
    pixels) and to stay where they are for the program's next passes; returns the
    screenshot. A dragged body follows the pointer on a spring, so rest is judged in passes."""
    def there():
        found = face_box(desktop.screenshot(), face, box)
        if not near(found, expected, tolerance):
            return None
        desktop.wait_for_passes(REST_PASSES)
        picture = desktop.screenshot()
        return picture if face_box(picture, face, box) == found else None
    try:
        return wait_for(there, 60, what, interval=0.2)
    except Failure:
        found = face_box(desktop.last_picture, face, box)
        raise Failure(f"{what}: the face is at {found}, not at {expected}")


def doubled_face(x, y):
    """Where a klot's face colour shows at 200 % for a klot at (x, y): inside its top and left
    shading lines (two device pixels each) and its right and bottom outline."""
    return (2 * x + 2, 2 * y + 2, 2 * x + 30, 2 * y + 36)


def presses_on_the_edge_are_taken(desktop, edge, far, counted):
    """The outline's last device pixels are the klot's: a press on each, then one far off on
    the window below, which must count that one as the press after those it saw before."""
    for point in edge:
        desktop.click(*point)
    desktop.click(*far)
    try:
        desktop.wait_for_window(counted, timeout=10)
    except Failure:
        raise Failure("a press on the klot's edge reached the window below")


def check_kept_in_logical_pixels(desktop, klot):
    saved = read_scene(desktop.path(SAVE_FILE))
    check([k[:2] for k in saved.klots] == [klot], f"the file does not keep logical pixels: "
          f"{saved.klots}")


def end_with_escape(desktop, program):
    desktop.key("Escape")
    check(program.wait(30) == 0, "Esc did not end the program with exit code 0")


# ---- cases -----------------------------------------------------------------------------

def drawn_at_twice_the_size_and_pressed_at_its_edge(desktop):
    """At Xft.dpi 192 a klot is 30 x 36 device pixels with sharp edges; a press on its last
    drawn device pixel is taken, one a device pixel beside it reaches the window below; the
    file keeps logical pixels."""
    set_dpi(desktop, 192)
    klot = (700, 300)
    row_scene((*klot, 1, RED)).write(desktop.path(SAVE_FILE))
    desktop.probe("target", 1300, 500, 300, 300)
    desktop.wait_for_window("probe target 0 0")
    program = desktop.start_and_wait_for_window()
    picture = wait_for_face(desktop, RED, (1300, 600, 1600, 800), doubled_face(*klot),
                            "the klot drawn at twice its size")
    x0, y0, x1, y1 = doubled_face(*klot)
    check(picture.count(rgb(RED), x0, y0, x1, y1) == (x1 - x0) * (y1 - y0),
          "the klot's face is not one colour to its edges")
    for right in (x1, x1 + 1):
        check(picture.pixel(right, y0 + 10) == BLACK, f"no outline at device column {right}")
    for bottom in (y1, y1 + 1):
        check(picture.pixel(x0 + 10, bottom) == BLACK, f"no outline at device row {bottom}")
    check(picture.pixel(x1 + 2, y0 + 10) == PROBE_COLOUR and
          picture.pixel(x0 + 10, y1 + 2) == PROBE_COLOUR,
          "the window below does not show right beside the klot")
    desktop.click(x1 + 2, y0 + 10)
    desktop.wait_for_window("probe target 1 0", timeout=10)
    desktop.click(x0 + 10, y1 + 2)
    desktop.wait_for_window("probe target 2 0", timeout=10)
    presses_on_the_edge_are_taken(desktop, ((x1 + 1, y0 + 10), (x0 + 10, y1 + 1)), (1590, 790),
                                  "probe target 3 0")
    end_with_escape(desktop, program)
    check_kept_in_logical_pixels(desktop, klot)


def drags_snap_twenty_one_logical_pixels_above(desktop):
    """At 200 % a drag moves a row by half the device pixels the pointer moves; brought over
    another row it shows snapped 21 logical pixels (42 device pixels) above it, and the
    release joins the two where the preview showed."""
    set_dpi(desktop, 192)
    mover = (415, 300, 2, RED)
    target = (815, 600, 2, BLUE)
    row_scene(mover, target).write(desktop.path(SAVE_FILE))
    program = desktop.start_and_wait_for_window()
    wait_for_face(desktop, BLUE, (1500, 1200, 1700, 1300), (1602, 1202, 1660, 1236),
                  "the target row at twice its size")
    lifted = shade(RED, 1.5)
    desktop.press((840, 620))
    desktop.move((840, 620), (1640, 960), steps=25)
    wait_for_face(desktop, lifted, (1500, 939, 1700, 1199), (1604, 942, 1662, 976),
                  "the lifted row high above the other one", tolerance=10)
    desktop.move((1640, 960), (1640, 1160), steps=20)
    wait_for_face(desktop, lifted, (1500, 1139, 1700, 1199), (1604, 1142, 1662, 1176),
                  "the lifted row above the other one", tolerance=10)
    desktop.move((1640, 1160), (1642, 1160), steps=1)
    # The mover's face shows from its left klot's face corner, 21 logical pixels above the
    # target's top: logical (800, 579).
    wait_for_face(desktop, lifted, (1500, 1158, 1700, 1199), (1602, 1160, 1660, 1194),
                  "the row shown snapped 21 logical pixels above the other one")
    desktop.release()
    end_with_escape(desktop, program)
    saved = read_scene(desktop.path(SAVE_FILE))
    joined = sorted(k[:2] for k in saved.klots)
    check(joined == [(800, 582), (800, 600), (815, 582), (815, 600)],
          f"the rows did not join where the preview showed: {saved.klots}")


def a_new_dpi_redraws_and_moves_no_klot(desktop):
    """The desktop's DPI changed while it runs: the klots are drawn at the new scale where they
    were, and the file keeps them where they were."""
    klots = ((700, 300, 1, RED), (1300, 700, 2, BLUE))
    row_scene(*klots).write(desktop.path(SAVE_FILE))
    program = desktop.start_and_wait_for_window()
    wait_for_face(desktop, RED, (650, 300, 750, 350), (701, 301, 715, 318),
                  "the klot at 100 %")
    set_dpi(desktop, 192)
    wait_for_face(desktop, RED, (1300, 600, 1600, 800), doubled_face(700, 300),
                  "the klot redrawn at 200 % in its place")
    end_with_escape(desktop, program)
    saved = read_scene(desktop.path(SAVE_FILE))
    check(sorted(k[:2] for k in saved.klots) == [(700, 300), (1285, 700), (1300, 700)],
          f"a klot moved: {saved.klots}")


def full_screen_is_judged_in_device_pixels(desktop):
    """Windows are measured in device pixels, so the monitors are too: a window covering the
    scaled screen is full screen, and so is one stated full screen whose centre lies in the
    monitor's device pixels but outside as many pixels as the screen has logical ones. The
    klots stand aside for each, and come back where they were when it goes."""
    set_dpi(desktop, 192)
    klot = (700, 300)
    row_scene((*klot, 1, RED)).write(desktop.path(SAVE_FILE))
    program = desktop.start_and_wait_for_window()
    face = doubled_face(*klot)
    box = (1300, 600, 1600, 800)
    wait_for_face(desktop, RED, box, face, "the klot drawn at twice its size")
    for window in ((), (2000, 1200, 1000, 600)):
        desktop.probe("full-screen", *window)
        desktop.wait_for_window("probe full-screen 0 0")
        wait_for(lambda: face_box(desktop.screenshot(), RED, box) is None, 15,
                 f"the klot to stand aside for a full-screen window {window}", interval=0.5)
        desktop.key("q")
        desktop.wait_until_gone("probe full-screen 0 0")
        wait_for_face(desktop, RED, box, face, "the klot back where it was")
    end_with_escape(desktop, program)


CASES = {case.__name__: case for case in (
    drawn_at_twice_the_size_and_pressed_at_its_edge,
    drags_snap_twenty_one_logical_pixels_above,
    a_new_dpi_redraws_and_moves_no_klot,
    full_screen_is_judged_in_device_pixels,
)}


if __name__ == "__main__":
    sys.exit(x11_cases.main(CASES, {name: SCREEN for name in CASES}))
