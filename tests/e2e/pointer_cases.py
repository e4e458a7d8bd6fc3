"""Presses, drags, joins and splits of klots, and where the presses beside them go."""

import os
import random
import time

from checks import Failure, check, wait_for
from dragged_row import (BYSTANDER, MOVER, check_saved_as_shown, drag_row, drag_the_mover,
                         start_and_carry_the_column)
from first_start import ISOLATED, SPAWNED
from pictures import PROBE_COLOUR, find_row, near, shade, wait_for_row_at, wait_for_rows
from registry import WAYLAND, WINE, X11, Cases
from save_file import BLUE, GREEN, RED, SAVE_FILE, YELLOW, read_save_file, save_file_of

CASES = Cases()


@CASES.add(WINE)
def left_drag_moves_and_joins(desktop):
    mover = (415, 300, 2, RED)
    target = (815, 600, 2, BLUE)
    save_file_of(mover, target).write(desktop.path(SAVE_FILE))
    program = desktop.start_and_wait_for_window()
    picture = wait_for_rows(desktop, [mover, target])
    background = desktop.background(picture)
    lifted = shade(RED, 1.5)

    # A free drag: the row is lifted, follows the pointer and stays where it is let go. A row
    # let go keeps whatever speed it had: its grip is taken where it comes to rest.
    moved = drag_row(desktop, RED, (420, 310), (620, 210), (500, 100, 800, 320), (615, 200),
                     steps=25, resting="the dragged row resting where it was let go")
    check(desktop.last_picture.pixel(420, 310) == background,
          "the dragged row still shows at its old place")

    # Dropped onto the other row: held 30 pixels above it (inside the snap window, the boxes
    # not yet touching), a small move shows it snapped, and the release joins the two. It is
    # brought above the other row first and then lowered, so that the spring's overshoot of a
    # long move never pushes the other row away. On a slow machine the body may already be
    # there during the move, which then snaps it.
    grip = (moved[0] + 5, moved[1] + 10)
    desktop.press(grip)
    desktop.move(grip, (820, 480), steps=25)
    wait_for_row_at(desktop, lifted, (700, 400, 950, 598), (815, 470), 5,
                    "the lifted row high above the other one")
    desktop.move((820, 480), (820, 580), steps=20)
    wait_for_row_at(desktop, lifted, (700, 400, 950, 598), (815, 575), 5,
                    "the lifted row above the other one")
    desktop.move((820, 580), (821, 580), steps=1)
    wait_for_row_at(desktop, lifted, (700, 400, 950, 598), (815, 579), 0,
                    "the row shown snapped 21 pixels above the other one")
    desktop.release()
    wait_for_rows(desktop, [(815, 582, 2, RED)], timeout=10)
    desktop.end_program(program)
    saved = read_save_file(desktop.path(SAVE_FILE))
    check(len(saved.assemblies()) == 1, f"the rows were not joined: {saved.assemblies()}")
    check(saved.klots[0][:2] == (815, 582) and saved.klots[1][:2] == (800, 582),
          f"the dropped row is not on the grid above the target: {saved.klots[:2]}")
    check(saved.klots[2][:2] == (815, 600) and saved.klots[3][:2] == (800, 600),
          f"the target row moved: {saved.klots[2:]}")
    check(saved.links[0][3] == 2 and saved.links[2][1] == 0,
          f"the dropped row is not linked above the target: {saved.links}")


@CASES.add(X11)
@CASES.add(WAYLAND, name="drag_and_join")
def drag_snaps_and_joins_with_a_click(desktop):
    """The Windows program's drag, snap and join (on Wayland the pointer kept by the
    compositor's grab), and the attach click heard through ALSA."""
    left_drag_moves_and_joins(desktop)
    with open(desktop.sound_file, "rb") as sound:
        samples = sound.read()
    check(len(samples) > 2000 and any(samples), f"no click was played ({len(samples)} bytes)")


@CASES.add(X11)
def no_sound_device_is_silence(desktop):
    """ALSA's configuration has no device: neither the default one (a name of nothing) nor a
    card. The click is not heard, and neither the drag, the join, the end nor the program's
    output says anything of it."""
    with open(os.path.join(desktop.home, ".asoundrc"), "w") as alsa:
        alsa.write('pcm.!default "none_here"\nctl.!default "none_here"\n')
    left_drag_moves_and_joins(desktop)
    with open(desktop.programs[0].log.name, errors="replace") as log:
        output = log.read()
    check("ALSA" not in output and "none_here" not in output,
          f"the program reported the missing device: {output[-600:]!r}")


def nudge_to_the_preview(desktop, lifted, area, arrived, pointer, preview):
    """Waits for the lifted row led to `arrived`, in the snap window above a row it may join,
    to come there or to show there the preview, then nudges the pointer a pixel down and waits
    for the preview: the snap is looked for as the pointer moves, and the pointer may have
    stopped before the row came into the window."""
    def there():
        found = find_row(desktop.screenshot(), lifted, area)
        return found if near(found, arrived, 1) or found == preview else None
    wait_for(there, 30, "the lifted row above the other one", interval=0.1)
    desktop.move(pointer, (pointer[0], pointer[1] + 1), steps=1)
    wait_for_row_at(desktop, lifted, area, preview, 0,
                    "the row shown snapped 21 pixels above the other one")


@CASES.add(WINE, X11)
def a_diagonal_join_never_pushes_its_target(desktop):
    """A hand's way to a join: a klot pulled in 30 quick steps along a diagonal to just above
    another one, gravity off, held still, nudged and let go. The target never moves, and the
    release joins the two as the preview showed them."""
    save_file_of((600, 400, 1, RED), (900, 600, 1, BLUE)).write(desktop.path(SAVE_FILE))
    program = desktop.start_and_wait_for_window()
    wait_for_rows(desktop, [(600, 400, 1, RED), (900, 600, 1, BLUE)])
    lifted = shade(RED, 1.5)
    area = (850, 500, 1000, 598)
    desktop.press((607, 409))
    desktop.move((607, 409), (907, 584), steps=30, pause=0.01)
    nudge_to_the_preview(desktop, lifted, area, (900, 575), (907, 584), (900, 579))
    desktop.release()
    wait_for_rows(desktop, [(900, 582, 1, RED)], timeout=10)
    desktop.end_program(program)
    saved = read_save_file(desktop.path(SAVE_FILE))
    check(saved.klots[1][:2] == (900, 600), f"the target was pushed to {saved.klots[1][:2]}")
    check(saved.klots[0][:2] == (900, 582) and saved.links[0][3] == 1,
          f"the klots were not joined as shown: {saved.klots}, {saved.links}")


@CASES.add(WINE, X11)
def a_join_by_the_pull_rests_unlifted(desktop):
    """Two rows, gravity off: the red one lowered onto the blue one in steps after the preview
    shows, so that the pull joins them while the button is still down. With the button up the
    red row shows in its own colour on the grid above the blue one, not lifted or where the
    preview was."""
    save_file_of((230, 300, 3, RED), (530, 300, 3, BLUE)).write(desktop.path(SAVE_FILE))
    program = desktop.start_and_wait_for_window()
    wait_for_rows(desktop, [(230, 300, 3, RED), (530, 300, 3, BLUE)])
    lifted = shade(RED, 1.5)
    area = (450, 150, 650, 298)
    desktop.press((230, 308))
    desktop.move((230, 308), (560, 220), steps=25)
    desktop.move((560, 220), (560, 282), steps=20)
    nudge_to_the_preview(desktop, lifted, area, (560, 274), (560, 282), (560, 279))
    for start, end in ((283, 287), (287, 290), (290, 295)):
        desktop.move((560, start), (560, end), steps=1)
        desktop.wait_for_passes(24)
    desktop.release()
    wait_for_rows(desktop, [(560, 282, 3, RED)], timeout=10)
    desktop.end_program(program)
    saved = read_save_file(desktop.path(SAVE_FILE))
    check(len(saved.assemblies()) == 1, f"the rows were not joined: {saved.assemblies()}")
    check([k[:2] for k in saved.klots] ==
          [(560, 282), (545, 282), (530, 282), (530, 300), (515, 300), (500, 300)],
          f"the rows are not where they were joined: {saved.klots}")


def cursor_reach_left(desktop, bare, point):
    """How far left of the pointer's hot spot at point the cursor reaches: the leftmost pixel
    around it that differs from bare, a picture with the pointer parked elsewhere."""
    shown = desktop.screenshot()
    changed = [dx for dy in range(-8, 40) for dx in range(-8, 40)
               if shown.pixel(point[0] + dx, point[1] + dy) != bare.pixel(point[0] + dx,
                                                                          point[1] + dy)]
    return min(changed) if changed else None


@CASES.add(WAYLAND, name="hand_over_klots", cursors=True)
def the_pointer_shows_a_hand_over_klots(desktop):
    """Over a klot the pointer shows the theme's hand, whose hot spot is a fingertip with the
    hand reaching left of it; over the bare desktop, sway's arrow, whose hot spot is its tip."""
    row = (700, 300, 6, YELLOW)
    save_file_of(row).write(desktop.path(SAVE_FILE))
    program = desktop.start_and_wait_for_window()
    wait_for_rows(desktop, [row])
    bare = desktop.screenshot()
    for point, shape, shown in (((640, 310), "the hand over the klot", lambda r: r <= -4),
                                ((640, 600), "the arrow beside it", lambda r: r >= -2),
                                ((640, 310), "the hand over the klot again", lambda r: r <= -4)):
        desktop.point_at(*point)
        wait_for(lambda: (lambda r: r is not None and shown(r))(
            cursor_reach_left(desktop, bare, point)), 15, shape, interval=0.1)
        desktop.park()
    desktop.end_program(program)


@CASES.add(WAYLAND)
def split_and_carry(desktop):
    """The carried klots are half transparent: over a black window they show as drawn."""
    desktop.window("black", "000000")
    right_press_splits_and_carries(desktop)


@CASES.add(WINE, X11)
def drag_follows_one_jump_of_the_pointer(desktop):
    """A single far move while the row is held: it comes to rest under the pointer, whose
    position the program takes from the move itself."""
    row = (415, 300, 2, RED)
    save_file_of(row).write(desktop.path(SAVE_FILE))
    program = desktop.start_and_wait_for_window()
    wait_for_rows(desktop, [row])
    desktop.press((420, 310))
    desktop.xdotool("mousemove", 1420, 810)
    wait_for_row_at(desktop, shade(RED, 1.5), (1300, 700, 1600, 900), (1415, 800), 3,
                    "the lifted row under the pointer")
    desktop.release()
    desktop.end_program(program)
    saved = read_save_file(desktop.path(SAVE_FILE))
    check(near(saved.klots[0][:2], (1415, 800), 6),
          f"the row was not left under the pointer: {saved.klots[0][:2]}")


@CASES.add(WINE, X11)
def right_press_splits_and_carries(desktop):
    program = start_and_carry_the_column(desktop)
    wait_for_row_at(desktop, shade(GREEN, 0.5), (950, 180, 1060, 320), (1000, 268), 3,
                    "the carried klots following the pointer")
    desktop.release(button=3)
    # Opaque again once the program has taken the release; then at rest where it was let go.
    wait_for_row_at(desktop, GREEN, (950, 180, 1060, 320), (1000, 268), 6,
                    "the carried klots resting where they were let go")
    desktop.end_program(program)
    saved = read_save_file(desktop.path(SAVE_FILE))
    check(saved.assemblies() == [[0, 1], [2]],
          f"the column was not split under the middle klot: {saved.assemblies()}")
    for index, start in ((0, 400), (1, 418)):
        x, y, colour = saved.klots[index]
        check(abs(x - 1000) <= 10 and abs(y - (start - 150)) <= 10,
              f"klot {index} was not carried up with the pointer: {(x, y)}")
    # The piece split off stays behind (pushed a little by the carried klots' boxes).
    check(saved.klots[2][1] >= 430, f"the bottom klot went with the carried ones: {saved.klots[2]}")


@CASES.add(WINE, X11)
@CASES.add(WAYLAND, name="shows_through")
def presses_pass_through_where_nothing_is_drawn(desktop):
    """The window below shows wherever no klot is drawn (on X11 without a compositing manager,
    through the overlay's shape) and takes the presses there; a press on a klot is the
    overlay's."""
    klot = (1500, 200, 1, RED)
    save_file_of(klot).write(desktop.path(SAVE_FILE))
    below = desktop.open_target(1300, 100, 400, 300)
    program = desktop.start_and_wait_for_window()
    picture = wait_for_rows(desktop, [klot])
    check(picture.pixel(1350, 150) == PROBE_COLOUR, "the window below does not show through")

    desktop.click(1350, 150)
    below.wait_for_press(1, at=(50, 50))
    # A press on a klot is the overlay's: the window below never sees it, so the press after
    # it is the window's second.
    desktop.click(1505, 210)
    desktop.click(1650, 350)
    try:
        below.wait_for_press(2, at=(350, 250))
    except Failure:
        raise Failure("the window below did not count the press beside the klot as its "
                      "second: a press on a klot reached it")
    desktop.end_program(program)


@CASES.add(WINE)
def a_window_above_the_overlay_takes_its_presses(desktop):
    """Another topmost window that comes above the overlay covers the klots below it: a press
    there is that window's, as what it covers cannot be seen."""
    klot = (1500, 200, 1, RED)
    save_file_of(klot).write(desktop.path(SAVE_FILE))
    program = desktop.start_and_wait_for_window()
    wait_for_rows(desktop, [klot])
    desktop.probe_start("topmost", "1450", "150", "200", "150")
    desktop.wait_for_window("probe target 0")
    wait_for(lambda: desktop.screenshot().pixel(1505, 210) == PROBE_COLOUR, 15,
             "the topmost window to show over the klot", interval=0.5)
    # Under Wine no other program's window tells the overlay it came: the moves that come
    # before a press ask it to look, and this asks it before the press.
    check(desktop.probe_run("look-again").returncode == 0, "no overlay window to ask")
    desktop.click(1505, 210)
    try:
        desktop.wait_for_window("probe target 1 at 55,60", timeout=10)
    except Failure:
        raise Failure("the press on the topmost window over a klot did not reach it")
    desktop.end_program(program)
    saved = read_save_file(desktop.path(SAVE_FILE))
    check(saved.klots[0][:2] == klot[:2], f"the covered klot moved to {saved.klots[0][:2]}")


@CASES.add(WINE)
def a_click_through_window_above_leaves_the_klots_theirs(desktop):
    """A window of another program above the overlay that is transparent to input (an overlay
    of its own, WS_EX_TRANSPARENT) blocks no press: the klot under it is dragged."""
    save_file_of(MOVER, BYSTANDER).write(desktop.path(SAVE_FILE))
    program = desktop.start_and_wait_for_window()
    wait_for_rows(desktop, [MOVER, BYSTANDER])
    desktop.probe_start("click-through", "300", "250", "300", "200")
    desktop.wait_for_window("probe target 0")
    check(desktop.probe_run("look-again").returncode == 0, "no overlay window to ask")
    at_rest = drag_the_mover(desktop, "the row under the click-through window following "
                             "the pointer")
    desktop.key("Escape")
    check_saved_as_shown(desktop, program, at_rest)


def storm(desktop, rng, seconds):
    """Presses, releases and moves of both buttons for `seconds`, mostly on and around the
    klots of the first start, never near the taskbar; both buttons up at the end. Returns the
    number of events sent."""
    events = 0
    point = (960, 500)
    buttons = {1: False, 3: False}
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        chain = []
        for _ in range(200):
            roll = rng.random()
            if roll < 0.3:
                x, y, _, _ = rng.choice(SPAWNED)
                point = (x + rng.randint(-30, 20), y + rng.randint(-5, 20))
            elif roll < 0.4:
                point = (rng.randint(0, 1900), rng.randint(0, 1000))
            else:
                point = (point[0] + rng.randint(-15, 15), point[1] + rng.randint(-15, 15))
            point = (max(0, min(1900, point[0])), max(0, min(1000, point[1])))
            chain += ["mousemove", *point, "sleep", "0.004"]
            if rng.random() < 0.12:
                button = rng.choice((1, 3))
                chain += ["mouseup" if buttons[button] else "mousedown", button]
                buttons[button] = not buttons[button]
                events += 1
            events += 1
        desktop.xdotool(*chain)
    for button, down in buttons.items():
        if down:
            desktop.xdotool("mouseup", button)
    return events


@CASES.add(WINE)
def storm_of_input_then_a_fresh_start(desktop):
    """Thousands of presses and moves, then gravity: the scene comes to rest with every button
    up, Esc ends the program at once, and a fresh start of the file it saved shows the same
    screen. A klot left held would keep the scene from rest; one left in the carried look or a
    preview would show a look that the file does not keep."""
    program = desktop.start_and_wait_for_window()
    wait_for_rows(desktop, ISOLATED)
    events = storm(desktop, random.Random(1218), 30)
    check(events > 3000, f"only {events} events were sent")
    # With gravity on, thrown pieces come to rest.
    check(desktop.probe_run("command", "1008").returncode == 0, "no Klotterin window")
    after_storm = desktop.wait_for_rest()
    started = time.monotonic()
    desktop.end_program(program)
    took = time.monotonic() - started
    check(took < 2.0, f"the program took {took:.1f} s to end after Esc")
    # The ended program's window can outlive it a moment, and would be taken for the new one's.
    desktop.wait_until_gone("Klotterin")
    program = desktop.start_and_wait_for_window()
    fresh_start = desktop.wait_for_rest()
    differing, box = after_storm.differences(fresh_start)
    if differing:
        desktop.keep_picture(after_storm, "-after-the-storm")
        desktop.keep_picture(fresh_start, "-fresh-start")
    check(differing == 0, f"{differing} pixels in {box} differ between the screen after the storm "
          "and a fresh start of the file it saved")
    desktop.key("Escape")
    check(program.wait(30) == 0, "Esc did not end the fresh start with exit code 0")
