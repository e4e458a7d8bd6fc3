"""The native program on a scaled desktop: the overlay draws and takes presses in device
pixels, while the scene, its file and every drag stay in logical ones. On X11 each case runs
on a 3840 x 2160 display of its own; on Wayland sway's output is scaled."""

import subprocess

from checks import Failure, check, wait_for
from pictures import BLACK, PROBE_COLOUR, REST_PASSES, near, rgb, shade
from registry import WAYLAND, WINE, X11, Cases
from save_file import BLUE, RED, SAVE_FILE, read_save_file, save_file_of
from wayland_desktop import presses

CASES = Cases()
SCREEN = (3840, 2160)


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
    saved = read_save_file(desktop.path(SAVE_FILE))
    check([k[:2] for k in saved.klots] == [klot], f"the file does not keep logical pixels: "
          f"{saved.klots}")


# ---- cases -----------------------------------------------------------------------------

@CASES.add(X11, size=SCREEN)
def drawn_at_twice_the_size_and_pressed_at_its_edge(desktop):
    """At Xft.dpi 192 a klot is 30 x 36 device pixels with sharp edges; a press on its last
    drawn device pixel is taken, one a device pixel beside it reaches the window below; the
    file keeps logical pixels."""
    set_dpi(desktop, 192)
    klot = (700, 300)
    save_file_of((*klot, 1, RED)).write(desktop.path(SAVE_FILE))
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
    desktop.end_program(program)
    check_kept_in_logical_pixels(desktop, klot)


@CASES.add(X11, size=SCREEN)
def drags_snap_twenty_one_logical_pixels_above(desktop):
    """At 200 % a drag moves a row by half the device pixels the pointer moves; brought over
    another row it shows snapped 21 logical pixels (42 device pixels) above it, and the
    release joins the two where the preview showed."""
    set_dpi(desktop, 192)
    mover = (415, 300, 2, RED)
    target = (815, 600, 2, BLUE)
    save_file_of(mover, target).write(desktop.path(SAVE_FILE))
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
    desktop.end_program(program)
    saved = read_save_file(desktop.path(SAVE_FILE))
    joined = sorted(k[:2] for k in saved.klots)
    check(joined == [(800, 582), (800, 600), (815, 582), (815, 600)],
          f"the rows did not join where the preview showed: {saved.klots}")


@CASES.add(X11, size=SCREEN)
def a_new_dpi_redraws_and_moves_no_klot(desktop):
    """The desktop's DPI changed while it runs: the klots are drawn at the new scale where they
    were, and the file keeps them where they were."""
    klots = ((700, 300, 1, RED), (1300, 700, 2, BLUE))
    save_file_of(*klots).write(desktop.path(SAVE_FILE))
    program = desktop.start_and_wait_for_window()
    wait_for_face(desktop, RED, (650, 300, 750, 350), (701, 301, 715, 318),
                  "the klot at 100 %")
    set_dpi(desktop, 192)
    wait_for_face(desktop, RED, (1300, 600, 1600, 800), doubled_face(700, 300),
                  "the klot redrawn at 200 % in its place")
    desktop.end_program(program)
    saved = read_save_file(desktop.path(SAVE_FILE))
    check(sorted(k[:2] for k in saved.klots) == [(700, 300), (1285, 700), (1300, 700)],
          f"a klot moved: {saved.klots}")


@CASES.add(X11, size=SCREEN)
def full_screen_is_judged_in_device_pixels(desktop):
    """Windows are measured in device pixels, so the monitors are too: a window covering the
    scaled screen is full screen, and so is one stated full screen whose centre lies in the
    monitor's device pixels but outside as many pixels as the screen has logical ones. The
    klots stand aside for each, and come back where they were when it goes."""
    set_dpi(desktop, 192)
    klot = (700, 300)
    save_file_of((*klot, 1, RED)).write(desktop.path(SAVE_FILE))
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
    desktop.end_program(program)


# ---- Wayland ---------------------------------------------------------------------------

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


def wait_for_red_face(desktop, expected, what):
    """Waits for the red face's pixels to lie at expected; returns the screenshot."""
    def there():
        picture = desktop.screenshot()
        box = (expected[0] - 40, expected[1] - 1, expected[2] + 40, expected[3] + 40)
        return picture if face_box(picture, RED, box) == expected else None
    try:
        return wait_for(there, 60, what, interval=0.2)
    except Failure:
        raise Failure(f"{what}: the face is not at {expected}")


@CASES.add(WAYLAND, name="scale_sharp_at_scale_two")
def sharp_at_scale_two_and_pressed_at_its_edge(desktop):
    """At scale 2 a klot is 30 x 36 device pixels, one colour to its edge; a press a device
    pixel beside it reaches the window below, one on its last drawn device pixel does not;
    the output set back to scale 1 shows it where it was, and the file keeps logical pixels."""
    scale_output(desktop, 2)
    klot = (400, 200)
    save_file_of((*klot, 1, RED)).write(desktop.path(SAVE_FILE))
    window = desktop.window("below")
    program = desktop.start_and_wait_for_window()
    face = (2 * klot[0] + 2, 2 * klot[1] + 2, 2 * klot[0] + 30, 2 * klot[1] + 36)
    picture = wait_for_red_face(desktop, face, "the klot drawn at twice its size")
    x0, y0, x1, y1 = face
    check(picture.count(rgb(RED), x0, y0, x1, y1) == (x1 - x0) * (y1 - y0),
          "the klot's face is not one colour to its edges")
    check(picture.pixel(x1 + 1, y0 + 10) == BLACK and picture.pixel(x1 + 2, y0 + 10) ==
          PROBE_COLOUR, "the outline does not end at its device pixel")
    press_at_device(desktop, x1 + 1, y0 + 10, 2)
    press_at_device(desktop, x1 + 2, y0 + 10, 2)
    window.read_until(lambda _: len(presses(window)) >= 1, 15, "the press beside the klot")
    check(presses(window)[0].split()[2:] == [str((x1 + 2) // 2), str((y0 + 10) // 2)],
          f"the press on the klot's edge reached the window below: {presses(window)}")
    scale_output(desktop, 1)
    wait_for_red_face(desktop, (klot[0] + 1, klot[1] + 1, klot[0] + 15, klot[1] + 18),
                  "the klot drawn at scale 1 where it was")
    desktop.end_program(program)
    saved = read_save_file(desktop.path(SAVE_FILE))
    check([k[:2] for k in saved.klots] == [klot], f"a klot moved: {saved.klots}")


# ---- Windows under Wine at 150 % -------------------------------------------------------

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


def face_at_150(x, y, klots=1):
    """Where a row of klots from (x, y) shows its face colour: inside its shading lines and
    outline."""
    return (device(x + 1), device(y + 1), device(x + 15 * klots), device(y + 18))


def screen_point(x, y):
    """The device pixel that shows logical pixel (x, y)."""
    return (device(x), device(y))


@CASES.add(WINE)
def drawn_at_one_and_a_half_times_and_pressed_at_its_edge(desktop):
    """At 150 % a klot is 1.5 times its size in device pixels with sharp edges; a press on its
    outline's last device pixel is taken, one a device pixel beside it reaches the window
    below; the file keeps logical pixels."""
    set_log_pixels(desktop, 144)
    klot = (400, 200)
    save_file_of((*klot, 1, RED)).write(desktop.path(SAVE_FILE))
    target = (550, 250)
    desktop.probe_start("target", str(target[0]), str(target[1]), "200", "150")
    desktop.wait_for_window("probe target 0")
    program = desktop.start_and_wait_for_window()
    x0, y0, x1, y1 = face_at_150(*klot)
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
    for count, (x, y) in enumerate(((right, y0 + 10), (x0 + 10, bottom)), 1):
        desktop.click(x, y)
        desktop.wait_for_window(f"probe target {count} at {x - target[0]},{y - target[1]}",
                                timeout=10)
    presses_on_the_edge_are_taken(desktop, ((right - 1, y0 + 10), (x0 + 10, bottom - 1)),
                                  (740, 390), "probe target 3 at 190,140")
    desktop.end_program(program)
    check_kept_in_logical_pixels(desktop, klot)


@CASES.add(WINE)
def drags_and_joins_in_logical_pixels(desktop):
    """At 150 % a drag moves a row by two thirds of the device pixels the pointer moves;
    brought over another row it shows snapped 21 logical pixels above it, and the release
    joins the two where the preview showed."""
    set_log_pixels(desktop, 144)
    mover = (415, 300, 2, RED)
    target = (815, 600, 2, BLUE)
    save_file_of(mover, target).write(desktop.path(SAVE_FILE))
    program = desktop.start_and_wait_for_window()
    wait_for_face(desktop, BLUE, (1150, 900, 1280, 950), face_at_150(800, 600, 2),
                  "the target row at 1.5 times its size")
    lifted = shade(RED, 1.5)
    desktop.press(screen_point(420, 310))
    desktop.move(screen_point(420, 310), screen_point(820, 480), steps=25)
    wait_for_face(desktop, lifted, (1150, 690, 1280, 895), face_at_150(801, 470, 2),
                  "the lifted row high above the other one", tolerance=8)
    desktop.move(screen_point(820, 480), screen_point(820, 580), steps=20)
    wait_for_face(desktop, lifted, (1150, 840, 1280, 895), face_at_150(801, 570, 2),
                  "the lifted row above the other one", tolerance=8)
    desktop.move(screen_point(820, 580), screen_point(821, 580), steps=1)
    wait_for_face(desktop, lifted, (1150, 869, 1280, 895), face_at_150(800, 579, 2),
                  "the row shown snapped 21 logical pixels above the other one")
    desktop.release()
    desktop.end_program(program)
    saved = read_save_file(desktop.path(SAVE_FILE))
    joined = sorted(k[:2] for k in saved.klots)
    check(joined == [(800, 582), (800, 600), (815, 582), (815, 600)],
          f"the rows did not join where the preview showed: {saved.klots}")
