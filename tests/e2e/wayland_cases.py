#!/usr/bin/python3
"""End-to-end cases for the native klotterin on a headless sway. Each case runs on a sway of
its own.

    wayland_cases.py --list
    wayland_cases.py --exe KLOTTERIN --pointer POINTER --window WINDOW [--artifacts DIR] CASE
"""

import argparse
import os
import sys

sys.dont_write_bytecode = True

from cases import (SAVE_FILE, find_row, left_drag_moves_and_joins, near,
                   right_press_splits_and_carries, row_scene, wait_for_row_at, wait_for_rows)
from harness import (BLUE, GREEN, ICON_CORAL, RED, YELLOW, Failure, check, read_scene, rgb, shade,
                     wait_for)
from wayland_harness import WINDOW_COLOUR, WaylandDesktop

# Two outputs side by side, the second smaller and lower than the first is tall.
TWO_OUTPUTS = ((1920, 1080, 0, 0), (1280, 1024, 1920, 0))


def presses(window):
    return [line for line in window.lines if line.startswith("press")]


def wait_for_presses(window, count, what):
    window.read_until(lambda _: len(presses(window)) >= count, 15, what)


# ---- cases -----------------------------------------------------------------------------

def desktop_shows_through_and_takes_presses_beside_klots(desktop):
    """The window below shows wherever no klot is drawn and gets the presses there; a press
    on a klot stays the program's."""
    klot = (1500, 200, 1, RED)
    row_scene(klot).write(desktop.path(SAVE_FILE))
    window = desktop.window("below")
    program = desktop.start_and_wait_for_window()
    picture = wait_for_rows(desktop, [klot])
    check(picture.pixel(1350, 150) == WINDOW_COLOUR, "the window below does not show through")
    desktop.click(1350, 150)
    wait_for_presses(window, 1, "the press beside the klot to reach the window")
    desktop.click(1505, 210)
    desktop.click(1650, 350)
    wait_for_presses(window, 2, "the second press beside the klot")
    check(presses(window)[1].split()[2:] == ["1650", "350"],
          f"the press on the klot reached the window below: {presses(window)}")
    desktop.end_program(program)


def cursor_reach_left(desktop, bare, point):
    """How far left of the pointer's hot spot at point the cursor reaches: the leftmost pixel
    around it that differs from bare, a picture with the pointer parked elsewhere."""
    shown = desktop.screenshot()
    changed = [dx for dy in range(-8, 40) for dx in range(-8, 40)
               if shown.pixel(point[0] + dx, point[1] + dy) != bare.pixel(point[0] + dx,
                                                                          point[1] + dy)]
    return min(changed) if changed else None


def the_pointer_shows_a_hand_over_klots(desktop):
    """Over a klot the pointer shows the theme's hand, whose hot spot is a fingertip with the
    hand reaching left of it; over the bare desktop, sway's arrow, whose hot spot is its tip."""
    row = (700, 300, 6, YELLOW)
    row_scene(row).write(desktop.path(SAVE_FILE))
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


def drag_snaps_and_joins(desktop):
    """The Windows program's drag, snap and join, the pointer kept by the compositor's grab,
    and the attach click heard through ALSA."""
    left_drag_moves_and_joins(desktop)
    with open(desktop.sound_file, "rb") as sound:
        samples = sound.read()
    check(len(samples) > 2000 and any(samples), f"no click was played ({len(samples)} bytes)")


def split_and_carry(desktop):
    """The carried klots are half transparent: over a black window they show as drawn."""
    desktop.window("black", "000000")
    right_press_splits_and_carries(desktop)


def floors_of_two_outputs_on_their_bottom_bars(desktop):
    """With gravity on, a row on each output falls onto the top edge of that output's bottom
    bar: sway tells where its workspaces lie."""
    on_first = (600, 200, 2, RED)
    on_second = (2400, 200, 2, BLUE)
    row_scene(on_first, on_second, gravity=True).write(desktop.path(SAVE_FILE))
    program = desktop.start_and_wait_for_window()
    for face, box, floor in ((RED, (400, 100, 800, 1080), 1050),
                             (BLUE, (2200, 100, 2600, 1024), 994)):
        def resting():
            desktop.wait_for_rest()
            found = find_row(desktop.screenshot(), face, box)
            return found if near(found, (found[0] if found else 0, floor - 18), 1) else None
        wait_for(resting, 60, f"the row resting on the floor at {floor}")
    desktop.end_program(program)
    saved = read_scene(desktop.path(SAVE_FILE))
    check(abs(saved.klots[0][1] - 1032) <= 1 and abs(saved.klots[2][1] - 976) <= 1,
          f"the rows were not saved on their floors: {saved.klots}")


def the_floor_follows_the_bar(desktop):
    """The bar hides: the panel probe is given the whole output again, and the row resting on
    the bar falls onto the output's bottom."""
    row = (600, 200, 2, RED)
    row_scene(row, gravity=True).write(desktop.path(SAVE_FILE))
    program = desktop.start_and_wait_for_window()
    for floor in (1050, 1080):
        if floor == 1080:
            desktop.swaymsg("bar", "bar-0", "mode", "invisible")

        def resting():
            desktop.wait_for_rest()
            return near(find_row(desktop.screenshot(), RED, (400, 100, 800, 1080)),
                        (600, floor - 18), 1)
        wait_for(resting, 60, f"the row resting on the floor at {floor}")
    desktop.end_program(program)


def an_output_added_gets_a_surface_of_its_own(desktop):
    """An output that comes while the program runs gets its own surface: a row dragged over
    the edge onto it shows there, and is saved there."""
    row = (1800, 300, 2, YELLOW)
    row_scene(row).write(desktop.path(SAVE_FILE))
    program = desktop.start_and_wait_for_window()
    wait_for_rows(desktop, [row])
    desktop.swaymsg("create_output")
    wait_for(lambda: desktop.extent() == (3840, 1080), 30, "the second output")
    desktop.wait_for_rest()
    wait_for_rows(desktop, [row])
    desktop.press((1805, 310))
    desktop.move((1805, 310), (2405, 310), steps=25)
    wait_for_row_at(desktop, shade(YELLOW, 1.5), (2000, 100, 3000, 600), (2400, 300), 3,
                    "the lifted row following the pointer onto the second output")
    desktop.release()
    wait_for_row_at(desktop, YELLOW, (2000, 100, 3000, 600), (2400, 300), 6,
                    "the row resting on the second output")
    desktop.end_program(program)
    saved = read_scene(desktop.path(SAVE_FILE))
    check(near(saved.klots[0][:2], (2400, 300), 6),
          f"the row was not saved where it was let go: {saved.klots}")


def an_output_moved_takes_its_surface_along(desktop):
    """The second output moves from right of the first to below it: its surface shows its part
    of the new layout, and the row that lay on it is brought onto the screen as it is now; a
    row carried down onto it shows and is saved there."""
    row_scene((2400, 300, 2, YELLOW), (600, 300, 1, GREEN)).write(desktop.path(SAVE_FILE))
    program = desktop.start_and_wait_for_window()
    wait_for_rows(desktop, [(2400, 300, 2, YELLOW)])
    desktop.swaymsg("output", "HEADLESS-2", "position", "0", "1080")
    wait_for(lambda: desktop.extent() == (1920, 2104), 30, "the second output below the first")

    def shown():
        desktop.wait_for_rest()
        picture = desktop.screenshot()
        return (picture.height == 2104 and find_row(picture, YELLOW, (0, 0, 1920, 2104)) and
                find_row(picture, GREEN, (0, 0, 1920, 1080)))
    wait_for(shown, 60, "both rows inside the new layout")
    # Carried down onto the moved output: its surface shows it there.
    desktop.press((605, 310))
    desktop.move((605, 310), (605, 1510), steps=30)
    wait_for_row_at(desktop, shade(GREEN, 1.5), (400, 1100, 900, 1800), (600, 1500), 3,
                    "the lifted row following the pointer onto the moved output")
    desktop.release()
    wait_for_row_at(desktop, GREEN, (400, 1100, 900, 1800), (600, 1500), 6,
                    "the row resting on the moved output")
    desktop.end_program(program)
    saved = read_scene(desktop.path(SAVE_FILE))
    check(near(saved.klots[2][:2], (600, 1500), 6),
          f"the row was not saved where it was let go: {saved.klots}")


def a_full_screen_window_stands_its_output_aside(desktop):
    """While a full-screen window has the focus, its output's klots are hidden and presses
    there reach the window; when it goes, the klots come back where they were."""
    klot = (1500, 200, 2, RED)
    row_scene(klot).write(desktop.path(SAVE_FILE))
    program = desktop.start_and_wait_for_window()
    wait_for_rows(desktop, [klot])
    window = desktop.window("full", "fullscreen")
    wait_for(lambda: desktop.screenshot().count(rgb(RED), 1470, 190, 1520, 230) == 0, 30,
             "the klots to stand aside", interval=0.3)
    desktop.click(1505, 210)
    wait_for_presses(window, 1, "the press where the klot was to reach the full-screen window")
    desktop.end(window.process)
    wait_for_rows(desktop, [klot], timeout=30)
    check(program.running(), "the program ended")
    desktop.end_program(program)


def the_tray_icon_shows_in_swaybar(desktop):
    """On a session bus of its own, swaybar (the tray's watcher and host) shows the program's
    icon, which it looks up by its name in the hicolor theme."""
    program = desktop.start_and_wait_for_window()

    def coral_pixels():
        # The bar scales the icon down: its ring shows in shades near the coral.
        picture = desktop.screenshot()
        return sum(all(abs(a - b) <= 12 for a, b in zip(picture.pixel(x, y), ICON_CORAL))
                   for y in range(1050, 1080) for x in range(1700, 1920))
    wait_for(lambda: coral_pixels() >= 20, 30, "the icon in the bar's tray", interval=0.5)
    desktop.end_program(program)


def a_second_start_ends_at_once(desktop):
    first = desktop.start_and_wait_for_window()
    second = desktop.start()
    check(second.wait(30) == 1, "the second copy did not exit with code 1")
    check(first.running(), "the first copy ended")
    desktop.end_program(first)


def send(desktop, *args):
    """A later start with these commands, run as the program's user: its exit status and
    what it said on stderr."""
    result = desktop.run(desktop.tools["klotterin"], *args)
    return result.returncode, result.stderr.decode(errors="replace")


def quit_from_another_process_saves(desktop):
    """klotterin --quit ends the running copy, which saves as at Esc and exits with 0; with
    none running the command says so and fails."""
    row = (615, 300, 2, RED)
    row_scene(row).write(desktop.path(SAVE_FILE))
    program = desktop.start_and_wait_for_window()
    wait_for_rows(desktop, [row])
    desktop.press((620, 310))
    desktop.move((620, 310), (820, 410), steps=20)
    wait_for_row_at(desktop, shade(RED, 1.5), (700, 300, 1000, 500), (815, 400), 3,
                    "the lifted row following the pointer")
    desktop.release()
    moved = wait_for_row_at(desktop, RED, (700, 300, 1000, 500), (815, 400), 6,
                            "the row resting where it was let go")
    check(send(desktop, "--quit") == (0, ""), "--quit was not carried out")
    check(program.wait(30) == 0, "--quit did not end the program with exit code 0")
    saved = read_scene(desktop.path(SAVE_FILE))
    check(saved.klots[0][:2] == moved, f"the scene was not saved as shown: {saved.klots[:2]}")
    status, said = send(desktop, "--quit")
    check(status == 3 and "no copy" in said, f"--quit with none running: {status} {said!r}")


def gravity_from_another_process(desktop):
    """klotterin --gravity on from another process: the row falls onto the floor."""
    row = (915, 300, 2, BLUE)
    row_scene(row).write(desktop.path(SAVE_FILE))
    program = desktop.start_and_wait_for_window()
    wait_for_rows(desktop, [row])
    check(send(desktop, "--gravity", "on") == (0, ""), "--gravity on was not carried out")

    def on_the_floor():
        desktop.wait_for_rest()
        return near(find_row(desktop.screenshot(), BLUE, (700, 200, 1200, 1080)), (915, 1062), 1)
    wait_for(on_the_floor, 60, "the row on the floor")
    desktop.end_program(program)
    check(read_scene(desktop.path(SAVE_FILE)).gravity, "gravity was not saved on")


def the_end_of_the_compositor_saves_the_scene(desktop):
    """sway ends under the program (the session is over): the scene as shown is saved, and
    the program exits with 0."""
    row = (615, 300, 2, GREEN)
    row_scene(row).write(desktop.path(SAVE_FILE))
    program = desktop.start_and_wait_for_window()
    wait_for_rows(desktop, [row])
    desktop.press((620, 310))
    desktop.move((620, 310), (820, 410), steps=20)
    wait_for_row_at(desktop, shade(GREEN, 1.5), (700, 300, 1000, 500), (815, 400), 3,
                    "the lifted row following the pointer")
    desktop.release()
    moved = wait_for_row_at(desktop, GREEN, (700, 300, 1000, 500), (815, 400), 6,
                            "the row resting where it was let go")
    desktop.end(desktop.sway)
    check(program.wait(30) == 0, "the program did not end with 0 when the compositor went")
    saved = read_scene(desktop.path(SAVE_FILE))
    check(saved.klots[0][:2] == moved, f"the scene was not saved as shown: {saved.klots[:2]}")


CASES = {
    "shows_through": (desktop_shows_through_and_takes_presses_beside_klots, {}),
    "hand_over_klots": (the_pointer_shows_a_hand_over_klots, {"cursors": True}),
    "drag_and_join": (drag_snaps_and_joins, {}),
    "split_and_carry": (split_and_carry, {}),
    "two_floors": (floors_of_two_outputs_on_their_bottom_bars,
                   {"outputs": TWO_OUTPUTS, "bar": "bottom"}),
    "output_added": (an_output_added_gets_a_surface_of_its_own, {}),
    "output_moved": (an_output_moved_takes_its_surface_along, {"outputs": TWO_OUTPUTS}),
    "floor_follows_the_bar": (the_floor_follows_the_bar, {"bar": "bottom"}),
    "full_screen": (a_full_screen_window_stands_its_output_aside, {}),
    "second_start": (a_second_start_ends_at_once, {}),
    "tray_icon": (the_tray_icon_shows_in_swaybar, {"bar": "bottom", "tray": True}),
    "quit_saves": (quit_from_another_process_saves, {}),
    "gravity_command": (gravity_from_another_process, {}),
    "compositor_ends": (the_end_of_the_compositor_saves_the_scene, {}),
}


def main(cases=CASES):
    """Runs one of the cases, each as (function, options of its desktop)."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--list", action="store_true")
    parser.add_argument("--exe")
    parser.add_argument("--pointer")
    parser.add_argument("--window")
    parser.add_argument("--artifacts")
    parser.add_argument("case", nargs="?")
    args = parser.parse_args()
    if args.list:
        print("\n".join(cases))
        return 0
    run, options = cases[args.case]
    try:
        with WaylandDesktop(args.exe, args.pointer, args.window, args.artifacts, args.case,
                            **options) as desktop:
            run(desktop)
    except Failure as failure:
        print(f"FAILED: {failure}")
        return 1
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
