#!/usr/bin/python3
"""End-to-end cases for the native klotterin on a headless sway whose output is scaled: the
overlay's buffers are the output's device pixels, presses land at a klot's drawn edge, and
the scene and its file stay in logical pixels. Each case runs on a sway of its own.

    wayland_scale_cases.py --list
    wayland_scale_cases.py --exe KLOTTERIN --pointer POINTER --window WINDOW [--artifacts DIR] CASE
"""

import sys

sys.dont_write_bytecode = True

from cases import SAVE_FILE, row_scene
from harness import RED, Failure, check, read_scene, rgb, wait_for
from scale_cases import BLACK, face_box
from wayland_harness import WINDOW_COLOUR
import wayland_cases

OUTPUT = "HEADLESS-1"


def scale_output(desktop, factor):
    """The output's scale set, and its logical size seen to follow."""
    desktop.swaymsg("output", OUTPUT, "scale", str(factor))
    wait_for(lambda: desktop.layout().get(OUTPUT, (0, 0, 0, 0))[2] == 1920 // factor, 30,
             f"the output at scale {factor}")


def press_at_device(desktop, x, y, factor):
    """A press and release at a device pixel of the scaled output."""
    width, height = desktop.extent()
    desktop.pointer_command(f"move {x} {y} {width * factor} {height * factor}")
    desktop.pointer_command("down 1")
    desktop.release(1)


def wait_for_face(desktop, expected, what):
    def there():
        picture = desktop.screenshot()
        box = (expected[0] - 40, expected[1] - 1, expected[2] + 40, expected[3] + 40)
        return picture if face_box(picture, RED, box) == expected else None
    try:
        return wait_for(there, 60, what, interval=0.2)
    except Failure:
        raise Failure(f"{what}: the face is not at {expected}")


def presses(window):
    return [line for line in window.lines if line.startswith("press")]


# ---- cases -----------------------------------------------------------------------------

def sharp_at_scale_two_and_pressed_at_its_edge(desktop):
    """At scale 2 a klot is 30 x 36 device pixels, one colour to its edge; a press a device
    pixel beside it reaches the window below, one on its last drawn device pixel does not;
    the output set back to scale 1 shows it where it was, and the file keeps logical pixels."""
    scale_output(desktop, 2)
    klot = (400, 200)
    row_scene((*klot, 1, RED)).write(desktop.path(SAVE_FILE))
    window = desktop.window("below")
    program = desktop.start_and_wait_for_window()
    face = (2 * klot[0] + 2, 2 * klot[1] + 2, 2 * klot[0] + 30, 2 * klot[1] + 36)
    picture = wait_for_face(desktop, face, "the klot drawn at twice its size")
    x0, y0, x1, y1 = face
    check(picture.count(rgb(RED), x0, y0, x1, y1) == (x1 - x0) * (y1 - y0),
          "the klot's face is not one colour to its edges")
    check(picture.pixel(x1 + 1, y0 + 10) == BLACK and picture.pixel(x1 + 2, y0 + 10) ==
          WINDOW_COLOUR, "the outline does not end at its device pixel")
    press_at_device(desktop, x1 + 1, y0 + 10, 2)
    press_at_device(desktop, x1 + 2, y0 + 10, 2)
    window.read_until(lambda _: len(presses(window)) >= 1, 15, "the press beside the klot")
    check(presses(window)[0].split()[2:] == [str((x1 + 2) // 2), str((y0 + 10) // 2)],
          f"the press on the klot's edge reached the window below: {presses(window)}")
    scale_output(desktop, 1)
    wait_for_face(desktop, (klot[0] + 1, klot[1] + 1, klot[0] + 15, klot[1] + 18),
                  "the klot drawn at scale 1 where it was")
    desktop.end_program(program)
    saved = read_scene(desktop.path(SAVE_FILE))
    check([k[:2] for k in saved.klots] == [klot], f"a klot moved: {saved.klots}")


CASES = {"sharp_at_scale_two": (sharp_at_scale_two_and_pressed_at_its_edge, {})}


if __name__ == "__main__":
    sys.exit(wayland_cases.main(CASES))
