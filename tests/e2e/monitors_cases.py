"""Where the klots may be: every monitor and its own floor, a monitor left of the primary, a
new resolution, the work area and a dock's strut."""

import subprocess

from checks import Failure, check, wait_for
from dragged_row import drag_row
from pictures import (PROBE_COLOUR, REST_PASSES, find_row, near, on_floor, rgb, shade,
                      wait_for_row_at, wait_for_rows)
from registry import WAYLAND, WINE, X11, Cases
from save_file import BLUE, GREEN, RED, SAVE_FILE, YELLOW, read_save_file, save_file_of
from x11_desktop import check_overlay_covers, start_over_monitors, use_monitors
from x_session import SCREEN_HEIGHT, SCREEN_WIDTH

CASES = Cases()


# 1920 x 1080 and 1280 x 1024 right of it, each with a 40-pixel taskbar along its bottom edge.
TWO_MONITORS = (("L", "1920/508x1080/286+0+0", "screen"), ("R", "1280/339x1024/271+1920+0", "none"))


TWO_WORK_AREAS = ((0, 0, 1920, 1040), (1920, 0, 1280, 984))


@CASES.add(WINE, size=(3200, 1080))
def plays_on_two_monitors(desktop):
    """Two monitors side by side under Wine: rows with gravity come to rest on each monitor's
    own floor, a row saved in the strip below the shorter monitor among them; nothing shows in
    that strip; a row dragged across x = 1920 falls onto the second floor; and once the second
    monitor is gone, its rows stand on the first, whole."""
    desktop.use_monitors(TWO_MONITORS, TWO_WORK_AREAS)
    check(desktop.monitors() == [((0, 0, 1920, 1080), (0, 0, 1920, 1040)),
                                 ((1920, 0, 3200, 1024), (1920, 0, 3200, 984))],
          f"Wine shows the monitors as {desktop.monitors()}")
    save_file_of((415, 300, 2, RED), (2500, 300, 2, BLUE), (2900, 1060, 2, GREEN),
                 gravity=True).write(desktop.path(SAVE_FILE))
    program = desktop.start_and_wait_for_window()
    picture = desktop.wait_for_rest()
    background = desktop.background(picture)
    check(picture.differing(background, 1920, 1025, 3200, 1080) == 0,
          "klots show in the strip no monitor shows")
    red = find_row(picture, RED, (300, 900, 500, 1080))
    check(on_floor(red, 1040), f"the row on the first monitor rests at {red}")
    for colour, x in ((BLUE, 2500), (GREEN, 2900)):
        found = find_row(picture, colour, (x - 100, 850, x + 100, 1080))
        check(on_floor(found, 984) and abs(found[0] - x) <= 2,
              f"a row on the second monitor rests at {found}, not on its floor below x = {x}")

    # Let go right of x = 1920, the row falls onto the second monitor's floor.
    grip = (red[0] + 5, red[1] + 8)
    desktop.press(grip)
    desktop.move(grip, (2300, 500), steps=40)
    # Held still before it is let go, so that it falls rather than being thrown.
    wait_for_row_at(desktop, shade(RED, 1.5), (2100, 300, 2500, 700), (2295, 492), 8,
                    "the lifted row held on the second monitor")
    desktop.release()
    dropped = wait_for_row_at(desktop, RED, (2100, 850, 2500, 1024), (2295, 966), 8,
                              "the row dropped on the second monitor resting on its floor")
    check(on_floor(dropped, 984), f"the dropped row rests at {dropped}")
    # Box2D lets a falling row stop anywhere in a band a third of a pixel deep (its linear
    # slop), so rows on one floor may rest a pixel apart: the arrangement is what shows at rest.
    shown = desktop.wait_for_rest()
    arranged = [find_row(shown, colour, (x - 200, 850, x + 150, 1024))
                for colour, x in ((RED, 2300), (BLUE, 2500), (GREEN, 2900))]
    check(all(arranged), f"the second monitor's rows at rest are at {arranged}")

    # The second monitor unplugged: Wine reads its monitors again once a program changes the
    # display settings, and the overlay hears of it as of any display change.
    subprocess.run(["xrandr", "--delmonitor", "R"], env=desktop.env, check=True,
                   capture_output=True, timeout=30)
    desktop.set_work_areas(TWO_WORK_AREAS[:1])
    check(desktop.probe_run("resolution", "1920", "1080").returncode == 0,
          "Wine did not read its monitors again")
    check(desktop.probe_run("display-changed").returncode == 0, "no Klotterin window")
    picture = desktop.wait_for_rest()
    found = [find_row(picture, colour, (1500, 700, 1920, 1040)) for colour in (RED, BLUE, GREEN)]
    check(all(found), f"the second monitor's rows are not on the first: {found}")
    check(any(on_floor(f, 1040) for f in found) and all(f[1] + 18 <= 1041 for f in found),
          f"the rows brought onto the first monitor do not stand on its floor: {found}")
    check(picture.count(background, 1920, 0, 3200, 1080) ==
          1280 * 1080, "klots still show where the second monitor was")
    desktop.xdotool("mousemove", found[0][0] + 5, found[0][1] + 8)
    desktop.end_program(program)
    # Nothing was touched since the monitor went: the exit keeps the scene as it was arranged
    # on two monitors, each row on the second one's floor.
    saved = read_save_file(desktop.path(SAVE_FILE))
    check([(x, y) for x, y, _ in saved.klots] ==
          [(x - 15 * i, y) for x, y in arranged for i in range(2)],
          f"the exit did not save the scene as arranged, rows at {arranged}: {saved.klots}")


# 1920 x 1080 and 1280 x 1024 left of it. Wine takes the first Xinerama screen for the
# primary; Xvfb marks no monitor primary, and the native program takes the one RandR lists
# first for it.
LEFT_OF_PRIMARY = (("R", "1920/508x1080/286+1280+0", "screen"),
                   ("L", "1280/339x1024/271+0+0", "none"))


@CASES.add(WINE, X11, size=(3200, 1080))
def plays_left_of_the_primary(desktop):
    """A monitor left of the primary (1920 x 1080, and 1280 x 1024 left of it at negative x):
    the overlay covers both, a one-monitor save file's row shows on the primary where it did
    and a row at negative x on the left monitor; the exit, nothing touched, writes the file
    that was read; a row on the left monitor is dragged there as anywhere, and under Wine,
    where a topmost window comes above the overlay, a window above it there takes the presses
    on it."""
    if desktop.program == WINE:
        desktop.use_monitors(LEFT_OF_PRIMARY, ((1280, 0, 1920, 1040), (0, 0, 1280, 984)))
        check(desktop.monitors() == [((0, 0, 1920, 1080), (0, 0, 1920, 1040)),
                                     ((-1280, 0, 0, 1024), (-1280, 0, 0, 984))],
              f"Wine shows the monitors as {desktop.monitors()}")
    else:
        use_monitors(desktop, LEFT_OF_PRIMARY)
    save_file_of((415, 300, 2, RED), (-500, 300, 2, BLUE)).write(desktop.path(SAVE_FILE))
    with open(desktop.path(SAVE_FILE), "rb") as written:
        file = written.read()
    program = desktop.start_and_wait_for_window()
    if desktop.program == X11:
        check_overlay_covers(desktop, 3200, 1080)
    picture = desktop.wait_for_rest()
    for colour, x in ((RED, 1280 + 415), (BLUE, 1280 - 500)):
        found = find_row(picture, colour, (x - 100, 250, x + 100, 350))
        check(found == (x, 300), f"a row shows at {found}, not at ({x}, 300) of the screen")
    desktop.xdotool("mousemove", 1280 + 415 - 5, 308)
    desktop.end_program(program)
    with open(desktop.path(SAVE_FILE), "rb") as saved:
        check(saved.read() == file, "the exit did not write the file that was read")

    program = desktop.start_and_wait_for_window()
    desktop.wait_for_rest()
    dropped = drag_row(desktop, BLUE, (785, 308), (585, 308), (400, 250, 800, 350), (580, 300),
                       lifted="the lifted row following the pointer on the left monitor",
                       resting="the dragged row resting where it was let go")
    if desktop.program == WINE:
        press_a_window_above_the_row(desktop, dropped)
    desktop.end_program(program)
    saved = read_save_file(desktop.path(SAVE_FILE))
    check(saved.klots[0][:2] == (415, 300) and abs(saved.klots[2][0] + 700) <= 6,
          f"the rows were not saved where they were left: {saved.klots}")


def press_a_window_above_the_row(desktop, dropped):
    """A topmost window over the dropped row, in the screen's pixels (x 550 of the X screen is
    -730), takes a press on it."""
    desktop.probe_start("topmost", "-730", "250", "100", "100")
    desktop.wait_for_window("probe target 0")
    grip = (dropped[0] + 5, dropped[1] + 8)
    wait_for(lambda: desktop.screenshot().pixel(*grip) == PROBE_COLOUR, 15,
             "the topmost window to show over the row", interval=0.5)
    desktop.click(*grip)
    try:
        desktop.wait_for_window(f"probe target 1 at {grip[0] - 550},{grip[1] - 250}", timeout=10)
    except Failure:
        raise Failure("the press on the topmost window over a row did not reach it")


def above_taskbar(picture):
    """The rows of the picture above Wine's taskbar, whose buttons change with the focus."""
    return picture.rgb[:picture.width * (SCREEN_HEIGHT - 40) * 3]


def new_resolution(desktop, width, height, shown, what):
    """The display's new size; then, until the screen shows what is wanted, the new work area
    announced as Windows does once its taskbar has moved (Wine 8's taskbar moves in its own
    time and announces nothing)."""
    changed = desktop.probe_run("resolution", str(width), str(height))
    check(changed.returncode == 0, f"Wine refused {width} x {height}: {changed.stdout.strip()}")

    def announced():
        check(desktop.probe_run("work-area-changed").returncode == 0, "no work area announced")
        desktop.wait_for_passes(REST_PASSES)
        picture = desktop.screenshot()
        return picture if shown(picture) else None
    return wait_for(announced, 60, what, interval=0.5)


@CASES.add(WINE)
def klots_follow_a_new_resolution(desktop):
    """The display changes to 1280 x 720 while Klotterin runs, gravity on: every klot comes to
    stand inside the new screen, on its floor, and the scene stops moving; back on 1920 x 1080
    with nothing touched, the screen and the exit's save file show the scene as it was."""
    rows = [(x, 600, 3, colour) for x, colour in
            zip(range(300, 1901, 400), (RED, GREEN, BLUE, YELLOW, RED))]
    save_file_of(*rows, gravity=True).write(desktop.path(SAVE_FILE))
    program = desktop.start_and_wait_for_window()
    arranged = desktop.wait_for_rest()
    desktop.end_program(program)
    with open(desktop.path(SAVE_FILE), "rb") as before:
        arranged_file = before.read()

    program = desktop.start_and_wait_for_window()
    wait_for(lambda: above_taskbar(desktop.screenshot()) == above_taskbar(arranged), 60,
             "the scene as it was left")
    background = desktop.background(arranged)
    # Three rows brought in from the right stand at the right edge, none on another's place.
    new_resolution(desktop, 1280, 720,
                   lambda p: p.differing(background, 0, 0, 1280, 600) == 0 and
                   p.differing(background, 1150, 600, 1280, 700) >= 3 * 3 * 15 * 18,
                   "the rows to stand on the new floor")
    # At rest within seconds: the program stops running passes.
    desktop.wait_for_rest(timeout=30)
    new_resolution(desktop, 1920, 1080,
                   lambda p: above_taskbar(p) == above_taskbar(arranged),
                   "the scene as it was arranged")
    # Wine's desktop takes the keyboard's focus along when it changes size; a click on the bare
    # desktop gives it back, so the key reaches Wine at all.
    desktop.click(1900, 20)
    desktop.end_program(program)
    with open(desktop.path(SAVE_FILE), "rb") as after:
        check(after.read() == arranged_file,
              "the scene saved after the change and back differs from the one before")


def set_work_area(desktop, *rect):
    subprocess.run(["xprop", "-root", "-f", "_NET_WORKAREA", "32c", "-set", "_NET_WORKAREA",
                    ",".join(map(str, rect))], env=desktop.env, check=True, timeout=30)


@CASES.add(X11)
def the_floor_follows_the_work_area(desktop):
    """Klots rest on the bottom of the work area, as on a taskbar, and follow it when a panel
    grows: a klot below the new floor is brought above it, and the exit keeps the scene as it
    was arranged."""
    set_work_area(desktop, 0, 0, SCREEN_WIDTH, 1040)
    scene = save_file_of((1500, 700, 1, RED), (1200, 950, 2, BLUE), gravity=True)
    scene.write(desktop.path(SAVE_FILE))
    program = desktop.start_and_wait_for_window()
    desktop.wait_for_rest()
    picture = desktop.screenshot()
    check(picture.pixel(1505, 1040 - 8) == rgb(RED) and picture.pixel(1505, 1045) == (0, 0, 0),
          "the red klot does not rest on the work area's bottom")
    set_work_area(desktop, 0, 0, SCREEN_WIDTH, 900)
    wait_for(lambda: (lambda p: p.pixel(1505, 900 - 8) == rgb(RED) and
                      p.pixel(1205, 900 - 8) == rgb(BLUE))(desktop.screenshot()),
             30, "both rows to rest on the raised floor", interval=0.3)
    desktop.end_program(program)
    saved = read_save_file(desktop.path(SAVE_FILE))
    # Untouched since, the scene is saved as it was arranged before the floor rose: a klot
    # stands 19 pixels above the floor it rests on, its face drawn wholly above it, give or
    # take the pixel of a settling pile.
    check(all(1040 - 20 <= y <= 1040 - 19 for _, y, _ in saved.klots),
          f"the klots were not saved as they lay before the floor rose: {saved.klots}")


@CASES.add(X11)
def the_floor_stands_on_a_dock(desktop):
    """Without a window manager no one publishes a work area: a dock that shows up keeping the
    screen's bottom rows lifts the floor, gravity brings the klots to rest on it, and when the
    dock goes they fall to the screen's bottom again."""
    save_file_of((1500, 700, 1, RED), (1200, 950, 2, BLUE), gravity=True).write(
        desktop.path(SAVE_FILE))
    program = desktop.start_and_wait_for_window()
    desktop.wait_for_rest()

    def resting_on(floor):
        return (lambda p: p.pixel(1505, floor - 8) == rgb(RED) and
                p.pixel(1205, floor - 8) == rgb(BLUE))(desktop.screenshot())
    check(resting_on(SCREEN_HEIGHT), "the klots do not rest on the screen's bottom")
    top = 930
    desktop.probe("dock", 0, top, SCREEN_WIDTH, SCREEN_HEIGHT - top)
    dock = desktop.helpers[-1]
    desktop.wait_for_window("probe dock 0 0")
    wait_for(lambda: resting_on(top), 30, "both rows to rest on the dock", interval=0.3)
    dock.terminate()
    dock.wait(30)
    wait_for(lambda: resting_on(SCREEN_HEIGHT), 30, "both rows to fall when the dock goes",
             interval=0.3)
    desktop.end_program(program)


@CASES.add(X11, size=(3200, 1080))
def plays_on_every_monitor(desktop):
    """Two monitors side by side of different heights, none marked primary: the overlay covers
    both, and with gravity a row on each comes to rest on its own monitor's bottom edge, none
    in the strip below the shorter one that no monitor shows."""
    save_file_of((415, 300, 2, RED), (2500, 300, 2, BLUE), (2900, 1060, 2, GREEN),
                 gravity=True).write(desktop.path(SAVE_FILE))
    program = start_over_monitors(desktop, (("L", "1920/508x1080/286+0+0", "screen"),
                                            ("R", "1280/339x1024/271+1920+0", "none")))
    desktop.wait_for_rest()
    picture = desktop.screenshot()
    # A klot at rest is drawn wholly above its floor.
    check(picture.differing((0, 0, 0), 1920, 1024, 3200, 1080) == 0,
          "klots show in the strip no monitor shows")
    desktop.end_program(program)
    saved = read_save_file(desktop.path(SAVE_FILE))
    # A klot stands 19 pixels above the floor it rests on; a fallen row comes to rest anywhere in
    # a band of Box2D's a third of a pixel deep, which may straddle a pixel's edge.
    floors = [1080 if x < 1920 else 1024 for x, _, _ in saved.klots]
    check(all(floor - 1 <= y + 19 <= floor for (_, y, _), floor in zip(saved.klots, floors)),
          f"the rows do not rest on their own monitor's floor: {saved.klots}")


# Two outputs side by side, the second smaller and lower than the first is tall.
TWO_OUTPUTS = ((1920, 1080, 0, 0), (1280, 1024, 1920, 0))


@CASES.add(WAYLAND, name="two_floors", outputs=TWO_OUTPUTS, bar="bottom")
def floors_of_two_outputs_on_their_bottom_bars(desktop):
    """With gravity on, a row on each output falls onto the top edge of that output's bottom
    bar: sway tells where its workspaces lie."""
    on_first = (600, 200, 2, RED)
    on_second = (2400, 200, 2, BLUE)
    save_file_of(on_first, on_second, gravity=True).write(desktop.path(SAVE_FILE))
    program = desktop.start_and_wait_for_window()
    for face, box, floor in ((RED, (400, 100, 800, 1080), 1050),
                             (BLUE, (2200, 100, 2600, 1024), 994)):
        def resting():
            desktop.wait_for_rest()
            found = find_row(desktop.screenshot(), face, box)
            return found if on_floor(found, floor) else None
        wait_for(resting, 60, f"the row resting on the floor at {floor}")
    desktop.end_program(program)
    saved = read_save_file(desktop.path(SAVE_FILE))
    # A klot stands 19 pixels above the floor it rests on, give or take the pixel of Box2D's
    # band.
    check(all(floor - 1 <= saved.klots[k][1] + 19 <= floor for k, floor in ((0, 1050), (2, 994))),
          f"the rows were not saved on their floors: {saved.klots}")


@CASES.add(WAYLAND, name="floor_follows_the_bar", bar="bottom")
def the_floor_follows_the_bar(desktop):
    """The bar hides: the panel probe is given the whole output again, and the row resting on
    the bar falls onto the output's bottom."""
    row = (600, 200, 2, RED)
    save_file_of(row, gravity=True).write(desktop.path(SAVE_FILE))
    program = desktop.start_and_wait_for_window()
    for floor in (1050, 1080):
        if floor == 1080:
            desktop.swaymsg("bar", "bar-0", "mode", "invisible")

        def resting():
            desktop.wait_for_rest()
            found = find_row(desktop.screenshot(), RED, (400, 100, 800, 1080))
            return on_floor(found, floor) and abs(found[0] - 600) <= 1
        wait_for(resting, 60, f"the row resting on the floor at {floor}")
    desktop.end_program(program)


@CASES.add(WAYLAND, name="output_added")
def an_output_added_gets_a_surface_of_its_own(desktop):
    """An output that comes while the program runs gets its own surface: a row dragged over
    the edge onto it shows there, and is saved there."""
    row = (1800, 300, 2, YELLOW)
    save_file_of(row).write(desktop.path(SAVE_FILE))
    program = desktop.start_and_wait_for_window()
    wait_for_rows(desktop, [row])
    desktop.swaymsg("create_output")
    wait_for(lambda: desktop.extent() == (3840, 1080), 30, "the second output")
    desktop.wait_for_rest()
    wait_for_rows(desktop, [row])
    drag_row(desktop, YELLOW, (1805, 310), (2405, 310), (2000, 100, 3000, 600), (2400, 300),
             steps=25, lifted="the lifted row following the pointer onto the second output",
             resting="the row resting on the second output")
    desktop.end_program(program)
    saved = read_save_file(desktop.path(SAVE_FILE))
    check(near(saved.klots[0][:2], (2400, 300), 6),
          f"the row was not saved where it was let go: {saved.klots}")


@CASES.add(WAYLAND, name="output_moved", outputs=TWO_OUTPUTS)
def an_output_moved_takes_its_surface_along(desktop):
    """The second output moves from right of the first to below it: its surface shows its part
    of the new layout, and the row that lay on it is brought onto the screen as it is now; a
    row carried down onto it shows and is saved there."""
    save_file_of((2400, 300, 2, YELLOW), (600, 300, 1, GREEN)).write(desktop.path(SAVE_FILE))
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
    drag_row(desktop, GREEN, (605, 310), (605, 1510), (400, 1100, 900, 1800), (600, 1500),
             steps=30, lifted="the lifted row following the pointer onto the moved output",
             resting="the row resting on the moved output")
    desktop.end_program(program)
    saved = read_save_file(desktop.path(SAVE_FILE))
    check(near(saved.klots[2][:2], (600, 1500), 6),
          f"the row was not saved where it was let go: {saved.klots}")
