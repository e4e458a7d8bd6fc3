#!/usr/bin/python3
"""End-to-end cases for Klotterin.exe under Wine. Each case runs on a desktop of its own.

    cases.py --list
    cases.py make-prefix DIR
    cases.py --exe EXE --version VERSION --probe PROBE --template DIR [--artifacts DIR] CASE
"""

import argparse
import contextlib
import os
import random
import re
import stat
import subprocess
import sys
import time

# Keeps the source tree free of compiled copies.
sys.dont_write_bytecode = True

from harness import (APPROVAL_KEY, BACKGROUND_PROBE, BLUE, GREEN, MENU_AMETHYST,
                     MENU_BASIC_COLORS, MENU_EXIT, MENU_GRAVITY, MENU_LOAD, MENU_RESET, MENU_SAVE,
                     MENU_START_WITH_WINDOWS, RED, RUN_KEY, SCREEN_HEIGHT, SCREEN_WIDTH, YELLOW,
                     Desktop, Failure, Scene, check, dense_scenes, isolated_rows,
                     make_template_prefix, read_scene, rgb, row_box, row_mismatches, rows_of,
                     shade, spawned_rows, wait_for)

# The exit code that tells CTest a case could not run here (SKIP_RETURN_CODE).
SKIPPED = 77

SPAWNED = spawned_rows()
ISOLATED = isolated_rows(SPAWNED)
SAVE_FILE = "gamestate.klot"
# The lock both programs take beside the standard save file while they run.
SCENE_LOCK = SAVE_FILE + ".lock"
# The flat colour of the probe's windows (tests/e2e/probe.cpp).
PROBE_COLOUR = (40, 200, 200)
# What the tray's balloons say at a first start and when a second start is turned away.
HELLO = ("Toy bricks on your desktop: drag them with the left button,\n"
         "split a row off with the right.\n"
         "The tray icon has the menu; Esc ends Klotterin and keeps your klots.")
ALREADY_RUNNING = "Klotterin is already running.\nIts menu is on the tray icon; Esc ends it."
# The debugger line of a gravity button the taskbar took, as Wine's log escapes it.
THUMBNAIL_ADDED = "Thumbnail button added\\n"
INSTANCE_MUTEX = "one_instance_only_some_num_1982756"


def wait_for_rows(desktop, rows, timeout=60):
    """Waits until every row shows all its expected pixels; returns the screenshot."""
    def shown():
        picture = desktop.screenshot()
        return picture if not any(row_mismatches(picture, *row) for row in rows) else None
    try:
        return wait_for(shown, timeout, f"{len(rows)} rows of klots to show", interval=0.5)
    except Failure:
        picture = desktop.last_picture
        problems = [m for row in rows for m in row_mismatches(picture, *row)]
        raise Failure(f"klots not shown as drawn: {problems[:8]}")


def wait_for_file(desktop, name, timeout=30):
    # Complete once it shows: the writer fills a temporary file and renames it.
    wait_for(lambda: os.path.isfile(desktop.path(name)), timeout, f"the file {name}")


class Skipped(Exception):
    """The case cannot run on this machine, for the reason given."""


@contextlib.contextmanager
def small_file_system(folder, size):
    """A file system of its own of size bytes on folder while the block runs: a disk that
    really fills."""
    result = subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={size}", "tmpfs", folder],
                            capture_output=True, text=True)
    if result.returncode != 0:
        raise Skipped(f"cannot mount a small file system on {folder} "
                      f"({result.stderr.strip()}): a full disk needs root or CAP_SYS_ADMIN")
    try:
        check(os.path.ismount(folder), f"no file system was mounted on {folder}")
        yield
    finally:
        subprocess.run(["umount", "--lazy", folder], check=False)


def fill_leaving(folder, free):
    """Takes all room of the folder's small file system but free bytes with the file
    'filler'."""
    status = os.statvfs(folder)
    check(status.f_blocks * status.f_frsize <= 1 << 20,
          f"{folder} is not on a small file system: it would fill the machine's disk")
    with open(os.path.join(folder, "filler"), "wb") as out:
        out.write(b"x" * max(status.f_bavail * status.f_frsize - free, 0))


def read_bytes(path):
    with open(path, "rb") as source:
        return source.read()


def read_text(path):
    with open(path, errors="replace") as text:
        return text.read()


def folder_state(folder):
    return {entry: (os.stat(os.path.join(folder, entry)).st_size,
                    os.stat(os.path.join(folder, entry)).st_mtime_ns)
            for entry in os.listdir(folder)}


def check_spawned_scene(scene):
    """The save file of a first run holds the spawned rows in store order, each row's klots
    linked from right to left; rows that nothing came near kept their places."""
    check(len(scene.assemblies()) == len(SPAWNED),
          f"{len(scene.assemblies())} assemblies saved instead of {len(SPAWNED)} rows")
    klot = 0
    for x, y, count, colour in SPAWNED:
        for i in range(count):
            left = klot + 1 if i < count - 1 else -1
            right = klot - 1 if i > 0 else -1
            check(scene.klots[klot][2] == colour, f"klot {klot} has colour {scene.klots[klot][2]}")
            check(scene.links[klot] == (left, -1, right, -1),
                  f"klot {klot} has links {scene.links[klot]}")
            if (x, y, count, colour) in ISOLATED:
                check(scene.klots[klot][:2] == (x - 15 * i, y),
                      f"klot {klot} of an undisturbed row moved to {scene.klots[klot][:2]}")
            klot += 1
    check(klot == len(scene.klots), f"{len(scene.klots)} klots saved instead of {klot}")


def row_scene(*rows, gravity=False):
    """A scene of horizontal rows given as (x, y, count, colour) of the rightmost klot."""
    scene = Scene(gravity=gravity)
    for x, y, count, colour in rows:
        first = len(scene.klots)
        for i in range(count):
            scene.klots.append((x - 15 * i, y, colour))
            scene.links.append((first + i + 1 if i < count - 1 else -1, -1,
                                first + i - 1 if i > 0 else -1, -1))
    return scene


def find_row(picture, face, box):
    """The position of the rightmost klot of the one row whose front face has this colour
    (a klot colour, or red, green, blue as shown) inside box (x0, y0, x1, y1), from the
    extent of its face pixels, or None."""
    want = face if isinstance(face, tuple) else rgb(face)
    points = [(x, y) for y in range(box[1], box[3]) for x in range(box[0], box[2])
              if picture.pixel(x, y) == want]
    if not points:
        return None
    # The face colour reaches from the right outline's left neighbour, x + 14, down to the
    # bottom outline's upper neighbour, y + 17.
    return (max(p[0] for p in points) - 14, max(p[1] for p in points) - 17)


def near(point, expected, tolerance):
    return point is not None and all(abs(a - b) <= tolerance for a, b in zip(point, expected))


# ---- cases -----------------------------------------------------------------------------

def single_instance(desktop):
    first = desktop.start_and_wait_for_window()
    wait_for_rows(desktop, ISOLATED)
    before = folder_state(desktop.work)
    started = time.monotonic()
    second = desktop.start()
    check(second.wait(30) == 1, "the second copy did not exit with code 1")
    check(time.monotonic() - started < 15, "the second copy did not exit at once")
    check(folder_state(desktop.work) == before, "the second copy touched the working folder")
    check(len(desktop.windows("Klotterin")) == 1, "the second copy left a window")
    check(first.running(), "the first copy ended when the second started")
    desktop.wait_for_balloon(ALREADY_RUNNING)
    wait_for_rows(desktop, ISOLATED, timeout=10)
    desktop.key("Escape")
    check(first.wait(30) == 0, "the first copy did not exit with 0 after Esc")


def first_start_says_hello(desktop):
    """A first start greets from the tray, whose icon's tip names the program; the menu marks
    the palette of the klots, and a start from the saved file marks it again without a
    greeting."""
    program = desktop.start_and_wait_for_window()
    desktop.wait_for_balloon(HELLO)
    check(any(kind == "tip" and text == "Klotterin" for kind, _, text in desktop.tooltips()),
          "the tray icon has no tip 'Klotterin'")
    marks = desktop.tray_menu_marks()
    check(marks == [MENU_BASIC_COLORS], f"the first start's menu marks the items {marks}")
    desktop.choose_from_tray_menu(MENU_AMETHYST)
    marks = desktop.tray_menu_marks()
    check(marks == [MENU_AMETHYST], f"after Amethyst the menu marks the items {marks}")
    desktop.choose_from_tray_menu(MENU_EXIT)
    check(program.wait(30) == 0, "Exit did not end the program with exit code 0")

    program = desktop.start_and_wait_for_window()
    desktop.wait_for_passes(30)
    shown = [text for kind, on, text in desktop.tooltips() if kind == "balloon" and on]
    check(not shown, f"a start from the save file showed the balloons {shown}")
    marks = desktop.tray_menu_marks()
    check(marks == [MENU_AMETHYST], f"the saved Amethyst scene's menu marks the items {marks}")
    desktop.key("Escape")
    check(program.wait(30) == 0, "Esc did not end the program with exit code 0")


def the_tray_icon_answers_while_the_hello_shows(desktop):
    """Wine draws the first start's hello over the tray for 10 s at least and takes no click on
    it: the pointer that comes onto it takes it away at once, and the icon then answers."""
    row_scene((600, 400, 1, RED)).write(desktop.path(SAVE_FILE))
    program = desktop.start_and_wait_for_window()
    icon = desktop.tray_icon()
    desktop.key("Escape")
    check(program.wait(30) == 0, "Esc did not end the program with exit code 0")
    desktop.wait_until_gone("Klotterin")
    os.remove(desktop.path(SAVE_FILE))
    program = desktop.start_and_wait_for_window()
    desktop.wait_for_balloon(HELLO)
    balloon = wait_for(desktop.shown_balloon, 10, "the hello's place")
    desktop.xdotool("mousemove", (balloon[0] + balloon[2]) // 2, (balloon[1] + balloon[3]) // 2)
    # Within Wine's shortest showing of a balloon, which would take it away by itself.
    wait_for(lambda: desktop.shown_balloon() is None, 8,
             "the hello to go as the pointer came onto it", interval=0.1)
    menu_id, _ = desktop.open_tray_menu()
    desktop.click(*BACKGROUND_PROBE)
    wait_for(lambda: menu_id not in desktop.program_windows(), 15, "the tray menu to close")
    desktop.key("Escape")
    check(program.wait(30) == 0, "Esc did not end the program with exit code 0")


def start_with_windows_writes_and_removes_the_run_value(desktop):
    """The item's check mark says whether the Run value starts this program; choosing it
    writes or removes the value, and a moved program's entry shows unchecked until chosen."""
    program = desktop.start_and_wait_for_window()
    desktop.wait_for_passes(10)
    check(desktop.reg_query_run_value() is None, "the start wrote a Run value")
    check(MENU_START_WITH_WINDOWS not in desktop.tray_menu_marks(),
          "Start with Windows is checked without a Run value")
    own = f'"{desktop.windows_path(desktop.exe)}"'

    desktop.choose_from_tray_menu(MENU_START_WITH_WINDOWS)
    value = desktop.reg_query_run_value()
    check(value is not None and value.lower() == own.lower(),
          f"the Run value is {value!r}, not {own!r}")
    check(MENU_START_WITH_WINDOWS in desktop.tray_menu_marks(),
          "Start with Windows is not checked with this program's Run value")
    desktop.choose_from_tray_menu(MENU_START_WITH_WINDOWS)
    check(desktop.reg_query_run_value() is None, "choosing the checked item kept the Run value")

    moved = '"C:\\Old place\\Klotterin.exe"'
    added = desktop.run_wine("reg", "add", RUN_KEY, "/v", "Klotterin", "/d", moved, "/f")
    check(added.returncode == 0, f"the stale Run value was not added: {added.stderr}")
    check(desktop.reg_query_run_value() == moved, "the stale Run value reads back otherwise")
    check(MENU_START_WITH_WINDOWS not in desktop.tray_menu_marks(),
          "Start with Windows is checked for another program's Run value")
    desktop.choose_from_tray_menu(MENU_START_WITH_WINDOWS)
    value = desktop.reg_query_run_value()
    check(value is not None and value.lower() == own.lower(),
          f"over the stale entry the Run value is {value!r}, not {own!r}")

    # Task Manager's Disable keeps the Run value and marks it off.
    for state, starts in (("02", True), ("03", False)):
        marked = desktop.run_wine("reg", "add", APPROVAL_KEY, "/v", "Klotterin", "/t",
                                  "REG_BINARY", "/d", state + "00" * 11, "/f")
        check(marked.returncode == 0, f"the StartupApproved mark was not added: {marked.stderr}")
        check((MENU_START_WITH_WINDOWS in desktop.tray_menu_marks()) == starts,
              f"with the StartupApproved state {state} the item shows {not starts}")
    desktop.choose_from_tray_menu(MENU_START_WITH_WINDOWS)
    check(MENU_START_WITH_WINDOWS in desktop.tray_menu_marks(),
          "choosing the item did not switch the disabled entry on again")
    value = desktop.reg_query_run_value()
    check(value is not None and value.lower() == own.lower(),
          f"switched on again, the Run value is {value!r}, not {own!r}")
    desktop.choose_from_tray_menu(MENU_EXIT)
    check(program.wait(30) == 0, "Exit did not end the program with exit code 0")


def thumbnail_button_waits_for_its_taskbar_button(desktop):
    """The gravity button goes into the thumbnail once the shell says the taskbar button
    exists, and again into the new button of a restarted shell; no box says anything."""
    desktop.show_debug_output()
    program = desktop.start_and_wait_for_window()
    wait_for_rows(desktop, ISOLATED)
    check(THUMBNAIL_ADDED not in program.debug_lines(),
          "the gravity button was added before the taskbar button existed")
    for added in (1, 2):
        if added == 2:
            check(desktop.probe_run("taskbar-created").returncode == 0, "no new shell announced")
        check(desktop.probe_run("taskbar-button-created").returncode == 0,
              "the overlay window was not found")
        wait_for(lambda: program.debug_lines().count(THUMBNAIL_ADDED) == added, 30,
                 f"gravity button {added} to be added")
    desktop.wait_for_passes(5)
    check(not desktop.windows("Error"), "a box showed beside the thumbnail button")
    desktop.key("Escape")
    check(program.wait(30) == 0, "Esc did not end the program with exit code 0")


def the_overlay_never_takes_the_foreground(desktop):
    """Not at the start, nor through its tray menu or a box; the box comes above the topmost
    klots with the foreground."""
    def foreground_is_not_the_overlay(what):
        window_class, title, _ = desktop.foreground()
        check(window_class != "Klotterin", f"the overlay has the foreground {what}")
    program = desktop.start_and_wait_for_window()
    wait_for_rows(desktop, ISOLATED)
    foreground_is_not_the_overlay("after the start")
    menu_id, _ = desktop.open_tray_menu()
    check(desktop.foreground()[0] == "Klotterin owner",
          f"the open tray menu's foreground is {desktop.foreground()}")
    desktop.click(*BACKGROUND_PROBE)
    wait_for(lambda: menu_id not in desktop.program_windows(), 15, "the tray menu to close")
    foreground_is_not_the_overlay("after its tray menu")
    check(desktop.probe_run("command", "1013").returncode == 0, "the overlay window was not found")
    desktop.wait_for_dialog("Klotterin Alert")
    _, title, topmost = desktop.foreground()
    check(title == "Klotterin Alert" and topmost,
          f"the alert is not the topmost foreground window: {desktop.foreground()}")
    desktop.key("Return")
    desktop.wait_until_gone("Klotterin Alert")
    foreground_is_not_the_overlay("after a box")
    desktop.key("Escape")
    check(program.wait(30) == 0, "Esc did not end the program with exit code 0")


def a_mutex_the_running_copy_denies_means_it_runs(desktop):
    """A copy running elevated holds a mutex a normal one may not open: that one ends."""
    log = os.path.join(desktop.root, f"probe-{len(desktop.programs)}.log")
    desktop.probe_start("deny-mutex", INSTANCE_MUTEX)
    wait_for(lambda: "held" in read_text(log), 30, "the probe to hold the mutex")
    second = desktop.start()
    check(second.wait(30) == 1, "a start refused the mutex did not exit with code 1")
    check(not desktop.windows("Klotterin"), "the refused start left a window")
    check(not os.listdir(desktop.work), "the refused start touched the working folder")


def start_in_the_system_folder_saves_in_local_app_data(desktop):
    """Started from the Run value a program begins in the system folder: without the known
    folder (Wine 8 has none) the scene is neither looked for nor saved there, but in
    %LOCALAPPDATA%\\Klotterin, where the next start finds it."""
    windows = os.path.join(desktop.prefix, "drive_c", "windows")
    system_folders = [os.path.join(windows, name) for name in ("system32", "syswow64")]
    decoy = row_scene((500, 300, 3, RED))
    for folder in system_folders:
        decoy.write(os.path.join(folder, SAVE_FILE))
    before = [folder_state(folder) for folder in system_folders]
    program = desktop.start_and_wait_for_window(cwd=system_folders[0])
    wait_for_rows(desktop, ISOLATED)
    desktop.key("Escape")
    check(program.wait(30) == 0, "Esc did not end the program with exit code 0")
    check([folder_state(folder) for folder in system_folders] == before,
          "the start from the system folder changed it")
    users = os.path.join(desktop.prefix, "drive_c", "users")
    saved = [os.path.join(users, user, "AppData", "Local", "Klotterin", SAVE_FILE)
             for user in os.listdir(users)]
    saved = [path for path in saved if os.path.isfile(path)]
    check(len(saved) == 1, f"the scene was saved in {saved}, not in one local data folder")
    check_spawned_scene(read_scene(saved[0]))
    check(not os.listdir(desktop.work), "the start from the system folder saved elsewhere")


def first_start_shows_spawned_scene(desktop):
    check(len(ISOLATED) >= 5, "the spawned scene has too few undisturbed rows to look at")
    desktop.start_and_wait_for_window()
    picture = wait_for_rows(desktop, ISOLATED)
    background = desktop.background(picture)
    for x, y, count, colour in ISOLATED:
        box = row_box(x, y, count)
        for point in ((box[2] + 3, y + 5), (box[0] - 3, y + 5), (x, box[1] - 3)):
            check(picture.pixel(*point) == background,
                  f"{point} beside the row at {(x, y)} is not transparent")
    # Nothing is spawned right of x = 1000 or below y = 768.
    check(picture.differing(background, 1100, 0, 1900, 1000) == 0,
          "the overlay shows something outside the spawn area")


def exit_saves_and_next_start_loads(desktop):
    program = desktop.start_and_wait_for_window()
    wait_for_rows(desktop, ISOLATED)
    desktop.key("Escape")
    check(program.wait(30) == 0, "Esc did not end the program with exit code 0")
    saved = read_scene(desktop.path(SAVE_FILE))
    check(not saved.gravity and not saved.debug, "a first start saved a switch on")
    check_spawned_scene(saved)

    # Move one undisturbed row to an empty place, so that a shown scene can only be the
    # loaded one (a fresh start would spawn the old one).
    x, y, count, colour = ISOLATED[0]
    first = sum(n for sx, sy, n, c in SPAWNED[:SPAWNED.index(ISOLATED[0])])
    moved = (1500, 400)
    for i in range(count):
        saved.klots[first + i] = (moved[0] - 15 * i, moved[1], colour)
    saved.write(desktop.path(SAVE_FILE))

    program = desktop.start_and_wait_for_window()
    picture = wait_for_rows(desktop, [(*moved, count, colour)] + ISOLATED[1:])
    check(picture.pixel(x + 5, y + 10) == desktop.background(picture),
          "the moved row still shows at its old place")
    desktop.key("Escape")
    check(program.wait(30) == 0, "Esc did not end the second run with exit code 0")
    again = read_scene(desktop.path(SAVE_FILE))
    check(again.links == saved.links, "the links changed between load and save")
    check([k[2] for k in again.klots] == [k[2] for k in saved.klots],
          "the colours changed between load and save")
    check(again.klots[first][:2] == moved, "the moved row was not saved where it was loaded")


def gravity_from_tray_menu(desktop):
    program = desktop.start_and_wait_for_window()
    picture = wait_for_rows(desktop, ISOLATED)
    background = desktop.background(picture)
    desktop.choose_from_tray_menu(MENU_GRAVITY)
    wait_for(lambda: desktop.screenshot().differing(background, 0, 0, 1920, 700) == 0, 30,
             "every klot to fall below y = 700", interval=0.5)
    # The pile may still shift as it settles; what is saved is the scene at rest.
    settled = desktop.wait_for_rest()
    check(settled.differing(background, 0, 0, 1920, 700) == 0,
          "a klot shows above y = 700 once the pile is at rest")
    check(settled.differing(background, 0, 900, 1200, 1055) > 2000,
          "no klots lie at the bottom of the screen")
    desktop.choose_from_tray_menu(MENU_EXIT)
    check(program.wait(30) == 0, "Exit did not end the program with exit code 0")
    saved = read_scene(desktop.path(SAVE_FILE))
    check(saved.gravity, "gravity was not saved as on")
    lowest = max(y for x, y, c in saved.klots)
    check(SCREEN_HEIGHT - 22 <= lowest + 18 <= SCREEN_HEIGHT,
          f"the lowest klot rests at y = {lowest}, not on the floor")
    check(min(y for x, y, c in saved.klots) > 700, "a klot was saved above y = 700")


# Passes that a row must stay unmoved to count as at rest: at least half a second of the
# world's time (a step covers at most 1/30 s, and 1/60 s at full speed).
REST_PASSES = 30


def wait_for_row_at(desktop, face, box, expected, tolerance, what):
    """Waits for the row with this face colour inside box to come to rest within tolerance of
    expected. A dragged body follows the pointer on a spring and keeps whatever speed it has
    when it is let go, so rest is judged in the program's passes: on a loaded machine a pass
    can take most of a second, and a row swinging slowly looks still for that long."""
    def at_rest():
        found = find_row(desktop.screenshot(), face, box)
        if not near(found, expected, tolerance):
            return None
        desktop.wait_for_passes(REST_PASSES)
        return found if find_row(desktop.screenshot(), face, box) == found else None
    try:
        return wait_for(at_rest, 30, what, interval=0.1)
    except Failure:
        found = find_row(desktop.last_picture, face, box)
        raise Failure(f"{what}: the row is at {found}, not at {expected}")


def left_drag_moves_and_joins(desktop):
    mover = (415, 300, 2, RED)
    target = (815, 600, 2, BLUE)
    row_scene(mover, target).write(desktop.path(SAVE_FILE))
    program = desktop.start_and_wait_for_window()
    picture = wait_for_rows(desktop, [mover, target])
    background = desktop.background(picture)
    lifted = shade(RED, 1.5)

    # A free drag: the row is lifted, follows the pointer and stays where it is let go.
    desktop.press((420, 310))
    desktop.move((420, 310), (620, 210), steps=25)
    wait_for_row_at(desktop, lifted, (500, 100, 800, 320), (615, 200), 3,
                    "the lifted row following the pointer")
    desktop.release()
    # A row let go keeps whatever speed it had: its grip is taken where it comes to rest.
    moved = wait_for_row_at(desktop, RED, (500, 100, 800, 320), (615, 200), 6,
                            "the dragged row resting where it was let go")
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
    saved = read_scene(desktop.path(SAVE_FILE))
    check(len(saved.assemblies()) == 1, f"the rows were not joined: {saved.assemblies()}")
    check(saved.klots[0][:2] == (815, 582) and saved.klots[1][:2] == (800, 582),
          f"the dropped row is not on the grid above the target: {saved.klots[:2]}")
    check(saved.klots[2][:2] == (815, 600) and saved.klots[3][:2] == (800, 600),
          f"the target row moved: {saved.klots[2:]}")
    check(saved.links[0][3] == 2 and saved.links[2][1] == 0,
          f"the dropped row is not linked above the target: {saved.links}")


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


def a_diagonal_join_never_pushes_its_target(desktop):
    """A hand's way to a join: a klot pulled in 30 quick steps along a diagonal to just above
    another one, gravity off, held still, nudged and let go. The target never moves, and the
    release joins the two as the preview showed them."""
    row_scene((600, 400, 1, RED), (900, 600, 1, BLUE)).write(desktop.path(SAVE_FILE))
    program = desktop.start_and_wait_for_window()
    wait_for_rows(desktop, [(600, 400, 1, RED), (900, 600, 1, BLUE)])
    lifted = shade(RED, 1.5)
    area = (850, 500, 1000, 598)
    desktop.press((607, 409))
    desktop.move((607, 409), (907, 584), steps=30, pause=0.01)
    nudge_to_the_preview(desktop, lifted, area, (900, 575), (907, 584), (900, 579))
    desktop.release()
    wait_for_rows(desktop, [(900, 582, 1, RED)], timeout=10)
    desktop.key("Escape")
    check(program.wait(30) == 0, "Esc did not end the program with exit code 0")
    saved = read_scene(desktop.path(SAVE_FILE))
    check(saved.klots[1][:2] == (900, 600), f"the target was pushed to {saved.klots[1][:2]}")
    check(saved.klots[0][:2] == (900, 582) and saved.links[0][3] == 1,
          f"the klots were not joined as shown: {saved.klots}, {saved.links}")


def a_join_by_the_pull_rests_unlifted(desktop):
    """Two rows, gravity off: the red one lowered onto the blue one in steps after the preview
    shows, so that the pull joins them while the button is still down. With the button up the
    red row shows in its own colour on the grid above the blue one, not lifted or where the
    preview was."""
    row_scene((230, 300, 3, RED), (530, 300, 3, BLUE)).write(desktop.path(SAVE_FILE))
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
    desktop.key("Escape")
    check(program.wait(30) == 0, "Esc did not end the program with exit code 0")
    saved = read_scene(desktop.path(SAVE_FILE))
    check(len(saved.assemblies()) == 1, f"the rows were not joined: {saved.assemblies()}")
    check([k[:2] for k in saved.klots] ==
          [(560, 282), (545, 282), (530, 282), (530, 300), (515, 300), (500, 300)],
          f"the rows are not where they were joined: {saved.klots}")


def drag_follows_one_jump_of_the_pointer(desktop):
    """A single far move while the row is held: it comes to rest under the pointer, whose
    position the program takes from the move itself."""
    row = (415, 300, 2, RED)
    row_scene(row).write(desktop.path(SAVE_FILE))
    program = desktop.start_and_wait_for_window()
    wait_for_rows(desktop, [row])
    desktop.press((420, 310))
    desktop.xdotool("mousemove", 1420, 810)
    wait_for_row_at(desktop, shade(RED, 1.5), (1300, 700, 1600, 900), (1415, 800), 3,
                    "the lifted row under the pointer")
    desktop.release()
    desktop.key("Escape")
    check(program.wait(30) == 0, "Esc did not end the program with exit code 0")
    saved = read_scene(desktop.path(SAVE_FILE))
    check(near(saved.klots[0][:2], (1415, 800), 6),
          f"the row was not left under the pointer: {saved.klots[0][:2]}")


def right_press_splits_and_carries(desktop):
    # A column of three: 0 on top, 1 in the middle, 2 at the bottom.
    column = Scene(klots=[(1000, 400, GREEN), (1000, 418, GREEN), (1000, 436, GREEN)],
                   links=[(-1, -1, -1, 1), (-1, 0, -1, 2), (-1, 1, -1, -1)])
    column.write(desktop.path(SAVE_FILE))
    program = desktop.start_and_wait_for_window()
    wait_for_rows(desktop, [(1000, 400, 1, GREEN)])

    # The press on the middle klot splits off the bottom one and carries the upper two,
    # half transparent.
    desktop.press((1005, 428), button=3)
    desktop.move((1005, 428), (1005, 278), steps=25)
    wait_for_row_at(desktop, shade(GREEN, 0.5), (950, 180, 1060, 320), (1000, 268), 3,
                    "the carried klots following the pointer")
    desktop.release(button=3)
    # Opaque again once the program has taken the release; then at rest where it was let go.
    wait_for_row_at(desktop, GREEN, (950, 180, 1060, 320), (1000, 268), 6,
                    "the carried klots resting where they were let go")
    desktop.end_program(program)
    saved = read_scene(desktop.path(SAVE_FILE))
    check(saved.assemblies() == [[0, 1], [2]],
          f"the column was not split under the middle klot: {saved.assemblies()}")
    for index, start in ((0, 400), (1, 418)):
        x, y, colour = saved.klots[index]
        check(abs(x - 1000) <= 10 and abs(y - (start - 150)) <= 10,
              f"klot {index} was not carried up with the pointer: {(x, y)}")
    # The piece split off stays behind (pushed a little by the carried klots' boxes).
    check(saved.klots[2][1] >= 430, f"the bottom klot went with the carried ones: {saved.klots[2]}")


def klots_off_screen_load_on_screen(desktop):
    """A save file with a row far right of the screen and a klot far below the floor: both
    are brought onto the screen whole, the row against the right wall, the klot onto the
    floor, and are saved there."""
    right = (5000, 400, 2, RED)
    below = (600, 5000, 1, BLUE)
    row_scene(right, below).write(desktop.path(SAVE_FILE))
    program = desktop.start_and_wait_for_window()
    # A face corner against the right wall stands 16 pixels left of the screen's edge, so the
    # klot's right outline shows on its last column; one on the floor 17 pixels above it.
    wait_for(lambda: find_row(desktop.screenshot(), RED, (1700, 300, SCREEN_WIDTH, 500)), 60,
             "the row from far right to show")
    picture = desktop.last_picture
    shown = find_row(picture, RED, (1700, 300, SCREEN_WIDTH, 500))
    check(shown == (SCREEN_WIDTH - 16, 400), f"the row from far right shows at {shown}")
    found = find_row(picture, BLUE, (500, 700, 700, SCREEN_HEIGHT))
    on_floor = found is not None and SCREEN_HEIGHT - 40 <= found[1] + 18 <= SCREEN_HEIGHT
    check(on_floor and found[0] == 600,
          f"the klot from below the floor shows at {found}, not on the floor")
    desktop.key("Escape")
    check(program.wait(30) == 0, "Esc did not end the program with exit code 0")
    saved = read_scene(desktop.path(SAVE_FILE))
    check(saved.links == row_scene(right, below).links, f"the links changed: {saved.links}")
    check(saved.klots[0][:2] == (SCREEN_WIDTH - 16, 400) and
          saved.klots[1][:2] == (SCREEN_WIDTH - 31, 400),
          f"the row was not saved against the right wall: {saved.klots[:2]}")
    check(saved.klots[2][:2] == found,
          f"the klot was saved at {saved.klots[2][:2]}, shown at {found}")


def tray_icon_survives_a_shell_restart(desktop):
    program = desktop.start_and_wait_for_window()
    wait_for_rows(desktop, ISOLATED)
    desktop.tray_icon()
    # A shell that restarts has lost the icon, then announces itself.
    check(desktop.probe_run("forget-tray-icon").returncode == 0, "the tray icon was not removed")
    wait_for(lambda: not desktop.tray_icons(), 15, "the tray icon to go", interval=0.5)
    check(desktop.probe_run("taskbar-created").returncode == 0, "no new shell was announced")
    desktop.tray_icon()
    # Announced again while the icon is there, it stays one icon; the menu the click opens
    # comes after the announcement, so the count is final then.
    check(desktop.probe_run("taskbar-created").returncode == 0, "no new shell was announced")
    desktop.choose_from_tray_menu(MENU_GRAVITY)
    icons = desktop.tray_icons()
    check(len(icons) == 1, f"{len(icons)} tray icons after a second announcement")
    desktop.choose_from_tray_menu(MENU_EXIT)
    check(program.wait(30) == 0, "Exit did not end the program with exit code 0")
    check(read_scene(desktop.path(SAVE_FILE)).gravity, "the menu's gravity item did not work")


def reset_asks_first(desktop):
    program = desktop.start_and_wait_for_window()
    wait_for_rows(desktop, ISOLATED)

    desktop.choose_from_tray_menu(MENU_RESET)
    desktop.wait_for_dialog("Reset Your Klots?")
    check(desktop.message_text("Reset Your Klots?") ==
          "Are you sure you want to reset your klots? This cannot be undone.",
          "the Reset question has the wrong text")
    desktop.key("n")
    desktop.wait_until_gone("Reset Your Klots?")
    wait_for_rows(desktop, ISOLATED, timeout=5)

    desktop.choose_from_tray_menu(MENU_RESET)
    desktop.wait_for_dialog("Reset Your Klots?")
    desktop.key("y")
    desktop.wait_until_gone("Reset Your Klots?")
    # The command, its frame included, is over once the program runs passes again.
    desktop.wait_for_passes(2)
    picture = desktop.screenshot()
    still = [row for row in ISOLATED if not row_mismatches(picture, *row)]
    check(len(still) <= len(ISOLATED) // 4, f"Reset kept the old scene: {len(still)} rows stay")
    desktop.key("Escape")
    check(program.wait(30) == 0, "Esc did not end the program with exit code 0")
    saved = read_scene(desktop.path(SAVE_FILE))
    check(len(saved.assemblies()) == 100, "the new scene does not have 100 rows")
    check([c for x, y, c in saved.klots][:20] !=
          [c for x, y, n, c in SPAWNED for _ in range(n)][:20],
          "Reset spawned the first scene again")


def window_rectangle(desktop, window):
    """Where the X window shows on the screen: (left, top, right, bottom)."""
    info = subprocess.run(["xwininfo", "-id", window], env=desktop.env, capture_output=True,
                          text=True, check=True, timeout=30).stdout
    values = dict(line.strip().split(": ", 1) for line in info.splitlines() if ": " in line)
    left = int(values["Absolute upper-left X"])
    top = int(values["Absolute upper-left Y"])
    return (left, top, left + int(values["Width"]), top + int(values["Height"]))


def dialogs_take_presses_over_the_klots(desktop):
    """A long row lies across the middle of the screen where the Save dialog opens: the
    dialog shows over it, and a drag begun on the row's pixels inside the dialog is the
    dialog's, not the row's, which Esc then saves where it lay."""
    row = (SCREEN_WIDTH // 2 - 300, SCREEN_HEIGHT // 2, 40, RED)
    scene = row_scene(row)
    scene.write(desktop.path(SAVE_FILE))
    program = desktop.start_and_wait_for_window()
    wait_for_rows(desktop, [row])
    desktop.choose_from_tray_menu(MENU_SAVE)
    left, top, right, bottom = window_rectangle(desktop, desktop.wait_for_dialog("Save As"))
    x, y = row[0] + 20 * 15 + 5, row[1] + 8
    check(left < x < right and top < y < bottom,
          f"the dialog at {(left, top, right, bottom)} does not cover the row at {(x, y)}")
    wait_for(lambda: desktop.screenshot().pixel(x, y) != rgb(RED), 30,
             "the dialog to show over the row", interval=0.3)
    desktop.press((x, y))
    desktop.move((x, y), (x, y - 200), steps=10)
    desktop.release()
    desktop.key("Escape")
    check(program.wait(30) == 0, "Esc did not end the program with exit code 0")
    check(read_scene(desktop.path(SAVE_FILE)).klots == scene.klots,
          "the drag on the dialog moved the row")


def file_dialogs_open_centred_on_the_scenes_file(desktop):
    """Save and Load open in the middle of the screen, not at its top-left corner, with the
    scene's file name filled in; Esc there ends the program, whose next start opens the other."""
    for position, title in ((MENU_SAVE, "Save As"), (MENU_LOAD, "Open")):
        program = desktop.start_and_wait_for_window()
        wait_for_rows(desktop, ISOLATED)
        desktop.choose_from_tray_menu(position)
        window = desktop.wait_for_dialog(title)
        check(desktop.focused_text(title) == SAVE_FILE,
              f"the {title!r} dialog's name field holds {desktop.focused_text(title)!r}")
        left, top, right, bottom = window_rectangle(desktop, window)
        middle = ((left + right) // 2, (top + bottom) // 2)
        check(abs(middle[0] - SCREEN_WIDTH // 2) < 60 and
              abs(middle[1] - SCREEN_HEIGHT // 2) < 80,
              f"the {title!r} dialog's middle is at {middle}")
        desktop.key("Escape")
        check(program.wait(30) == 0, f"Esc in {title!r} did not end the program")


def save_and_load_dialogs(desktop):
    program = desktop.start_and_wait_for_window()
    wait_for_rows(desktop, ISOLATED)

    # Save under a new name without extension: the dialog adds ".klot".
    desktop.choose_from_tray_menu(MENU_SAVE)
    desktop.wait_for_dialog("Save As")
    desktop.type_into("Save As", "mine")
    desktop.key("Return")
    desktop.wait_until_gone("Save As")
    wait_for_file(desktop, "mine.klot")
    check_spawned_scene(read_scene(desktop.path("mine.klot")))

    # Saving onto it again asks first; No leaves it alone, Yes writes it.
    with open(desktop.path("mine.klot"), "w") as out:
        out.write("not a scene\n")
    for answer, kept in (("n", True), ("y", False)):
        desktop.choose_from_tray_menu(MENU_SAVE)
        desktop.wait_for_dialog("Save As")
        desktop.type_into("Save As", "mine.klot")
        desktop.key("Return")
        desktop.wait_for_dialog("Overwrite Save File?")
        check(desktop.message_text("Overwrite Save File?") ==
              "This file already exists, are you sure you want to overwrite it?",
              "the overwrite question has the wrong text")
        desktop.key(answer)
        desktop.wait_until_gone("Overwrite Save File?")
        # Whatever the command writes is written once the program runs passes again.
        desktop.wait_for_passes(2)
        with open(desktop.path("mine.klot")) as source:
            text = source.read()
        check((text == "not a scene\n") == kept,
              f"answering {answer!r} to the overwrite question left the file {text[:20]!r}")

    # Load replaces the scene with the file's and shows it at once.
    loaded = row_scene((1500, 500, 4, YELLOW), (1300, 800, 1, BLUE))
    loaded.write(desktop.path("other.klot"))
    desktop.choose_from_tray_menu(MENU_LOAD)
    desktop.wait_for_dialog("Open")
    desktop.type_into("Open", "other.klot")
    desktop.key("Return")
    desktop.wait_until_gone("Open")
    # A screenshot taken while a frame is being shown may hold parts of the one before; the
    # frames after the command's own show the same scene.
    desktop.wait_for_passes(2)
    picture = wait_for_rows(desktop, rows_of(loaded), timeout=10)
    background = desktop.background(picture)
    check(picture.differing(background, 0, 0, 1100, 1000) == 0,
          "the scene before the load still shows")

    # Exit writes the default save file, whatever file was saved or loaded before.
    desktop.key("Escape")
    check(program.wait(30) == 0, "Esc did not end the program with exit code 0")
    saved = read_scene(desktop.path(SAVE_FILE))
    check(saved.klots == loaded.klots and saved.links == loaded.links,
          "the default save file does not hold the loaded scene")


def long_names_in_the_save_dialog(desktop):
    """Names longer than a path may be are refused with a message; the dialog, the program
    and the save at the end carry on."""
    program = desktop.start_and_wait_for_window()
    wait_for_rows(desktop, ISOLATED)
    desktop.choose_from_tray_menu(MENU_SAVE)
    desktop.wait_for_dialog("Save As")
    for length in (280, 1000):
        # The name typed before, if any, is replaced.
        desktop.type_into("Save As", "k" * length, delay=8)
        desktop.key("Return")

        def answered():
            check(not program.crashed(), f"the program crashed on a {length}-character name")
            return desktop.windows("Save")
        wait_for(answered, 30, f"a message about the {length}-character name")
        desktop.wait_for_dialog("Save")
        check(desktop.message_text("Save") == "The file name is too long.",
              f"the message about the {length}-character name has the wrong text")
        desktop.key("Return")
        desktop.wait_until_gone("Save")
        check(desktop.windows("Save As"), "the Save dialog closed after the message")
    check(not any(entry.startswith("kkk") for entry in os.listdir(desktop.work)),
          "a file was written under a shortened name")
    desktop.key("Escape")
    check(program.wait(30) == 0, "Esc did not end the program with exit code 0")
    check_spawned_scene(read_scene(desktop.path(SAVE_FILE)))


def damaged_start_file_is_kept_aside_and_named(desktop):
    """A save file that reads only in part is kept as it was beside it and named in a box;
    the scene shows what was read, and the exit saves that."""
    scene = row_scene((400, 300, 2, RED), (800, 500, 1, BLUE))
    # The last link line is cut short: every klot and link before it reads.
    damaged = scene.text().replace("2 -1 -1 -1 -1", "2 -1 -1 -1 x").encode()
    with open(desktop.path(SAVE_FILE), "wb") as out:
        out.write(damaged)
    program = desktop.start_and_wait_for_window()
    desktop.wait_for_dialog("Klotterin Save File")
    path = desktop.windows_path(desktop.path(SAVE_FILE))
    expected = (f"The save file\n{path}\ncould be read only in part; the scene shows what "
                f"was read.\nThe file as it was is kept as\n{path}.damaged")
    text = desktop.message_text("Klotterin Save File")
    check(text == expected, f"the box says {text!r}, not {expected!r}")
    with open(desktop.path(SAVE_FILE + ".damaged"), "rb") as kept:
        check(kept.read() == damaged, "the copy kept aside is not the file as it was")
    desktop.key("Return")
    desktop.wait_until_gone("Klotterin Save File")
    wait_for_rows(desktop, rows_of(scene))
    desktop.key("Escape")
    check(program.wait(30) == 0, "Esc did not end the program with exit code 0")
    saved = read_scene(desktop.path(SAVE_FILE))
    check(saved.klots == scene.klots and saved.links == scene.links,
          f"the exit saved {saved.klots}, not the scene read")
    with open(desktop.path(SAVE_FILE + ".damaged"), "rb") as kept:
        check(kept.read() == damaged, "the exit changed the copy kept aside")


def esc_at_the_start_up_box(desktop):
    """The box that names a damaged start file is open when Esc comes: one Esc ends the
    program, saving the scene that was read."""
    scene = row_scene((400, 300, 2, RED), (800, 500, 1, BLUE))
    with open(desktop.path(SAVE_FILE), "wb") as out:
        out.write(scene.text().replace("2 -1 -1 -1 -1", "2 -1 -1 -1 x").encode())
    program = desktop.start_and_wait_for_window()
    desktop.wait_for_dialog("Klotterin Save File")
    desktop.key("Escape")
    check(program.wait(30) == 0, "one Esc at the start-up box did not end the program with 0")
    saved = read_scene(desktop.path(SAVE_FILE))
    check(saved.klots == scene.klots and saved.links == scene.links,
          f"the exit saved {saved.klots}, not the scene read")


def exit_says_what_stands_in_the_save_files_place(desktop, reason):
    """The start spawns, and the exit says why it saved nothing before the program ends."""
    program = desktop.start_and_wait_for_window()
    wait_for_rows(desktop, ISOLATED)
    desktop.key("Escape")
    desktop.wait_for_dialog("Save Failed")
    path = desktop.windows_path(desktop.path(SAVE_FILE))
    expected = f"The scene could not be saved to\n{path}\n{reason}"
    text = desktop.message_text("Save Failed")
    check(text == expected, f"the box says {text!r}, not {expected!r}")
    check(program.running(), "the program ended before the box was answered")
    desktop.key("Return")
    check(program.wait(30) == 0, "the program did not end with exit code 0 after the box")
    check(sorted(os.listdir(desktop.work)) == [SAVE_FILE, SCENE_LOCK],
          "the failed save left files behind")


def failed_exit_save_names_its_reason(desktop):
    """A folder where the save file belongs is left there, and the exit says so."""
    os.mkdir(desktop.path(SAVE_FILE))
    exit_says_what_stands_in_the_save_files_place(desktop, "Is a directory.")
    check(os.path.isdir(desktop.path(SAVE_FILE)), "the folder in the save file's place is gone")


def full_disk_never_costs_the_file(desktop):
    """A start file of too many klots on a disk with 32 KB free: the copy it needs does not
    fit, so the file is not saved over and the exit, once room is freed, saves beside it. The
    next start keeps it whole before its exit saves over it; a disk full again at the exit
    names the reason and leaves the file as it was."""
    huge = ("~g 0\r\n~d 0\r\n" + "".join(f"{i} 500 500 1779908 \r\n" for i in range(3001)) +
            "-1\r\n").encode()
    path = desktop.windows_path(desktop.path(SAVE_FILE))
    with small_file_system(desktop.work, 64 * 4096):
        with open(desktop.path(SAVE_FILE), "wb") as out:
            out.write(huge)
        fill_leaving(desktop.work, 32 * 1024)
        program = desktop.start_and_wait_for_window()
        desktop.wait_for_dialog("Klotterin Save File")
        expected = (f"The save file\n{path}\nholds more than 3000 klots, more than Klotterin can "
                    f"move.\nIt could not be kept aside. No space left on device.\nSo it is not "
                    f"saved over: the exit saves the scene to\n{path}.new")
        text = desktop.message_text("Klotterin Save File")
        check(text == expected, f"the box says {text!r}, not {expected!r}")
        check(not os.path.exists(desktop.path(SAVE_FILE + ".damaged")), "a short copy was left")
        os.remove(desktop.path("filler"))
        desktop.key("Return")
        desktop.wait_until_gone("Klotterin Save File")
        wait_for_rows(desktop, ISOLATED)
        desktop.key("Escape")
        check(program.wait(30) == 0, "Esc did not end the program with exit code 0")
        check(read_bytes(desktop.path(SAVE_FILE)) == huge, "the file not kept was saved over")
        check_spawned_scene(read_scene(desktop.path(SAVE_FILE + ".new")))

        program = desktop.start_and_wait_for_window()
        desktop.wait_for_dialog("Klotterin Save File")
        text = desktop.message_text("Klotterin Save File")
        check(text.endswith(f"The file as it was is kept as\n{path}.damaged"),
              f"the box of the second start says {text!r}")
        check(read_bytes(desktop.path(SAVE_FILE + ".damaged")) == huge,
              "the copy kept aside is not the file")
        desktop.key("Return")
        desktop.wait_until_gone("Klotterin Save File")
        wait_for_rows(desktop, ISOLATED)
        desktop.key("Escape")
        check(program.wait(30) == 0, "Esc did not end the program with exit code 0")
        saved = read_bytes(desktop.path(SAVE_FILE))
        check_spawned_scene(read_scene(desktop.path(SAVE_FILE)))

        # Room for less than the scene's file.
        fill_leaving(desktop.work, 4096)
        program = desktop.start_and_wait_for_window()
        wait_for_rows(desktop, ISOLATED)
        desktop.key("Escape")
        desktop.wait_for_dialog("Save Failed")
        expected = f"The scene could not be saved to\n{path}\nNo space left on device."
        text = desktop.message_text("Save Failed")
        check(text == expected, f"the box says {text!r}, not {expected!r}")
        desktop.key("Return")
        check(program.wait(30) == 0, "the program did not end with exit code 0 after the box")
        check(read_bytes(desktop.path(SAVE_FILE)) == saved, "a failed save changed the file")
        check(not os.path.exists(desktop.path(SAVE_FILE + ".tmp")),
              "the failed save left its temporary file")


def named_pipe_in_the_save_files_place(desktop):
    """A named pipe named as the save file: the start does not wait on it but spawns, and the
    exit says what is there instead of saving over it."""
    os.mkfifo(desktop.path(SAVE_FILE))
    exit_says_what_stands_in_the_save_files_place(desktop, "Is a named pipe, not a file.")
    check(stat.S_ISFIFO(os.stat(desktop.path(SAVE_FILE)).st_mode), "the named pipe is gone")


def load_of_garbage_keeps_the_scene(desktop):
    """Load of a file that is no scene leaves the scene and says so; the exit then saves the
    scene that was shown to the default save file."""
    scene = row_scene((1500, 500, 4, YELLOW), (1300, 800, 1, BLUE))
    scene.write(desktop.path(SAVE_FILE))
    with open(desktop.path("garbage.klot"), "wb") as out:
        out.write(b"Lorem ipsum dolor sit amet, co\n")
    program = desktop.start_and_wait_for_window()
    wait_for_rows(desktop, rows_of(scene))
    desktop.choose_from_tray_menu(MENU_LOAD)
    desktop.wait_for_dialog("Open")
    desktop.type_into("Open", "garbage.klot")
    desktop.key("Return")
    desktop.wait_for_dialog("Load Failed")
    path = desktop.windows_path(desktop.path("garbage.klot"))
    expected = f"The file\n{path}\nholds no scene.\nThe scene is left as it was."
    text = desktop.message_text("Load Failed")
    check(text == expected, f"the box says {text!r}, not {expected!r}")
    desktop.key("Return")
    desktop.wait_until_gone("Load Failed")
    wait_for_rows(desktop, rows_of(scene), timeout=10)
    desktop.key("Escape")
    check(program.wait(30) == 0, "Esc did not end the program with exit code 0")
    saved = read_scene(desktop.path(SAVE_FILE))
    check(saved.klots == scene.klots and saved.links == scene.links,
          "the default save file does not hold the scene shown before the load")


def unknown_command_alert(desktop):
    program = desktop.start_and_wait_for_window()
    wait_for_rows(desktop, ISOLATED)
    check(desktop.probe_run("command", "1013").returncode == 0, "the overlay window was not found")
    desktop.wait_for_dialog("Klotterin Alert")
    check(desktop.message_text("Klotterin Alert") == "You pressed option:1013",
          "the alert has the wrong text")
    desktop.key("Return")
    desktop.wait_until_gone("Klotterin Alert")
    check(program.running(), "the program ended after the alert")
    wait_for_rows(desktop, ISOLATED, timeout=10)
    desktop.key("Escape")
    check(program.wait(30) == 0, "Esc did not end the program with exit code 0")


def clicks_pass_through_transparent_pixels(desktop):
    klot = (1500, 200, 1, RED)
    row_scene(klot).write(desktop.path(SAVE_FILE))
    desktop.probe_start("target", "1300", "100", "400", "300")
    desktop.wait_for_window("probe target 0")
    program = desktop.start_and_wait_for_window()
    picture = wait_for_rows(desktop, [klot])
    check(picture.pixel(1350, 150) == PROBE_COLOUR, "the window below does not show through")

    desktop.click(1350, 150)
    desktop.wait_for_window("probe target 1 at 50,50", timeout=10)
    # A press on a klot is the overlay's: the window below never sees it, so the press after
    # it is the window's second.
    desktop.click(1505, 210)
    desktop.click(1650, 350)
    try:
        desktop.wait_for_window("probe target 2 at 350,250", timeout=10)
    except Failure:
        raise Failure("the window below did not count the press beside the klot as its "
                      "second: a press on a klot reached it")
    desktop.key("Escape")
    check(program.wait(30) == 0, "Esc did not end the program with exit code 0")


def steps_aside_for_a_full_screen_program(desktop):
    """A borderless window covering the screen takes the foreground, as a game or a video in
    full screen does: the klots vanish, a press where one was drawn and Esc reach the window,
    and once it closes the klots are back as they were and the hooks act again. Three times in
    one run: each time is the first for the window, never for the program."""
    rows = [(415, 300, 2, RED), (815, 600, 4, BLUE), (1500, 200, 1, YELLOW)]
    scene = row_scene(*rows)
    scene.write(desktop.path(SAVE_FILE))
    program = desktop.start_and_wait_for_window()
    # The same pointer position for both pictures that are compared.
    rest = (1700, 900)
    desktop.xdotool("mousemove", *rest)
    shown = wait_for_rows(desktop, rows)
    # The Wine taskbar along the bottom shows the probe's button; above it is only the overlay
    # over the desktop or the probe.
    above_taskbar = SCREEN_HEIGHT - 80
    size = SCREEN_WIDTH * above_taskbar * 3

    for episode in range(1, 4):
        desktop.probe_start("full-screen")
        desktop.wait_for_window("probe full-screen 0 0")
        wait_for(lambda: desktop.screenshot().differing(PROBE_COLOUR, 0, 0, SCREEN_WIDTH,
                                                        above_taskbar) == 0,
                 15, f"the klots to vanish over full-screen window {episode}", interval=0.5)
        desktop.click(420, 310)
        try:
            desktop.wait_for_window("probe full-screen 1 0", timeout=10)
        except Failure:
            raise Failure(f"full-screen window {episode} did not receive the press")
        desktop.key("Escape")
        try:
            desktop.wait_for_window("probe full-screen 1 1", timeout=10)
        except Failure:
            raise Failure(f"full-screen window {episode} did not receive Esc")
        check(program.running(), f"Esc ended the program behind full-screen window {episode}")

        desktop.key("q")
        desktop.wait_until_gone("probe full-screen 1 1")
        desktop.xdotool("mousemove", *rest)
        wait_for(lambda: desktop.screenshot().rgb[:size] == shown.rgb[:size], 15,
                 f"the klots to come back as they were after window {episode}", interval=0.5)
    desktop.key("Escape")
    check(program.wait(30) == 0, "Esc did not end the program once the windows had closed")
    saved = read_scene(desktop.path(SAVE_FILE))
    check(saved.klots == scene.klots and saved.links == scene.links,
          "the scene changed while the program stood aside")


def a_window_above_the_overlay_takes_its_presses(desktop):
    """Another topmost window that comes above the overlay covers the klots below it: a press
    there is that window's, as what it covers cannot be seen."""
    klot = (1500, 200, 1, RED)
    row_scene(klot).write(desktop.path(SAVE_FILE))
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
    desktop.key("Escape")
    check(program.wait(30) == 0, "Esc did not end the program with exit code 0")
    saved = read_scene(desktop.path(SAVE_FILE))
    check(saved.klots[0][:2] == klot[:2], f"the covered klot moved to {saved.klots[0][:2]}")


def a_click_through_window_above_leaves_the_klots_theirs(desktop):
    """A window of another program above the overlay that is transparent to input (an overlay
    of its own, WS_EX_TRANSPARENT) blocks no press: the klot under it is dragged."""
    row_scene(MOVER, BYSTANDER).write(desktop.path(SAVE_FILE))
    program = desktop.start_and_wait_for_window()
    wait_for_rows(desktop, [MOVER, BYSTANDER])
    desktop.probe_start("click-through", "300", "250", "300", "200")
    desktop.wait_for_window("probe target 0")
    check(desktop.probe_run("look-again").returncode == 0, "no overlay window to ask")
    at_rest = drag_the_mover(desktop, "the row under the click-through window following "
                             "the pointer")
    desktop.key("Escape")
    check_saved_as_shown(desktop, program, at_rest)


def esc_with_a_modifier_passes_by(desktop):
    """Ctrl+Esc and Shift+Esc belong to other programs (the Start menu; Ctrl+Shift+Esc is the
    Task Manager): they reach the window that has the keyboard and the program runs on. Esc
    alone ends it, and that window never sees it."""
    program = desktop.start_and_wait_for_window()
    wait_for_rows(desktop, ISOLATED)
    desktop.probe_start("input", "1300", "100", "400", "300")
    log = desktop.programs[-1].log.name

    def lines(kind):
        with open(log) as text:
            return [line.split() for line in text if line.startswith(kind + " ")]
    wait_for(lambda: lines("clock"), 60, "the input window to start")
    desktop.click(1600, 350)
    wait_for(lambda: lines("press"), 10, "the input window to take a click")
    for keys in ("ctrl+Escape", "shift+Escape"):
        count = len([key for key in lines("key") if key[1] == "27"])
        desktop.key(keys)
        try:
            wait_for(lambda: len([key for key in lines("key") if key[1] == "27"]) > count, 10,
                     f"{keys} to reach the input window")
        except Failure:
            raise Failure(f"{keys} did not reach the window with the keyboard")
        # Whatever the program makes of the key, it has made of it once it runs passes again.
        desktop.wait_for_passes(2)
        check(program.running(), f"{keys} ended the program")
    escapes = len([key for key in lines("key") if key[1] == "27"])
    desktop.key("Escape")
    check(program.wait(30) == 0, "Esc did not end the program with exit code 0")
    check(len([key for key in lines("key") if key[1] == "27"]) == escapes,
          "Esc alone reached the window with the keyboard as well")


def esc_ends_a_long_pass_at_once(desktop):
    """A thousand klots on one spot, gravity on: the world's first steps take many seconds.
    Esc ends the program within two seconds all the same, exit 0, with the scene saved."""
    pile = Scene(gravity=True, klots=[(900, 500, RED)] * 1000)
    pile.write(desktop.path(SAVE_FILE))
    program = desktop.start_and_wait_for_window()
    # The first frame shows the pile as loaded, before the first pass.
    wait_for(lambda: find_row(desktop.screenshot(), RED, (800, 400, 1100, 700)), 60,
             "the pile to show")
    started = time.monotonic()
    desktop.xdotool("key", "Escape")
    check(program.wait(30) == 0, "Esc did not end the program with exit code 0")
    took = time.monotonic() - started
    check(took < 2.0, f"the program took {took:.1f} s to end after Esc")
    saved = read_scene(desktop.path(SAVE_FILE))
    check(len(saved.klots) == 1000 and saved.gravity,
          f"the exit saved {len(saved.klots)} klots, gravity {saved.gravity}")


def dense_files_show_and_start_again(desktop):
    """Files of 3,000 klots, the reader's limit, piled on one spot or strewn at random: each
    shows and runs (under Wine a shape that fine for the overlay ended the process with an X
    error at its first frame), Esc ends it with exit 0, and a start at once after that exit
    runs on the scene it saved."""
    for name, scene in dense_scenes().items():
        scene.write(desktop.path(SAVE_FILE))
        for run in ("first", "next"):
            program = desktop.start_and_wait_for_window()
            desktop.wait_for_passes(3)
            check(program.running(), f"the {run} start on the {name} klots ended")
            # What the passes drew may reach the screen a moment later on a loaded machine.
            wait_for(lambda: find_row(desktop.screenshot(), RED,
                                      (0, 0, SCREEN_WIDTH, SCREEN_HEIGHT)), 30,
                     f"the {run} start on the {name} klots to show")
            desktop.xdotool("key", "Escape")
            check(program.wait(30) == 0, f"Esc did not end the {run} start on the {name} klots "
                  "with exit code 0")
            saved = read_scene(desktop.path(SAVE_FILE))
            check(len(saved.klots) == 3000, f"the {run} start on the {name} klots saved "
                  f"{len(saved.klots)}")


def esc_as_a_dense_scene_is_applied(desktop):
    """Esc sent right after the key that applies a Load of 3,000 klots piled on one spot, or a
    Reset of such a scene, so that it comes while the command does its work: the program ends
    at once with exit 0, and the file holds one of the two scenes whole."""
    dense = Scene(gravity=True, klots=[(900, 500, RED)] * 3000)

    def load():
        dense.write(desktop.path("dense.klot"))
        desktop.wait_for_rest()
        desktop.choose_from_tray_menu(MENU_LOAD)
        desktop.wait_for_dialog("Open")
        desktop.type_into("Open", "dense.klot")

    def reset():
        dense.write(desktop.path(SAVE_FILE))
        desktop.wait_for_passes(3)
        desktop.choose_from_tray_menu(MENU_RESET)
        desktop.wait_for_dialog("Reset Your Klots?")

    for command in (load, reset):
        program = desktop.start_and_wait_for_window()
        command()
        started = time.monotonic()
        desktop.xdotool("key", "Return", "Escape")
        check(program.wait(30) == 0, f"Esc during the {command.__name__} did not end the "
              "program with exit code 0")
        took = time.monotonic() - started
        check(took < 2.0, f"the program took {took:.1f} s to end after the {command.__name__}")
        saved = read_scene(desktop.path(SAVE_FILE))
        # A spawn, the first start's or the Reset's, lays out 100 rows.
        check(len(saved.klots) == 3000 or len(saved.assemblies()) == len(SPAWNED),
              f"Esc during the {command.__name__} saved {len(saved.klots)} klots in "
              f"{len(saved.assemblies())} assemblies")


def exit_save_is_made_new_and_forced_to_disk(desktop):
    """The exit's temporary is created new (CREATE_NEW), never opened as a file that is there,
    and put in the save file's place written through (MOVEFILE_WRITE_THROUGH): as the trace of
    Wine's file calls shows."""
    desktop.env["WINEDEBUG"] = "-all,trace+file"
    program = desktop.start_and_wait_for_window()
    wait_for_rows(desktop, ISOLATED)
    desktop.key("Escape")
    check(program.wait(30) == 0, "Esc did not end the program with exit code 0")
    check_spawned_scene(read_scene(desktop.path(SAVE_FILE)))
    quoted = lambda path: desktop.windows_path(path).replace("\\", "\\\\")
    temporary = quoted(desktop.path(SAVE_FILE + ".tmp"))
    target = quoted(desktop.path(SAVE_FILE))
    with open(program.log.name, errors="replace") as log:
        trace = log.read()
    creations = re.findall(r'CreateFileW L"' + re.escape(temporary) + r'" (.*)', trace)
    check(creations and all("GENERIC_WRITE" in c and "creation 1 " in c for c in creations),
          f"the temporary was not created new: {creations}")
    moves = re.findall(r'MoveFileWithProgressW \(L"' + re.escape(temporary) + r'",L"' +
                       re.escape(target) + r'",[^,]*,[^,]*,([0-9a-f]+)\)', trace)
    check(len(moves) == 1 and int(moves[0], 16) == 0x9,
          f"the rename was not one replace written through: flags {moves}")


def read_only_save_file_is_not_replaced(desktop):
    """A save file made read-only loads; the exit saves beside it and says so."""
    scene = row_scene((415, 300, 2, RED))
    scene.write(desktop.path(SAVE_FILE))
    os.chmod(desktop.path(SAVE_FILE), 0o444)
    before = read_bytes(desktop.path(SAVE_FILE))
    program = desktop.start_and_wait_for_window()
    wait_for_rows(desktop, [(415, 300, 2, RED)])
    desktop.key("Escape")
    desktop.wait_for_dialog("Klotterin Save File")
    path = desktop.windows_path(desktop.path(SAVE_FILE))
    expected = (f"The save file\n{path}\nis read-only, so it is not replaced: the scene is saved "
                f"beside it to\n{path}.new")
    text = desktop.message_text("Klotterin Save File")
    check(text == expected, f"the box says {text!r}, not {expected!r}")
    desktop.key("Return")
    check(program.wait(30) == 0, "the program did not end with exit code 0 after the box")
    check(read_bytes(desktop.path(SAVE_FILE)) == before, "the read-only file was replaced")
    check(read_scene(desktop.path(SAVE_FILE + ".new")).klots == scene.klots,
          "the scene saved beside is not the scene shown")


def session_end_saves_the_scene(desktop):
    program = desktop.start_and_wait_for_window()
    wait_for_rows(desktop, ISOLATED)
    check(not os.path.exists(desktop.path(SAVE_FILE)), "a save file exists before the end")
    # Ends the session as a log-off does: WM_QUERYENDSESSION, WM_ENDSESSION, then every
    # process is killed without running its own exit.
    desktop.run_wine("wineboot", "--end-session", "--force", "--kill")
    program.wait(30)
    check_spawned_scene(read_scene(desktop.path(SAVE_FILE)))


def session_end_saves_before_the_shell_is_asked(desktop):
    """At the session's end the scene is saved first: the shell, ending too, may not answer the
    tray icon's removal before the process is ended."""
    program = desktop.start_and_wait_for_window()
    wait_for_rows(desktop, ISOLATED)
    log = os.path.join(desktop.root, f"probe-{len(desktop.programs)}.log")
    desktop.probe_start("stuck-tray")
    wait_for(lambda: "ready" in read_text(log), 30, "the stuck taskbar")
    check(desktop.probe_run("end-session").returncode == 0, "the overlay window was not found")
    wait_for_file(desktop, SAVE_FILE)
    check_spawned_scene(read_scene(desktop.path(SAVE_FILE)))


def save_a_copy_elsewhere_then_esc(desktop):
    """A Save into another folder, which the dialog browses to when its full path is typed
    as the name, leaves the working directory alone: the exit writes the default save file
    in its own folder."""
    elsewhere = os.path.join(desktop.root, "elsewhere")
    os.makedirs(elsewhere)
    program = desktop.start_and_wait_for_window()
    wait_for_rows(desktop, ISOLATED)
    desktop.choose_from_tray_menu(MENU_SAVE)
    desktop.wait_for_dialog("Save As")
    # A folder's path as the name browses there; the name after it is saved there.
    desktop.type_into("Save As", desktop.windows_path(elsewhere))
    desktop.key("Return")
    desktop.type_into("Save As", "copy")
    desktop.key("Return")
    desktop.wait_until_gone("Save As")
    wait_for(lambda: os.path.isfile(os.path.join(elsewhere, "copy.klot")), 30,
             "the copy in the other folder")
    check_spawned_scene(read_scene(os.path.join(elsewhere, "copy.klot")))
    check(not os.path.exists(desktop.path(SAVE_FILE)), "a save file exists before the exit")
    desktop.key("Escape")
    check(program.wait(30) == 0, "Esc did not end the program with exit code 0")
    check(sorted(os.listdir(elsewhere)) == ["copy.klot"],
          f"the exit wrote into the folder of the Save: {sorted(os.listdir(elsewhere))}")
    check_spawned_scene(read_scene(desktop.path(SAVE_FILE)))


# ---- Esc while something is open -----------------------------------------------------------

MOVER = (415, 300, 2, RED)
BYSTANDER = (1215, 600, 3, GREEN)
MOVER_GRIP = (420, 310)
MOVED_TO = (615, 200)
MOVED_BOX = (500, 100, 800, 320)


def start_and_hold_the_moved_row(desktop):
    """Starts on a scene of two rows and drags the red one up and to the right, holding it
    there at rest; returns the program and where the row shows."""
    row_scene(MOVER, BYSTANDER).write(desktop.path(SAVE_FILE))
    program = desktop.start_and_wait_for_window()
    wait_for_rows(desktop, [MOVER, BYSTANDER])
    return program, hold_the_mover(desktop, "the lifted row following the pointer")


def hold_the_mover(desktop, what):
    """Drags the red row up and to the right and holds it there; returns where it shows."""
    desktop.press(MOVER_GRIP)
    desktop.move(MOVER_GRIP, (MOVED_TO[0] + 5, MOVED_TO[1] + 10), steps=25)
    return wait_for_row_at(desktop, shade(RED, 1.5), MOVED_BOX, MOVED_TO, 3, what)


def drag_the_mover(desktop, what):
    """The same, then lets it go; returns where it rests."""
    hold_the_mover(desktop, what)
    desktop.release()
    return wait_for_row_at(desktop, RED, MOVED_BOX, MOVED_TO, 6,
                           "the row resting where it was let go")


def check_saved_as_shown(desktop, program, red_row_at):
    check(program.wait(30) == 0, "Esc did not end the program with exit code 0")
    shown = row_scene((*red_row_at, 2, RED), BYSTANDER)
    saved = read_scene(desktop.path(SAVE_FILE))
    check((saved.klots, saved.links) == (shown.klots, shown.links),
          f"the default save file holds {saved.klots}, not the scene shown: {shown.klots}")


def esc_past_the_hook_ends_the_program(desktop):
    """An Esc the system gives the overlay window because the keyboard hook did not answer in
    time, as on a loaded machine, ends the program as the hook's would, saving the scene."""
    row_scene(MOVER, BYSTANDER).write(desktop.path(SAVE_FILE))
    program = desktop.start_and_wait_for_window()
    wait_for_rows(desktop, [MOVER, BYSTANDER])
    check(desktop.probe_run("escape-past-hook").returncode == 0, "no Klotterin window")
    check_saved_as_shown(desktop, program, MOVER[:2])


def release_told_late_lets_nothing_go(desktop):
    """Under Wine the hook is told some events late, after newer ones: a release stamped before
    the press that holds the row leaves it held, and the row's own release lets it go."""
    program, held = start_and_hold_the_moved_row(desktop)
    check(desktop.probe_run("old-left-release").returncode == 0, "no release could be sent")
    desktop.wait_for_passes(REST_PASSES)
    check(near(find_row(desktop.screenshot(), shade(RED, 1.5), MOVED_BOX), held, 3),
          "a release older than the press let go of the row")
    desktop.release()
    at_rest = wait_for_row_at(desktop, RED, MOVED_BOX, MOVED_TO, 6,
                              "the row resting where it was let go")
    desktop.key("Escape")
    check_saved_as_shown(desktop, program, at_rest)


def wait_for_hooks(desktop, what):
    try:
        wait_for(lambda: desktop.probe_run("hooks").returncode == 0, 30, what)
    except Failure:
        raise Failure(f"the hooks were not installed again: {what}")


def drop_hooks(desktop):
    check(desktop.probe_run("hooks", "drop").returncode == 4, "the hooks could not be removed")


def removed_hooks_come_back_at_a_press_on_a_klot(desktop):
    """Windows removes a low-level hook that kept it waiting too long, and says nothing: a press
    on a klot then reaches the overlay's window. The program installs both hooks again, and the
    next drag and Esc act as before."""
    row_scene(MOVER, BYSTANDER).write(desktop.path(SAVE_FILE))
    program = desktop.start_and_wait_for_window()
    wait_for_rows(desktop, [MOVER, BYSTANDER])
    drop_hooks(desktop)
    desktop.click(*MOVER_GRIP)
    wait_for_hooks(desktop, "after a press on a klot reached the overlay's window")
    at_rest = drag_the_mover(desktop, "the row dragged through the hooks installed again")
    desktop.key("Escape")
    check_saved_as_shown(desktop, program, at_rest)


def a_release_the_hook_never_sees_lets_go(desktop):
    """A drag whose release no hook is told of, as Windows tells a hook nothing of input to a
    window of higher integrity: the program finds the button up on the device and lets go of the
    row where the pointer was last seen. The release is sent past the X server, whose grab of
    the pressed button would give it to the overlay's window, onto a window above the overlay,
    as the elevated one would be."""
    program, held = start_and_hold_the_moved_row(desktop)
    desktop.probe_start("topmost", "1600", "800", "300", "200")
    desktop.wait_for_window("probe target 0")
    drop_hooks(desktop)
    desktop.xdotool("mousemove", 1700, 900)
    check(desktop.probe_run("left-release").returncode == 0, "no release could be sent")
    at_rest = wait_for_row_at(desktop, RED, MOVED_BOX, held, 6,
                              "the row let go where the pointer was last seen")
    desktop.release()
    desktop.click(at_rest[0] + 5, at_rest[1] + 10)
    wait_for_hooks(desktop, "for the Esc that ends the program")
    desktop.key("Escape")
    check_saved_as_shown(desktop, program, at_rest)


def a_session_lock_lets_go(desktop):
    """The session locks during a drag: the release comes on the lock screen, which no hook
    sees, so the row is let go at the lock, the button still down."""
    program, held = start_and_hold_the_moved_row(desktop)
    check(desktop.probe_run("session-lock").returncode == 0, "no overlay window to tell")
    at_rest = wait_for_row_at(desktop, RED, MOVED_BOX, held, 6, "the row let go at the lock")
    desktop.release()
    desktop.key("Escape")
    check_saved_as_shown(desktop, program, at_rest)


def a_minimised_start_shows_and_plays(desktop):
    """A start "Run: Minimized", as a shortcut may say (start /min): the overlay shows all the
    same and its klots take presses."""
    row_scene(MOVER, BYSTANDER).write(desktop.path(SAVE_FILE))
    program = desktop.start("/min")
    desktop.wait_for_window("Klotterin", 60)
    wait_for_rows(desktop, [MOVER, BYSTANDER])
    at_rest = drag_the_mover(desktop, "the lifted row following the pointer")
    desktop.key("Escape")
    check_saved_as_shown(desktop, program, at_rest)


def overlay_after(doing, name, shown):
    """Another program acts on the overlay's windows (probe `doing`): minimised, the overlay
    shows again at once and its klots take presses as before; hidden, nobody sees the klots, so
    a press where one was drawn is the window's below. Either way no unseen klot takes one."""
    def case(desktop):
        klot = (1500, 200, 1, RED)
        row_scene(klot).write(desktop.path(SAVE_FILE))
        desktop.probe_start("target", "1300", "100", "400", "300")
        desktop.wait_for_window("probe target 0")
        program = desktop.start_and_wait_for_window()
        wait_for_rows(desktop, [klot])
        check(desktop.probe_run(doing).returncode == 0, f"no overlay window for {doing}")
        # What the overlay's windows were told is handled before two more looks at its queue.
        desktop.wait_for_passes(2)
        if shown:
            wait_for_rows(desktop, [klot], timeout=15)
        else:
            wait_for(lambda: desktop.screenshot().pixel(1505, 210) == PROBE_COLOUR, 15,
                     "the klot to vanish with its window", interval=0.5)
        desktop.click(1505, 210)
        desktop.click(1650, 350)
        count = 1 if shown else 2
        try:
            desktop.wait_for_window(f"probe target {count} at 350,250", timeout=10)
        except Failure:
            raise Failure(f"after {doing} the window below did not count the press beside the "
                          f"klot as press {count}: " +
                          ("a press on the klot shown reached it" if shown else
                           "the press on the unseen klot did not reach it"))
        desktop.key("Escape")
        check(program.wait(30) == 0, "Esc did not end the program with exit code 0")
    case.__name__ = name
    return case


def esc_during_a_drag(desktop):
    program, held = start_and_hold_the_moved_row(desktop)
    desktop.key("Escape")
    check_saved_as_shown(desktop, program, held)


def open_load_dialog(desktop):
    # A scene named in the dialog but not opened.
    row_scene((1500, 500, 4, YELLOW)).write(desktop.path("other.klot"))
    desktop.choose_from_tray_menu(MENU_LOAD)
    desktop.wait_for_dialog("Open")
    desktop.type_into("Open", "other.klot")


def open_save_dialog(desktop):
    desktop.choose_from_tray_menu(MENU_SAVE)
    desktop.wait_for_dialog("Save As")
    desktop.type_into("Save As", "copy")


def open_overwrite_question(desktop):
    with open(desktop.path("mine.klot"), "w") as out:
        out.write("not a scene\n")
    desktop.choose_from_tray_menu(MENU_SAVE)
    desktop.wait_for_dialog("Save As")
    desktop.type_into("Save As", "mine.klot")
    desktop.key("Return")
    desktop.wait_for_dialog("Overwrite Save File?")


def open_reset_question(desktop):
    desktop.choose_from_tray_menu(MENU_RESET)
    desktop.wait_for_dialog("Reset Your Klots?")


def open_tray_menu(desktop):
    desktop.open_tray_menu()


def files_beside_the_save(desktop):
    contents = {}
    for entry in os.listdir(desktop.work):
        if entry not in (SAVE_FILE, SCENE_LOCK):
            with open(desktop.path(entry), "rb") as source:
                contents[entry] = source.read()
    return contents


def esc_while_open(opener):
    """A row dragged and let go, then a menu, dialog or question opened and Esc pressed: what
    was open does nothing, and the program ends saving the scene it shows."""
    def case(desktop):
        program, _ = start_and_hold_the_moved_row(desktop)
        desktop.release()
        at_rest = wait_for_row_at(desktop, RED, MOVED_BOX, MOVED_TO, 6,
                                  "the row resting where it was let go")
        opener(desktop)
        before = files_beside_the_save(desktop)
        desktop.key("Escape")
        check_saved_as_shown(desktop, program, at_rest)
        check(files_beside_the_save(desktop) == before,
              "what was open when Esc was pressed wrote a file")
    case.__name__ = "esc_in_" + opener.__name__[len("open_"):]
    return case


def program_file_names_product_and_version(desktop):
    """What Explorer's Properties show: the version resource as Windows reads it."""
    result = desktop.probe_run("version", desktop.windows_path(desktop.exe))
    check(result.returncode == 0, f"no version resource could be read ({result.returncode})")
    values = dict(line.split("=", 1) for line in result.stdout.splitlines() if "=" in line)
    expected = {
        "ProductName": "Klotterin",
        "FileDescription": "Klotterin desktop toy",
        "FileVersion": desktop.version,
        "ProductVersion": desktop.version,
        "LegalCopyright": "Copyright (C) 2026 the Klotterin developers",
        "OriginalFilename": os.path.basename(desktop.exe),
        "FixedFileVersion": desktop.version + ".0",
        "FixedProductVersion": desktop.version + ".0",
    }
    wrong = {name: values.get(name) for name, value in expected.items()
             if values.get(name) != value}
    check(not wrong, f"the version resource differs from {expected}: {wrong}")


# 1920 x 1080 and 1280 x 1024 right of it, each with a 40-pixel taskbar along its bottom edge.
TWO_MONITORS = (("L", "1920/508x1080/286+0+0", "screen"), ("R", "1280/339x1024/271+1920+0", "none"))
TWO_WORK_AREAS = ((0, 0, 1920, 1040), (1920, 0, 1280, 984))


def on_floor(found, floor):
    """A row found on screen whose klots stand on this floor, drawn wholly above it: their
    face's last row on one of the floor's two rows above, as Box2D stops a fall anywhere in a
    band a third of a pixel deep."""
    return found is not None and floor - 2 <= found[1] + 18 <= floor - 1


def plays_on_two_monitors(desktop):
    """Two monitors side by side under Wine: rows with gravity come to rest on each monitor's
    own floor, a row saved in the strip below the shorter monitor among them; nothing shows in
    that strip; a row dragged across x = 1920 falls onto the second floor; and once the second
    monitor is gone, its rows stand on the first, whole."""
    desktop.use_monitors(TWO_MONITORS, TWO_WORK_AREAS)
    check(desktop.monitors() == [((0, 0, 1920, 1080), (0, 0, 1920, 1040)),
                                 ((1920, 0, 3200, 1024), (1920, 0, 3200, 984))],
          f"Wine shows the monitors as {desktop.monitors()}")
    row_scene((415, 300, 2, RED), (2500, 300, 2, BLUE), (2900, 1060, 2, GREEN),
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
    desktop.key("Escape")
    check(program.wait(30) == 0, "Esc did not end the program with exit code 0")
    # Nothing was touched since the monitor went: the exit keeps the scene as it was arranged
    # on two monitors, each row on the second one's floor.
    saved = read_scene(desktop.path(SAVE_FILE))
    check([(x, y) for x, y, _ in saved.klots] ==
          [(x - 15 * i, y) for x, y in arranged for i in range(2)],
          f"the exit did not save the scene as arranged, rows at {arranged}: {saved.klots}")


def steps_aside_on_one_monitor_only(desktop):
    """Two monitors under Wine and a borderless window over the second one only, as a game in
    full screen there: the second monitor's klots vanish, a press where one was drawn and Esc
    reach the window, while the first monitor's row stays and is dragged as ever; once the
    window closes, the second monitor's row is back where it was."""
    desktop.use_monitors(TWO_MONITORS, TWO_WORK_AREAS)
    row_scene((415, 300, 2, RED), (2500, 300, 2, BLUE)).write(desktop.path(SAVE_FILE))
    program = desktop.start_and_wait_for_window()
    shown = desktop.wait_for_rest()
    check(find_row(shown, BLUE, (2400, 250, 2600, 350)) == (2500, 300),
          "the second monitor's row is not shown")

    desktop.probe_start("full-screen", "1920", "0", "1280", "1024")
    desktop.wait_for_window("probe full-screen 0 0")
    # The Wine taskbar may lie along the bottom of either monitor.
    wait_for(lambda: desktop.screenshot().differing(PROBE_COLOUR, 1920, 0, 3200, 900) == 0, 15,
             "the second monitor's klots to vanish under the full-screen window", interval=0.5)
    check(find_row(desktop.screenshot(), RED, (300, 250, 500, 350)) == (415, 300),
          "the first monitor's row went with the second monitor's")
    desktop.click(2505, 308)
    try:
        desktop.wait_for_window("probe full-screen 1 0", timeout=10)
    except Failure:
        raise Failure("the full-screen window did not receive the press on its monitor")
    # Without a window manager the keyboard follows the pointer, which is over the window.
    desktop.key("Escape")
    try:
        desktop.wait_for_window("probe full-screen 1 1", timeout=10)
    except Failure:
        raise Failure("the full-screen window did not receive Esc")
    check(program.running(), "Esc ended the program behind the full-screen window")

    desktop.press((420, 308))
    desktop.move((420, 308), (620, 508), steps=20)
    wait_for_row_at(desktop, shade(RED, 1.5), (500, 400, 800, 600), (615, 500), 3,
                    "the lifted row following the pointer on the first monitor")
    desktop.release()
    wait_for_row_at(desktop, RED, (500, 400, 800, 600), (615, 500), 6,
                    "the row dragged on the first monitor resting where it was let go")

    desktop.xdotool("mousemove", 2700, 600)
    desktop.key("q")
    desktop.wait_until_gone("probe full-screen 1 1")
    wait_for(lambda: find_row(desktop.screenshot(), BLUE, (2400, 250, 2600, 350)) == (2500, 300),
             15, "the second monitor's row to come back", interval=0.5)
    desktop.xdotool("mousemove", 2505, 308)
    desktop.key("Escape")
    check(program.wait(30) == 0, "Esc did not end the program once the window had closed")


def plays_left_of_the_primary(desktop):
    """A monitor left of the primary under Wine (1920 x 1080, and 1280 x 1024 left of it at
    negative x): a one-monitor save file's row shows on the primary where it did and a row at
    negative x on the left monitor; the exit, nothing touched, writes the file that was read;
    a row on the left monitor is dragged there as anywhere, and a window above it there takes
    the presses on it."""
    # Wine takes the first Xinerama screen for the primary.
    desktop.use_monitors((("R", "1920/508x1080/286+1280+0", "screen"),
                          ("L", "1280/339x1024/271+0+0", "none")),
                         ((1280, 0, 1920, 1040), (0, 0, 1280, 984)))
    check(desktop.monitors() == [((0, 0, 1920, 1080), (0, 0, 1920, 1040)),
                                 ((-1280, 0, 0, 1024), (-1280, 0, 0, 984))],
          f"Wine shows the monitors as {desktop.monitors()}")
    row_scene((415, 300, 2, RED), (-500, 300, 2, BLUE)).write(desktop.path(SAVE_FILE))
    with open(desktop.path(SAVE_FILE), "rb") as written:
        file = written.read()
    program = desktop.start_and_wait_for_window()
    picture = desktop.wait_for_rest()
    for colour, x in ((RED, 1280 + 415), (BLUE, 1280 - 500)):
        found = find_row(picture, colour, (x - 100, 250, x + 100, 350))
        check(found == (x, 300), f"a row shows at {found}, not at ({x}, 300) of the screen")
    desktop.xdotool("mousemove", 1280 + 415 - 5, 308)
    desktop.key("Escape")
    check(program.wait(30) == 0, "Esc did not end the program with exit code 0")
    with open(desktop.path(SAVE_FILE), "rb") as saved:
        check(saved.read() == file, "the exit did not write the file that was read")

    program = desktop.start_and_wait_for_window()
    desktop.wait_for_rest()
    desktop.press((785, 308))
    desktop.move((785, 308), (585, 308), steps=20)
    wait_for_row_at(desktop, shade(BLUE, 1.5), (400, 250, 800, 350), (580, 300), 3,
                    "the lifted row following the pointer on the left monitor")
    desktop.release()
    dropped = wait_for_row_at(desktop, BLUE, (400, 250, 800, 350), (580, 300), 6,
                              "the dragged row resting where it was let go")
    # A topmost window over it there, in the screen's pixels (x 550 of the X screen is -730),
    # takes a press on it.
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
    desktop.key("Escape")
    check(program.wait(30) == 0, "Esc did not end the program with exit code 0")
    saved = read_scene(desktop.path(SAVE_FILE))
    check(saved.klots[0][:2] == (415, 300) and abs(saved.klots[2][0] + 700) <= 6,
          f"the rows were not saved where they were left: {saved.klots}")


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


def klots_follow_a_new_resolution(desktop):
    """The display changes to 1280 x 720 while Klotterin runs, gravity on: every klot comes to
    stand inside the new screen, on its floor, and the scene stops moving; back on 1920 x 1080
    with nothing touched, the screen and the exit's save file show the scene as it was."""
    rows = [(x, 600, 3, colour) for x, colour in
            zip(range(300, 1901, 400), (RED, GREEN, BLUE, YELLOW, RED))]
    row_scene(*rows, gravity=True).write(desktop.path(SAVE_FILE))
    program = desktop.start_and_wait_for_window()
    arranged = desktop.wait_for_rest()
    desktop.key("Escape")
    check(program.wait(30) == 0, "Esc did not end the program with exit code 0")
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
    desktop.key("Escape")
    check(program.wait(30) == 0, "Esc did not end the program with exit code 0")
    with open(desktop.path(SAVE_FILE), "rb") as after:
        check(after.read() == arranged_file,
              "the scene saved after the change and back differs from the one before")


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
    desktop.key("Escape")
    check(program.wait(30) == 0, "Esc did not end the program with exit code 0")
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


CASES = {case.__name__: case for case in (
    storm_of_input_then_a_fresh_start,
    esc_past_the_hook_ends_the_program,
    klots_follow_a_new_resolution,
    plays_on_two_monitors,
    plays_left_of_the_primary,
    steps_aside_on_one_monitor_only,
    single_instance,
    first_start_says_hello,
    the_tray_icon_answers_while_the_hello_shows,
    start_with_windows_writes_and_removes_the_run_value,
    first_start_shows_spawned_scene,
    exit_saves_and_next_start_loads,
    gravity_from_tray_menu,
    left_drag_moves_and_joins,
    a_diagonal_join_never_pushes_its_target,
    a_join_by_the_pull_rests_unlifted,
    drag_follows_one_jump_of_the_pointer,
    right_press_splits_and_carries,
    klots_off_screen_load_on_screen,
    tray_icon_survives_a_shell_restart,
    thumbnail_button_waits_for_its_taskbar_button,
    the_overlay_never_takes_the_foreground,
    a_mutex_the_running_copy_denies_means_it_runs,
    start_in_the_system_folder_saves_in_local_app_data,
    reset_asks_first,
    save_and_load_dialogs,
    file_dialogs_open_centred_on_the_scenes_file,
    dialogs_take_presses_over_the_klots,
    long_names_in_the_save_dialog,
    damaged_start_file_is_kept_aside_and_named,
    failed_exit_save_names_its_reason,
    full_disk_never_costs_the_file,
    named_pipe_in_the_save_files_place,
    load_of_garbage_keeps_the_scene,
    unknown_command_alert,
    clicks_pass_through_transparent_pixels,
    steps_aside_for_a_full_screen_program,
    a_window_above_the_overlay_takes_its_presses,
    a_click_through_window_above_leaves_the_klots_theirs,
    esc_with_a_modifier_passes_by,
    esc_ends_a_long_pass_at_once,
    dense_files_show_and_start_again,
    esc_as_a_dense_scene_is_applied,
    esc_at_the_start_up_box,
    session_end_saves_the_scene,
    session_end_saves_before_the_shell_is_asked,
    exit_save_is_made_new_and_forced_to_disk,
    read_only_save_file_is_not_replaced,
    save_a_copy_elsewhere_then_esc,
    esc_during_a_drag,
    release_told_late_lets_nothing_go,
    removed_hooks_come_back_at_a_press_on_a_klot,
    a_release_the_hook_never_sees_lets_go,
    a_session_lock_lets_go,
    a_minimised_start_shows_and_plays,
    overlay_after("hide-overlay", "a_hidden_overlay_takes_no_press", shown=False),
    overlay_after("minimise-overlay", "a_minimised_overlay_comes_back", shown=True),
    *map(esc_while_open, (open_load_dialog, open_save_dialog, open_overwrite_question,
                          open_reset_question, open_tray_menu)),
    program_file_names_product_and_version,
)}

# Cases whose X screen is not the harness's 1920 x 1080.
SCREEN_SIZES = {"plays_on_two_monitors": (3200, 1080),
                "plays_left_of_the_primary": (3200, 1080),
                "steps_aside_on_one_monitor_only": (3200, 1080)}


def main(cases=CASES, screen_sizes=SCREEN_SIZES):
    """Runs one of the cases, each on an X screen of its size (else the harness's)."""
    if sys.argv[1:] == ["--list"]:
        print("\n".join(cases))
        return 0
    if len(sys.argv) == 3 and sys.argv[1] == "make-prefix":
        make_template_prefix(sys.argv[2])
        return 0
    parser = argparse.ArgumentParser()
    parser.add_argument("--exe", required=True)
    parser.add_argument("--version", required=True, help="the version the build gave the exe")
    parser.add_argument("--probe", required=True)
    parser.add_argument("--template", required=True)
    parser.add_argument("--artifacts")
    parser.add_argument("case", choices=sorted(cases))
    args = parser.parse_args()
    if not os.path.isfile(args.exe):
        print(f"FAILED {args.case}: there is no {args.exe}; build the Windows program first "
              "(cmake --preset windows && cmake --build --preset windows)")
        return 1
    started = time.monotonic()
    try:
        with Desktop(os.path.abspath(args.exe), args.version, os.path.abspath(args.probe),
                     args.template, args.artifacts, args.case,
                     screen_sizes.get(args.case)) as desktop:
            cases[args.case](desktop)
    except Failure as failure:
        print(f"FAILED {args.case}: {failure}")
        return 1
    except Skipped as reason:
        print(f"SKIPPED {args.case}: {reason}")
        return SKIPPED
    print(f"passed {args.case} in {time.monotonic() - started:.1f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
