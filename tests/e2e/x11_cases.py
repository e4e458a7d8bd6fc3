#!/usr/bin/python3
"""End-to-end cases for the native klotterin on Xvfb. Each case runs on a display of its own.

    x11_cases.py --list
    x11_cases.py --exe KLOTTERIN [--artifacts DIR] CASE
"""

import argparse
import os
import signal
import subprocess
import sys
import time

sys.dont_write_bytecode = True

import dbus
from Xlib import X

from cases import (ISOLATED, PROBE_COLOUR, SAVE_FILE, check_spawned_scene, folder_state,
                   left_drag_moves_and_joins, right_press_splits_and_carries, row_scene,
                   wait_for_rows)
from harness import (GREEN, RED, SCREEN_HEIGHT, SCREEN_WIDTH, YELLOW, BLUE, Failure, Scene,
                     check, read_scene, shade, wait_for)
from x11_harness import X11Desktop

# The tray menu's labels in their order; separators as "-".
TRAY_MENU = ["Basic Colors", "Amethyst", "Topaz", "Peridot", "-", "Turn Gravity ON",
             "Turn Debug Draw ON", "-", "Reset", "Save", "Load", "-", "Exit"]


def end_with_escape(desktop, program):
    desktop.key("Escape")
    check(program.wait(30) == 0, "Esc did not end the program with exit code 0")


def selection_owned(desktop, name):
    return desktop.x.get_selection_owner(desktop.x.intern_atom(name)) != X.NONE


# ---- cases -----------------------------------------------------------------------------

def esc_ends_while_another_window_has_the_keyboard(desktop):
    """Esc is taken whichever window has the focus and the scene is saved; Ctrl+Esc stays
    the focused window's."""
    desktop.probe("target", 1400, 800, 400, 200)
    desktop.wait_for_window("probe target 0 0")
    program = desktop.start_and_wait_for_window()
    wait_for_rows(desktop, ISOLATED)
    desktop.key("ctrl+Escape")
    desktop.wait_for_window("probe target 0 1", timeout=10)
    check(program.running(), "Ctrl+Esc ended the program")
    end_with_escape(desktop, program)
    check(desktop.windows("probe target 0 1"), "the focused window saw the plain Esc too")
    check_spawned_scene(read_scene(desktop.path(SAVE_FILE)))


def presses_pass_through_where_nothing_is_drawn(desktop):
    """Without a compositing manager the bounding shape shows the window below wherever no
    klot is drawn; the input shape lets presses there reach it, and keeps those on a klot."""
    klot = (1500, 200, 1, RED)
    row_scene(klot).write(desktop.path(SAVE_FILE))
    desktop.probe("target", 1300, 100, 400, 300)
    desktop.wait_for_window("probe target 0 0")
    program = desktop.start_and_wait_for_window()
    picture = wait_for_rows(desktop, [klot])
    check(picture.pixel(1350, 150) == PROBE_COLOUR, "the window below does not show through")
    desktop.click(1350, 150)
    desktop.wait_for_window("probe target 1 0", timeout=10)
    desktop.click(1505, 210)
    desktop.click(1650, 350)
    try:
        desktop.wait_for_window("probe target 2 0", timeout=10)
    except Failure:
        raise Failure("the press on the klot reached the window below")
    end_with_escape(desktop, program)


def close_to(colour, want, tolerance):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, want))


def half_transparent_klots_blend_under_a_compositor(desktop):
    """With xcompmgr running, a carried (half-transparent) klot blends with the window below:
    its premultiplied colour plus half of what is below."""
    desktop.helper("xcompmgr")
    wait_for(lambda: selection_owned(desktop, "_NET_WM_CM_S0"), 30, "the compositing manager")
    desktop.probe("target", 900, 150, 250, 400)
    desktop.wait_for_window("probe target 0 0")
    column = Scene(klots=[(1000, 400, GREEN), (1000, 418, GREEN), (1000, 436, GREEN)],
                   links=[(-1, -1, -1, 1), (-1, 0, -1, 2), (-1, 1, -1, -1)])
    column.write(desktop.path(SAVE_FILE))
    program = desktop.start_and_wait_for_window()
    wait_for_rows(desktop, [(1000, 400, 1, GREEN)])
    desktop.press((1005, 428), button=3)
    desktop.move((1005, 428), (1005, 278), steps=25)
    carried = shade(GREEN, 0.5)
    blended = tuple(c + p * 128 // 255 for c, p in zip(carried, PROBE_COLOUR))
    box = (950, 200, 1060, 320)

    def blended_pixels():
        picture = desktop.screenshot()
        pixels = [picture.pixel(x, y) for y in range(box[1], box[3]) for x in range(box[0], box[2])]
        return (sum(close_to(p, blended, 3) for p in pixels) > 100 and
                not any(p == carried for p in pixels))
    wait_for(blended_pixels, 30, f"the carried klots blended to {blended}", interval=0.5)
    desktop.release(button=3)
    end_with_escape(desktop, program)


def drag_snaps_and_joins_with_a_click(desktop):
    """The Windows program's drag, snap and join, and the attach click heard through ALSA."""
    left_drag_moves_and_joins(desktop)
    with open(desktop.sound_file, "rb") as sound:
        samples = sound.read()
    check(len(samples) > 2000 and any(samples), f"no click was played ({len(samples)} bytes)")


def stays_on_top_under_a_window_manager(desktop):
    klot = (1500, 200, 1, YELLOW)
    row_scene(klot).write(desktop.path(SAVE_FILE))
    desktop.helper("openbox")
    wait_for(lambda: desktop.x.screen().root.get_full_property(
        desktop.x.intern_atom("_NET_SUPPORTING_WM_CHECK"), X.AnyPropertyType), 30, "openbox")
    program = desktop.start_and_wait_for_window()
    wait_for_rows(desktop, [klot])
    # A managed window is mapped, raised and focused over the klot.
    desktop.probe("target", 1300, 100, 400, 300)
    desktop.wait_for_window("probe target 0 0")
    picture = wait_for(lambda: (lambda p: p if p.pixel(1350, 150) == PROBE_COLOUR else None)(
        desktop.screenshot()), 15, "the managed window to show")
    picture = wait_for_rows(desktop, [klot], timeout=15)
    desktop.click(1350, 150)
    desktop.wait_for_window("probe target 1 0", timeout=10)
    end_with_escape(desktop, program)


def tray_menu_over_a_session_bus(desktop):
    """The StatusNotifierItem on a private session bus: the Windows menu's items in its order,
    a label that follows the switch, and Exit saving the scene."""
    bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                           env=desktop.env, stdout=subprocess.PIPE, text=True)
    desktop.helpers.append(bus)
    address = bus.stdout.readline().strip()
    check(address, "the session bus did not start")
    env = dict(desktop.env, DBUS_SESSION_BUS_ADDRESS=address)
    record = os.path.join(desktop.root, "items")
    desktop.helper("/usr/bin/python3", os.path.join(os.path.dirname(__file__),
                                                   "x11_tray_watcher.py"), record, env=env)
    session = dbus.bus.BusConnection(address)
    wait_for(lambda: session.name_has_owner("org.kde.StatusNotifierWatcher"), 30, "the watcher")
    program = desktop.start_and_wait_for_window(env=env)
    wait_for(lambda: os.path.exists(record) and open(record).read().strip(), 30,
             "the tray icon to register")
    name, path = open(record).read().split()[:2]
    item = session.get_object(name, path)
    menu_path = item.Get("org.kde.StatusNotifierItem", "Menu",
                         dbus_interface=dbus.PROPERTIES_IFACE)
    menu = dbus.Interface(session.get_object(name, menu_path), "com.canonical.dbusmenu")

    def entries():
        _, (_, _, children) = menu.GetLayout(0, -1, ["label", "type"])
        return [(int(child[0]), "-" if child[1].get("type") == "separator"
                 else str(child[1].get("label", "")).replace("_", "")) for child in children]
    check([label for _, label in entries()] == TRAY_MENU, f"the tray menu is {entries()}")
    gravity = dict((label, i) for i, label in entries())["Turn Gravity ON"]
    menu.Event(gravity, "clicked", dbus.Int32(0, variant_level=1), dbus.UInt32(0))
    wait_for(lambda: "Turn Gravity OFF" in [label for _, label in entries()], 30,
             "the gravity item to read OFF")
    exit_id = dict((label, i) for i, label in entries())["Exit"]
    menu.Event(exit_id, "clicked", dbus.Int32(0, variant_level=1), dbus.UInt32(0))
    check(program.wait(30) == 0, "Exit did not end the program with exit code 0")
    check(read_scene(desktop.path(SAVE_FILE)).gravity, "gravity was not saved on")


def second_instance_exits_at_once(desktop):
    first = desktop.start_and_wait_for_window()
    wait_for_rows(desktop, ISOLATED)
    before = {folder: folder_state(folder) for folder in (desktop.scenes, desktop.runtime,
                                                          desktop.work)}
    second = desktop.start()
    check(second.wait(30) == 1, "the second copy did not exit with code 1")
    check(all(folder_state(f) == state for f, state in before.items()),
          "the second copy wrote into a folder")
    with open(second.log.name) as log:
        check(log.read() == "", "the second copy wrote output")
    check(first.running(), "the first copy ended when the second started")
    end_with_escape(desktop, first)


def signals_save_the_scene(desktop):
    for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        if os.path.exists(desktop.path(SAVE_FILE)):
            os.remove(desktop.path(SAVE_FILE))
        program = desktop.start_and_wait_for_window()
        wait_for_rows(desktop, ISOLATED)
        program.process.send_signal(number)
        check(program.wait(30) == 0, f"signal {number} did not end the program with 0")
        check_spawned_scene(read_scene(desktop.path(SAVE_FILE)))


def the_end_of_the_display_saves_the_scene(desktop):
    program = desktop.start_and_wait_for_window()
    wait_for_rows(desktop, ISOLATED)
    desktop.xvfb.stop()
    check(program.wait(30) == 0, "the program did not end with 0 when its display went")
    check_spawned_scene(read_scene(desktop.path(SAVE_FILE)))


def stands_aside_for_a_full_screen_window(desktop):
    rows = [(415, 300, 2, RED), (815, 600, 4, BLUE), (1500, 200, 1, YELLOW)]
    scene = row_scene(*rows)
    scene.write(desktop.path(SAVE_FILE))
    program = desktop.start_and_wait_for_window()
    rest = (1700, 900)
    desktop.xdotool("mousemove", *rest)
    shown = wait_for_rows(desktop, rows)
    desktop.probe("full-screen")
    desktop.wait_for_window("probe full-screen 0 0")
    wait_for(lambda: desktop.screenshot().differing(PROBE_COLOUR, 0, 0, SCREEN_WIDTH,
                                                    SCREEN_HEIGHT) == 0,
             15, "the klots to vanish over the full-screen window", interval=0.5)
    desktop.click(420, 310)
    desktop.wait_for_window("probe full-screen 1 0", timeout=10)
    desktop.key("Escape")
    desktop.wait_for_window("probe full-screen 1 1", timeout=10)
    check(program.running(), "Esc ended the program behind the full-screen window")
    desktop.key("q")
    desktop.wait_until_gone("probe full-screen 1 1")
    desktop.xdotool("mousemove", *rest)
    wait_for(lambda: desktop.screenshot().rgb == shown.rgb, 15,
             "the klots to come back as they were", interval=0.5)
    end_with_escape(desktop, program)
    saved = read_scene(desktop.path(SAVE_FILE))
    check(saved.klots == scene.klots and saved.links == scene.links,
          "the scene changed while the program stood aside")


CASES = {case.__name__: case for case in (
    esc_ends_while_another_window_has_the_keyboard,
    presses_pass_through_where_nothing_is_drawn,
    half_transparent_klots_blend_under_a_compositor,
    drag_snaps_and_joins_with_a_click,
    right_press_splits_and_carries,
    stays_on_top_under_a_window_manager,
    tray_menu_over_a_session_bus,
    second_instance_exits_at_once,
    signals_save_the_scene,
    the_end_of_the_display_saves_the_scene,
    stands_aside_for_a_full_screen_window,
)}


def main():
    if sys.argv[1:] == ["--list"]:
        print("\n".join(CASES))
        return 0
    parser = argparse.ArgumentParser()
    parser.add_argument("--exe", required=True)
    parser.add_argument("--artifacts")
    parser.add_argument("case", choices=sorted(CASES))
    args = parser.parse_args()
    if not os.path.isfile(args.exe):
        print(f"FAILED {args.case}: there is no {args.exe}")
        return 1
    started = time.monotonic()
    try:
        with X11Desktop(os.path.abspath(args.exe), args.artifacts, args.case) as desktop:
            CASES[args.case](desktop)
    except Failure as failure:
        print(f"FAILED {args.case}: {failure}")
        return 1
    print(f"passed {args.case} in {time.monotonic() - started:.1f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
