#!/usr/bin/python3
"""End-to-end cases for the native klotterin on Xvfb. Each case runs on a display of its own.

    x11_cases.py --list
    x11_cases.py --exe KLOTTERIN [--artifacts DIR] CASE
"""

import argparse
import os
import pwd
import shutil
import signal
import socket
import stat
import subprocess
import sys
import time

sys.dont_write_bytecode = True

import dbus
from Xlib import X

from cases import (ALREADY_RUNNING, HELLO, ISOLATED, PROBE_COLOUR, SAVE_FILE, check_spawned_scene, find_row, folder_state,
                   a_diagonal_join_never_pushes_its_target, a_join_by_the_pull_rests_unlifted,
                   left_drag_moves_and_joins, right_press_splits_and_carries, row_scene,
                   wait_for_rows)
from harness import (BLUE, GREEN, ICON_CORAL, RED, SCREEN_HEIGHT, SCREEN_WIDTH, YELLOW, Failure, Scene,
                     check, dense_scenes, read_scene, rgb, shade, wait_for)
from x11_harness import X11Desktop, as_user

WATCHER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "x11_tray_watcher.py")
NOTIFICATIONS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "x11_notifications.py")
# The tray menu's labels in their order; separators as "-".
TRAY_MENU = ["Basic Colors", "Amethyst", "Topaz", "Peridot", "-", "Turn Gravity ON",
             "Turn Debug Draw ON", "-", "Reset", "Save", "Load", "-", "Start at login", "-",
             "Exit"]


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


def follows_the_compositor_going(desktop):
    """Started under xcompmgr, whose blending shows the window below; when it ends, the shape
    takes over: the window below still shows and takes presses beside the klot."""
    klot = (1500, 200, 1, RED)
    row_scene(klot).write(desktop.path(SAVE_FILE))
    desktop.probe("target", 1300, 100, 400, 300)
    desktop.wait_for_window("probe target 0 0")
    manager = desktop.helper("xcompmgr")
    wait_for(lambda: selection_owned(desktop, "_NET_WM_CM_S0"), 30, "the compositing manager")
    program = desktop.start_and_wait_for_window()
    wait_for_rows(desktop, [klot])
    manager.terminate()
    manager.wait(30)
    wait_for(lambda: not selection_owned(desktop, "_NET_WM_CM_S0"), 30, "xcompmgr to end")
    wait_for(lambda: desktop.screenshot().pixel(1350, 150) == PROBE_COLOUR, 15,
             "the window below to show without the compositor", interval=0.3)
    wait_for_rows(desktop, [klot], timeout=10)
    desktop.click(1350, 150)
    desktop.wait_for_window("probe target 1 0", timeout=10)
    end_with_escape(desktop, program)


def drag_snaps_and_joins_with_a_click(desktop):
    """The Windows program's drag, snap and join, and the attach click heard through ALSA."""
    left_drag_moves_and_joins(desktop)
    with open(desktop.sound_file, "rb") as sound:
        samples = sound.read()
    check(len(samples) > 2000 and any(samples), f"no click was played ({len(samples)} bytes)")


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


def stays_on_top_under_a_window_manager(desktop):
    """Under openbox, over a managed window that has the focus and over a popup mapped above
    everything: the klot shows on top, and presses beside it reach the window."""
    klot = (1500, 200, 1, YELLOW)
    row_scene(klot).write(desktop.path(SAVE_FILE))
    desktop.helper("openbox")
    wait_for(lambda: desktop.x.screen().root.get_full_property(
        desktop.x.intern_atom("_NET_SUPPORTING_WM_CHECK"), X.AnyPropertyType), 30, "openbox")
    program = desktop.start_and_wait_for_window()
    wait_for_rows(desktop, [klot])
    for kind in ("target", "popup"):
        desktop.probe(kind, 1300, 100, 400, 300)
        desktop.wait_for_window(f"probe {kind} 0 0")
        wait_for(lambda: desktop.screenshot().pixel(1350, 150) == PROBE_COLOUR, 15,
                 f"the {kind} window to show")
        wait_for_rows(desktop, [klot], timeout=15)
        desktop.click(1350, 150)
        desktop.wait_for_window(f"probe {kind} 1 0", timeout=10)
    end_with_escape(desktop, program)


class TrayMenu:
    """The program's tray menu as a StatusNotifierItem host sees it, on a private session bus
    with the smallest watcher: its entries (separators as "-") and clicks on them."""

    def __init__(self, desktop):
        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                               env=desktop.env, stdout=subprocess.PIPE, text=True)
        desktop.helpers.append(bus)
        address = bus.stdout.readline().strip()
        check(address, "the session bus did not start")
        self.env = dict(desktop.env, DBUS_SESSION_BUS_ADDRESS=address)
        self.record = os.path.join(desktop.root, "items")
        self.session = dbus.bus.BusConnection(address)
        self.desktop = desktop
        self.start_host()

    def start_host(self):
        self.host = self.desktop.helper("/usr/bin/python3", WATCHER, self.record, env=self.env)
        wait_for(lambda: self.session.name_has_owner("org.kde.StatusNotifierWatcher"), 30,
                 "the watcher")

    def restart_host(self):
        """Ends the watcher and starts a new one, as a panel restarts; returns once the
        program's icon has registered with the new one."""
        registered = len(self.items())
        self.host.terminate()
        self.host.wait(30)
        wait_for(lambda: not self.session.name_has_owner("org.kde.StatusNotifierWatcher"), 30,
                 "the watcher to go")
        self.start_host()
        wait_for(lambda: len(self.items()) > registered, 30, "the icon to register again")

    def start_program(self, desktop):
        """Starts the program on the bus and waits for its icon; the menu is then read."""
        registered = len(self.items())
        program = desktop.start_and_wait_for_window(env=self.env)
        wait_for(lambda: len(self.items()) > registered, 30, "the tray icon to register")
        name, path = self.items()[-1]
        item = self.session.get_object(name, path)
        menu_path = item.Get("org.kde.StatusNotifierItem", "Menu",
                             dbus_interface=dbus.PROPERTIES_IFACE)
        self.menu = dbus.Interface(self.session.get_object(name, menu_path),
                                   "com.canonical.dbusmenu")
        return program

    def items(self):
        if not os.path.exists(self.record):
            return []
        with open(self.record) as record:
            return [line.split() for line in record if line.strip()]

    def entries(self):
        _, (_, _, children) = self.menu.GetLayout(0, -1, ["label", "type"])
        return [(int(child[0]), "-" if child[1].get("type") == "separator"
                 else str(child[1].get("label", "")).replace("_", "")) for child in children]

    def labels(self):
        return [label for _, label in self.entries()]

    def marks(self):
        """{label: (toggle type, checked)} of the entries that can show a mark."""
        _, (_, _, children) = self.menu.GetLayout(0, -1, ["label", "toggle-type",
                                                          "toggle-state"])
        return {str(child[1].get("label", "")).replace("_", ""):
                (str(child[1]["toggle-type"]), int(child[1].get("toggle-state", 0)) == 1)
                for child in children if child[1].get("toggle-type")}

    def checked(self):
        return [label for label, (_, on) in self.marks().items() if on]

    def start_notifications(self):
        """A notification service on the bus, whose notes notices() then returns."""
        self.notes = os.path.join(self.desktop.root, "notes")
        self.desktop.helper("/usr/bin/python3", NOTIFICATIONS, self.notes, env=self.env)
        wait_for(lambda: self.session.name_has_owner("org.freedesktop.Notifications"), 30,
                 "the notification service")

    def notices(self):
        """(application, summary, body) of each note, its line breaks as \\n."""
        if not os.path.exists(self.notes):
            return []
        with open(self.notes) as notes:
            return [tuple(line.rstrip("\n").split("\t")) for line in notes if line.strip()]

    def wait_for_notice(self, body):
        wait_for(lambda: ("Klotterin", "Klotterin", body.replace("\n", "\\n")) in self.notices(),
                 30, f"a notice saying {body[:40]!r}")

    def click(self, label):
        """Sends the click without waiting: the command may open a modal box."""
        ids = {text: i for i, text in self.entries()}
        check(label in ids, f"no {label!r} in the tray menu {self.labels()}")
        self.menu.Event(ids[label], "clicked", dbus.Int32(0, variant_level=1), dbus.UInt32(0),
                        ignore_reply=True)


def tray_menu_over_a_session_bus(desktop):
    """The Windows menu's items in its order, the icon back when the host restarts, a label
    that follows its switch, and Exit saving the scene."""
    tray = TrayMenu(desktop)
    program = tray.start_program(desktop)
    check(tray.labels() == TRAY_MENU, f"the tray menu is {tray.labels()}")
    tray.restart_host()
    tray.click("Turn Gravity ON")
    wait_for(lambda: "Turn Gravity OFF" in tray.labels(), 30, "the gravity item to read OFF")
    tray.click("Exit")
    check(program.wait(30) == 0, "Exit did not end the program with exit code 0")
    check(read_scene(desktop.path(SAVE_FILE)).gravity, "gravity was not saved on")


def autostart_entry(desktop):
    return os.path.join(desktop.home, ".config", "autostart", "klotterin.desktop")


def hello_notices_marks_and_start_at_login(desktop):
    """A first start's notice, the palette's radio mark, the running copy's notice at a second
    start, and Start at login writing and removing the autostart entry under the default
    ~/.config, unchecked for the entry of a program elsewhere."""
    tray = TrayMenu(desktop)
    tray.start_notifications()
    del tray.env["XDG_CONFIG_HOME"]
    entry = autostart_entry(desktop)
    program = tray.start_program(desktop)
    tray.wait_for_notice(HELLO)
    marks = tray.marks()
    check(marks == {"Basic Colors": ("radio", True), "Amethyst": ("radio", False),
                    "Topaz": ("radio", False), "Peridot": ("radio", False),
                    "Start at login": ("checkmark", False)}, f"the menu's marks are {marks}")
    tray.click("Amethyst")
    wait_for(lambda: tray.checked() == ["Amethyst"], 30, "the radio mark on Amethyst")
    check(not os.path.exists(entry), "the start wrote an autostart entry")

    tray.click("Start at login")
    wait_for(lambda: os.path.exists(entry), 30, "the autostart entry")
    with open(entry) as text:
        lines = text.read().splitlines()
    execs = [line for line in lines if line.startswith("Exec=")]
    own = os.path.realpath(desktop.exe)
    check(execs == [f'Exec="{own}"'], f"the entry starts {execs}, not {own}")
    # The icon installed nowhere: the entry names a file of its pixels.
    icons = [line[len("Icon="):] for line in lines if line.startswith("Icon=")]
    check(len(icons) == 1 and os.path.isabs(icons[0]), f"the entry's icons are {icons}")
    with open(icons[0], "rb") as icon:
        check(icon.read(8) == b"\x89PNG\r\n\x1a\n", f"{icons[0]} is no PNG file")
    wait_for(lambda: "Start at login" in tray.checked(), 30, "Start at login checked")
    tray.click("Start at login")
    wait_for(lambda: not os.path.exists(entry), 30, "the autostart entry to go")
    wait_for(lambda: "Start at login" not in tray.checked(), 30, "Start at login unchecked")

    second = desktop.start(env=tray.env)
    check(second.wait(30) == 1, "the second copy did not exit with code 1")
    tray.wait_for_notice(ALREADY_RUNNING)
    tray.click("Exit")
    check(program.wait(30) == 0, "Exit did not end the program with exit code 0")

    with open(entry, "w") as stale:
        stale.write('[Desktop Entry]\nType=Application\nExec="/old/place/klotterin"\n')
    program = tray.start_program(desktop)
    wait_for(lambda: tray.checked() == ["Amethyst"], 30,
             "only Amethyst checked beside another program's entry")
    check(sum(body == HELLO.replace("\n", "\\n") for _, _, body in tray.notices()) == 1,
          "a start from the save file greeted")
    tray.click("Exit")
    check(program.wait(30) == 0, "Exit did not end the program with exit code 0")


def esc_while_a_box_or_dialog_is_open(desktop):
    """Esc ends the program from inside the Reset question and the file dialogs, and the
    scene shown is saved: the question was not answered Yes."""
    tray = TrayMenu(desktop)
    rows = [(415, 300, 2, RED), (815, 600, 4, BLUE)]
    for label, title in (("Reset", "Reset Your Klots?"), ("Save", "Save As"), ("Load", "Open")):
        row_scene(*rows).write(desktop.path(SAVE_FILE))
        program = tray.start_program(desktop)
        wait_for_rows(desktop, rows)
        tray.click(label)
        desktop.wait_for_window(title)
        end_with_escape(desktop, program)
        check(not desktop.windows(title), f"the {title!r} window stayed")
        saved = read_scene(desktop.path(SAVE_FILE))
        check(saved.klots == row_scene(*rows).klots, f"Esc in {title!r} did not save the scene")


def choose(desktop, title):
    """Enter in the chooser until it closes: the name field takes Enter only once it has
    caught up with the typing (its completion runs behind)."""
    def closed():
        if not desktop.windows(title):
            return True
        desktop.key("Return")
        return False
    wait_for(closed, 30, f"the {title!r} dialog to take the name", interval=0.5)


def save_and_load_through_the_dialogs(desktop):
    """Both choosers open in the scene file's folder with its name filled in: Save at once asks
    before it overwrites that file. Save writes the scene shown to the file named in the
    chooser, with the extension added; Load shows the chosen file's scene, which the exit then
    saves."""
    tray = TrayMenu(desktop)
    shown = [(415, 300, 2, RED)]
    other = [(815, 600, 4, BLUE)]
    row_scene(*shown).write(desktop.path(SAVE_FILE))
    row_scene(*other).write(desktop.path("other.klot"))
    program = tray.start_program(desktop)
    wait_for_rows(desktop, shown)
    tray.click("Save")
    desktop.wait_for_window("Save As")
    choose(desktop, "Save As")
    desktop.wait_for_window("Overwrite Save File?")
    desktop.key("alt+n")
    desktop.wait_until_gone("Overwrite Save File?")
    tray.click("Save")
    desktop.wait_for_window("Save As")
    mine = desktop.path("mine")
    desktop.key("ctrl+a")
    desktop.xdotool("type", "--delay", 30, "mine")
    choose(desktop, "Save As")
    check(os.path.isfile(mine + ".klot"), "Save did not write mine.klot beside the scene's file")
    check(read_scene(mine + ".klot").klots == row_scene(*shown).klots,
          "mine.klot does not hold the scene shown")
    tray.click("Load")
    desktop.wait_for_window("Open")
    desktop.xdotool("type", "--delay", 30, "other.klot")
    choose(desktop, "Open")
    wait_for_rows(desktop, other)
    end_with_escape(desktop, program)
    check(read_scene(desktop.path(SAVE_FILE)).klots == row_scene(*other).klots,
          "the loaded scene was not saved at the exit")


def shown_windows(desktop):
    """The viewable top-level windows at least 100 pixels wide."""
    found = set()
    for child in desktop.x.screen().root.query_tree().children:
        try:
            if (child.get_attributes().map_state == X.IsViewable and
                    child.get_geometry().width >= 100):
                found.add(child.id)
        except Exception:
            continue  # Gone since the tree was read.
    return found


def open_xembed_menu(desktop, icon):
    before = shown_windows(desktop)
    desktop.click(*icon)
    return wait_for(lambda: shown_windows(desktop) - before, 15, "the tray menu")


def tray_icon_in_an_xembed_tray(desktop):
    """Without a StatusNotifierItem host the icon docks in trayer's XEmbed tray; its menu
    switches gravity, and Esc while it is open ends the program and saves."""
    desktop.helper("trayer", "--edge", "bottom", "--align", "right", "--widthtype", "pixel",
                   "--width", "100", "--height", "24", "--transparent", "false")
    wait_for(lambda: selection_owned(desktop, "_NET_SYSTEM_TRAY_S0"), 30, "trayer")
    scene = row_scene((1500, 200, 1, RED))
    scene.write(desktop.path(SAVE_FILE))
    program = desktop.start_and_wait_for_window()
    wait_for_rows(desktop, [(1500, 200, 1, RED)])
    tray = (SCREEN_WIDTH - 100, SCREEN_HEIGHT - 24, SCREEN_WIDTH, SCREEN_HEIGHT)

    def icon():
        picture = desktop.screenshot()
        points = [(x, y) for y in range(tray[1], tray[3]) for x in range(tray[0], tray[2])
                  if picture.pixel(x, y) == ICON_CORAL]
        return (sum(x for x, _ in points) // len(points),
                sum(y for _, y in points) // len(points)) if points else None
    centre = wait_for(icon, 30, "the icon in the tray", interval=0.5)
    open_xembed_menu(desktop, centre)
    # The fifth entry, separators skipped: Turn Gravity ON.
    desktop.key(*["Down"] * 5, "Return")
    wait_for(lambda: desktop.screenshot().pixel(1505, 210) != rgb(RED), 30,
             "the klot to fall with gravity on", interval=0.3)
    open_xembed_menu(desktop, centre)
    end_with_escape(desktop, program)
    saved = read_scene(desktop.path(SAVE_FILE))
    check(saved.gravity and saved.klots[0][1] > 200, f"gravity and the fall were not saved: "
          f"{saved.gravity}, {saved.klots}")


def set_work_area(desktop, *rect):
    subprocess.run(["xprop", "-root", "-f", "_NET_WORKAREA", "32c", "-set", "_NET_WORKAREA",
                    ",".join(map(str, rect))], env=desktop.env, check=True, timeout=30)


def the_floor_follows_the_work_area(desktop):
    """Klots rest on the bottom of the work area, as on a taskbar, and follow it when a panel
    grows: a klot below the new floor is brought above it, and the exit keeps the scene as it
    was arranged."""
    set_work_area(desktop, 0, 0, SCREEN_WIDTH, 1040)
    scene = row_scene((1500, 700, 1, RED), (1200, 950, 2, BLUE), gravity=True)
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
    end_with_escape(desktop, program)
    saved = read_scene(desktop.path(SAVE_FILE))
    # Untouched since, the scene is saved as it was arranged before the floor rose: a klot
    # stands 19 pixels above the floor it rests on, its face drawn wholly above it, give or
    # take the pixel of a settling pile.
    check(all(1040 - 20 <= y <= 1040 - 19 for _, y, _ in saved.klots),
          f"the klots were not saved as they lay before the floor rose: {saved.klots}")


def the_floor_stands_on_a_dock(desktop):
    """Without a window manager no one publishes a work area: a dock that shows up keeping the
    screen's bottom rows lifts the floor, gravity brings the klots to rest on it, and when the
    dock goes they fall to the screen's bottom again."""
    row_scene((1500, 700, 1, RED), (1200, 950, 2, BLUE), gravity=True).write(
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
    end_with_escape(desktop, program)


def start_over_monitors(desktop, monitors):
    """The RandR monitors given as (name, geometry, output) set on the 3200 x 1080 screen, and
    the program started: its overlay covers the whole screen."""
    for name, geometry, output in monitors:
        subprocess.run(["xrandr", "--setmonitor", name, geometry, output], env=desktop.env,
                       check=True, capture_output=True, timeout=30)
    program = desktop.start_and_wait_for_window()
    geometry = desktop.overlay().get_geometry()
    check((geometry.x, geometry.y, geometry.width, geometry.height) == (0, 0, 3200, 1080),
          f"the overlay covers {geometry.width}x{geometry.height}+{geometry.x}+{geometry.y}")
    return program


def plays_on_every_monitor(desktop):
    """Two monitors side by side of different heights, none marked primary: the overlay covers
    both, and with gravity a row on each comes to rest on its own monitor's bottom edge, none
    in the strip below the shorter one that no monitor shows."""
    row_scene((415, 300, 2, RED), (2500, 300, 2, BLUE), (2900, 1060, 2, GREEN),
              gravity=True).write(desktop.path(SAVE_FILE))
    program = start_over_monitors(desktop, (("L", "1920/508x1080/286+0+0", "screen"),
                                            ("R", "1280/339x1024/271+1920+0", "none")))
    desktop.wait_for_rest()
    picture = desktop.screenshot()
    # A klot at rest is drawn wholly above its floor.
    check(picture.differing((0, 0, 0), 1920, 1024, 3200, 1080) == 0,
          "klots show in the strip no monitor shows")
    end_with_escape(desktop, program)
    saved = read_scene(desktop.path(SAVE_FILE))
    # A klot stands 19 pixels above the floor it rests on; a fallen row comes to rest anywhere in
    # a band of Box2D's a third of a pixel deep, which may straddle a pixel's edge.
    floors = [1080 if x < 1920 else 1024 for x, _, _ in saved.klots]
    check(all(floor - 1 <= y + 19 <= floor for (_, y, _), floor in zip(saved.klots, floors)),
          f"the rows do not rest on their own monitor's floor: {saved.klots}")


def stands_aside_for_a_full_screen_window_on_one_monitor(desktop):
    """A full-screen window on the second of two monitors: the overlay over both stands aside
    whole, and comes back as it was once the window closes."""
    rows = [(415, 300, 2, RED), (2500, 300, 2, BLUE)]
    row_scene(*rows).write(desktop.path(SAVE_FILE))
    program = start_over_monitors(desktop, (("L", "1920/508x1080/286+0+0", "screen"),
                                            ("R", "1280/339x1024/271+1920+0", "none")))
    rest = (1700, 900)
    desktop.xdotool("mousemove", *rest)
    shown = wait_for_rows(desktop, rows)
    desktop.probe("full-screen", 1920, 0, 1280, 1024)
    desktop.wait_for_window("probe full-screen 0 0")
    wait_for(lambda: desktop.screenshot().differing((0, 0, 0), 0, 0, 1920, 1080) == 0, 15,
             "the klots of the first monitor to vanish too", interval=0.5)
    desktop.xdotool("mousemove", 2500, 500)
    desktop.key("q")
    desktop.wait_until_gone("probe full-screen 0 0")
    desktop.xdotool("mousemove", *rest)
    wait_for(lambda: desktop.screenshot().rgb == shown.rgb, 15,
             "the klots to come back as they were", interval=0.5)
    end_with_escape(desktop, program)


def plays_left_of_the_primary(desktop):
    """A monitor left of the primary: the overlay covers both, a one-monitor save file's row
    shows on the primary where it did and a row at negative x on the left monitor, and the exit,
    nothing touched, writes the file that was read."""
    row_scene((415, 300, 2, RED), (-500, 300, 2, BLUE)).write(desktop.path(SAVE_FILE))
    with open(desktop.path(SAVE_FILE), "rb") as written:
        file = written.read()
    # Xvfb marks no monitor primary: the one RandR lists first is taken for it.
    program = start_over_monitors(desktop, (("R", "1920/508x1080/286+1280+0", "screen"),
                                            ("L", "1280/339x1024/271+0+0", "none")))
    desktop.wait_for_rest()
    picture = desktop.screenshot()
    for colour, x in ((RED, 1280 + 415), (BLUE, 1280 - 500)):
        found = find_row(picture, colour, (x - 100, 250, x + 100, 350))
        check(found == (x, 300), f"a row shows at {found}, not at ({x}, 300)")
    end_with_escape(desktop, program)
    with open(desktop.path(SAVE_FILE), "rb") as saved:
        check(saved.read() == file, "the exit did not write the file that was read")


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
    """Each signal that asks the program to end saves the scene as Esc does; those that mean
    nothing to it leave it running: a command sent after them is still answered."""
    for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP, signal.SIGQUIT, signal.SIGPWR,
                   signal.SIGXCPU):
        if os.path.exists(desktop.path(SAVE_FILE)):
            os.remove(desktop.path(SAVE_FILE))
        program = desktop.start_and_wait_for_window()
        wait_for_rows(desktop, ISOLATED)
        program.process.send_signal(number)
        check(program.wait(30) == 0, f"signal {number} did not end the program with 0")
        check_spawned_scene(read_scene(desktop.path(SAVE_FILE)))
    program = desktop.start_and_wait_for_window()
    for number in (signal.SIGUSR1, signal.SIGUSR2, signal.SIGALRM, signal.SIGVTALRM,
                   signal.SIGIO, signal.SIGPIPE, signal.SIGXFSZ):
        program.process.send_signal(number)
        # A signal whose default ends the process has ended it before kill returns.
        status, error = desktop.send("--debug", "off")
        check(status == 0 and program.running(), f"signal {number} ended the program: {error}")
    end_with_escape(desktop, program)


def send_expecting(desktop, args, status, text, cwd=None, env=None, user=None):
    got, error = desktop.send(*args, cwd=cwd, env=env, user=user)
    check(got == status and text in error,
          f"klotterin {' '.join(args)} ended with {got} saying {error!r}, not {status} and {text!r}")


def the_lock_keeps_to_a_folder_of_the_users_own(desktop):
    """A runtime folder of another user's, or a relative one, is passed over for a folder of
    mode 0700 in the cache home, where the copy keeps its lock and socket and commands reach
    it; nothing is made in the folder passed over. One too deep for a socket is told."""
    nobody = pwd.getpwnam("nobody")
    others = os.path.join(desktop.root, "others-run")
    os.makedirs(others, mode=0o700)
    os.chown(others, nobody.pw_uid, nobody.pw_gid)
    cache = os.path.join(desktop.root, "cache")
    folder = os.path.join(cache, "klotterin")
    for runtime in (others, "run"):
        env = dict(desktop.env, XDG_RUNTIME_DIR=runtime, XDG_CACHE_HOME=cache)
        program = desktop.start_and_wait_for_window(env=env)
        status = os.lstat(folder)
        check(stat.S_ISDIR(status.st_mode) and stat.S_IMODE(status.st_mode) == 0o700 and
              status.st_uid == os.getuid(), f"{folder} is not a folder of the user's own, 0700")
        check(stat.S_ISSOCK(os.lstat(os.path.join(folder, "socket")).st_mode),
              "no socket in the cache home's folder")
        check(os.listdir(others) == [] and not os.path.exists(os.path.join(desktop.work, "run")),
              f"the program wrote into the runtime folder {runtime!r} it was to pass over")
        send_expecting(desktop, ["--quit"], 0, "", env=env)
        check(program.wait(30) == 0, "--quit did not end the program with exit code 0")
    # A folder too deep for a socket's address: the copy runs without commands and says so,
    # and a command says it cannot reach it.
    deep = os.path.join(cache, "d" * 100)
    env = dict(desktop.env, XDG_RUNTIME_DIR=others, XDG_CACHE_HOME=deep)
    program = desktop.start_and_wait_for_window(env=env)
    socket_path = os.path.join(deep, "klotterin", "socket")
    send_expecting(desktop, ["--quit"], 3,
                   f"klotterin: no copy of Klotterin can be reached at {socket_path}\n", env=env)
    end_with_escape(desktop, program)
    with open(program.log.name) as log:
        check(f"klotterin: commands cannot reach this copy: {socket_path}: the path is too long "
              "for a socket\n" in log.read(), "the copy did not say that it takes no commands")


def a_lock_that_cannot_be_made_says_why(desktop):
    """Where the lock's folder is another user's or open to others, or a link stands at the
    lock's name, the program says why on stderr and in a box and ends with 5 when the box is
    closed; nothing is made where the link points."""
    nobody = pwd.getpwnam("nobody")
    cache = os.path.join(desktop.root, "cache")
    folder = os.path.join(cache, "klotterin")
    planted = os.path.join(desktop.root, "planted")

    def others():
        os.chown(folder, nobody.pw_uid, nobody.pw_gid)

    def open_to_all():
        os.chmod(folder, 0o755)

    def link():
        os.symlink(planted, os.path.join(folder, "lock"))
    env = {key: value for key, value in desktop.env.items() if key != "XDG_RUNTIME_DIR"}
    env["XDG_CACHE_HOME"] = cache
    for spoil, why in ((others, f"{folder} belongs to another user (uid {nobody.pw_uid})"),
                       (open_to_all, f"{folder} has mode 0755, not 0700"),
                       (link, f"{folder}/lock cannot be opened: a link is there")):
        shutil.rmtree(cache, ignore_errors=True)
        os.makedirs(folder, mode=0o700)
        spoil()
        program = desktop.start(env=env)
        desktop.wait_for_window("Klotterin")
        choose(desktop, "Klotterin")
        check(program.wait(30) == 5, f"the program did not end with 5 where {why}")
        with open(program.log.name) as log:
            said = log.read()
        check("klotterin: Klotterin does not start: the lock that keeps it to one copy per user "
              f"cannot be made: {why}.\n" in said, f"the program said {said[-400:]!r}")
        check(not os.path.lexists(planted), "the lock was made through the link")


def commands_only_from_the_same_user(desktop):
    """The copy runs as nobody. Root, whom the folder's mode does not keep out, connects to its
    socket and asks it to quit: the connection is closed with nothing answered, and the copy
    runs on. Its own user's --quit ends it. A start talks to no socket of another user's."""
    nobody = pwd.getpwnam("nobody")
    os.chmod(desktop.root, 0o755)
    for folder in (desktop.data, desktop.scenes, desktop.runtime, desktop.home, desktop.work):
        os.chown(folder, nobody.pw_uid, nobody.pw_gid)
    program = desktop.start_and_wait_for_window(user="nobody")
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as other:
        other.settimeout(30)
        other.connect(os.path.join(desktop.runtime, "klotterin", "socket"))
        try:
            other.sendall(b"quit\n")
            answer = other.recv(100)
        except (BrokenPipeError, ConnectionResetError):
            answer = b""  # Closed before the request was sent, or with it unread.
        check(answer == b"", f"the copy answered another user: {answer!r}")
    check(program.running(), "the copy took another user's command")
    send_expecting(desktop, ["--quit"], 0, "", user="nobody")
    check(program.wait(30) == 0, "--quit did not end the program with exit code 0")

    # The other way round: a socket of nobody's put where root's copy would listen. Root's
    # command finds it another user's and sends nothing.
    runtime = os.path.join(desktop.root, "root-run")
    os.makedirs(os.path.join(runtime, "klotterin"), mode=0o700)
    os.chmod(runtime, 0o700)
    theirs = os.path.join(desktop.root, "theirs")
    os.makedirs(theirs)
    os.chown(theirs, nobody.pw_uid, nobody.pw_gid)
    listener = subprocess.Popen(
        as_user("nobody") + ["/usr/bin/python3", "-c", OTHER_USERS_LISTENER,
                             os.path.join(theirs, "socket")],
        stdout=subprocess.PIPE, text=True)
    desktop.helpers.append(listener)
    check(listener.stdout.readline() == "listening\n", "the other user's socket did not listen")
    planted = os.path.join(runtime, "klotterin", "socket")
    os.rename(os.path.join(theirs, "socket"), planted)
    send_expecting(desktop, ["--gravity", "on"], 3, f"the socket {planted} is another user's",
                   env=dict(desktop.env, XDG_RUNTIME_DIR=runtime))
    heard = listener.stdout.read()
    check(listener.wait(30) == 0 and heard == "heard b''\n",
          f"the other user's socket {heard!r}")


# Listens at the path, says so, and tells what the one connection it takes sends before it
# closes.
OTHER_USERS_LISTENER = """
import socket, sys
server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
server.bind(sys.argv[1])
server.listen(1)
print("listening", flush=True)
connection, _ = server.accept()
received = b""
while True:
    chunk = connection.recv(100)
    if not chunk:
        break
    received += chunk
print("heard", received, flush=True)
"""


def commands_to_the_running_copy(desktop):
    """Commands from another process in another folder: without a copy running, or wrong, they
    say so; to the copy that runs, a file that will not load is told, Save and Load take their
    files from the sender's folder, gravity makes the klots fall, and --quit saves like Esc and
    returns once the copy has ended."""
    send_expecting(desktop, ["--quit"], 3, "klotterin: no copy of Klotterin runs\n")
    shown = [(1500, 200, 1, RED)]
    other = [(415, 300, 2, BLUE)]
    row_scene(*shown).write(desktop.path(SAVE_FILE))
    sender = os.path.join(desktop.root, "sender")
    os.makedirs(sender)
    row_scene(*other).write(os.path.join(sender, "other.klot"))
    with open(os.path.join(sender, "broken.klot"), "w") as broken:
        broken.write("no scene here\n")
    program = desktop.start_and_wait_for_window()
    wait_for_rows(desktop, shown)
    for args, status, text in (
            (["--gravity", "maybe"], 2, "klotterin: --gravity takes on or off, not 'maybe'\n"),
            (["--fly"], 2, "unknown option '--fly'"),
            (["--load", "broken.klot"], 4, f"The file {sender}/broken.klot holds no scene."),
            (["--load", "missing.klot"], 4, f"The file {sender}/missing.klot cannot be opened.")):
        send_expecting(desktop, args, status, text, cwd=sender)
    send_expecting(desktop, ["--save", "shown.klot"], 0, "", cwd=sender)
    check(read_scene(os.path.join(sender, "shown.klot")).klots == row_scene(*shown).klots,
          "--save did not write the scene shown into the sender's folder")
    send_expecting(desktop, ["--load", "other.klot"], 0, "", cwd=sender)
    wait_for_rows(desktop, other)
    send_expecting(desktop, ["--gravity", "on"], 0, "")
    wait_for(lambda: desktop.screenshot().pixel(420, 310) != rgb(BLUE), 30,
             "the row to fall with gravity on", interval=0.3)
    desktop.wait_for_rest()
    send_expecting(desktop, ["--quit"], 0, "")
    # The copy lets go of the connection only as its process ends, after the save.
    check(not program.running(), "--quit returned while the copy still ran")
    saved = read_scene(desktop.path(SAVE_FILE))
    check(saved.gravity and saved.klots[0][1] > 300,
          f"--quit returned before the fallen row was saved: {saved.gravity}, {saved.klots}")
    check(program.wait(30) == 0, "--quit did not end the program with exit code 0")


def the_end_of_the_display_saves_the_scene(desktop):
    program = desktop.start_and_wait_for_window()
    wait_for_rows(desktop, ISOLATED)
    desktop.xvfb.stop()
    check(program.wait(30) == 0, "the program did not end with 0 when its display went")
    check_spawned_scene(read_scene(desktop.path(SAVE_FILE)))


def dense_files_show_and_save(desktop):
    """Files of 3,000 klots, the reader's limit, piled on one spot or strewn at random: each
    shows its first frame, and Esc ends the program with exit 0 and saves every klot (a shape
    of that many rectangles once overflowed its request, and the X error ended the program
    without saving)."""
    for name, scene in dense_scenes().items():
        scene.write(desktop.path(SAVE_FILE))
        program = desktop.start_and_wait_for_window()
        desktop.wait_for_passes(3)
        check(program.running(), f"the program on the {name} klots ended")
        check(find_row(desktop.screenshot(), RED, (0, 0, SCREEN_WIDTH, SCREEN_HEIGHT)),
              f"the program on the {name} klots shows none")
        end_with_escape(desktop, program)
        saved = read_scene(desktop.path(SAVE_FILE))
        check(len(saved.klots) == 3000,
              f"the program on the {name} klots saved {len(saved.klots)}")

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


def relative_folders_and_a_path_the_desktop_cannot_start(desktop):
    """Relative XDG_DATA_HOME and XDG_CONFIG_HOME are ignored for their defaults below the
    home, never taken below the working directory; and a copy of the program under a path
    with a percent sign gets no autostart entry, but a box that says why."""
    tray = TrayMenu(desktop)
    tray.env.update(XDG_DATA_HOME="data", XDG_CONFIG_HOME="config")
    entry = autostart_entry(desktop)
    program = tray.start_program(desktop)
    tray.click("Start at login")
    wait_for(lambda: os.path.exists(entry), 30, "the autostart entry under the home")
    tray.click("Exit")
    check(program.wait(30) == 0, "Exit did not end the program with exit code 0")
    check_spawned_scene(read_scene(os.path.join(desktop.home, ".local", "share", "Klotterin",
                                                SAVE_FILE)))
    check(not os.path.exists(os.path.join(desktop.work, "data")) and
          not os.path.exists(os.path.join(desktop.work, "config")),
          "a relative folder was taken below the working directory")

    os.remove(entry)
    odd = os.path.join(desktop.root, "100%", "klotterin")
    os.makedirs(os.path.dirname(odd))
    shutil.copy2(desktop.exe, odd)
    desktop.exe = odd
    program = tray.start_program(desktop)
    tray.click("Start at login")
    desktop.wait_for_window("Start at login")
    check(not os.path.exists(entry), "an entry the desktop cannot start was written")
    end_with_escape(desktop, program)


CASES = {case.__name__: case for case in (
    esc_ends_while_another_window_has_the_keyboard,
    presses_pass_through_where_nothing_is_drawn,
    half_transparent_klots_blend_under_a_compositor,
    follows_the_compositor_going,
    drag_snaps_and_joins_with_a_click,
    a_diagonal_join_never_pushes_its_target,
    a_join_by_the_pull_rests_unlifted,
    no_sound_device_is_silence,
    right_press_splits_and_carries,
    stays_on_top_under_a_window_manager,
    tray_menu_over_a_session_bus,
    hello_notices_marks_and_start_at_login,
    esc_while_a_box_or_dialog_is_open,
    save_and_load_through_the_dialogs,
    tray_icon_in_an_xembed_tray,
    the_floor_follows_the_work_area,
    the_floor_stands_on_a_dock,
    plays_on_every_monitor,
    plays_left_of_the_primary,
    stands_aside_for_a_full_screen_window_on_one_monitor,
    second_instance_exits_at_once,
    commands_to_the_running_copy,
    the_lock_keeps_to_a_folder_of_the_users_own,
    a_lock_that_cannot_be_made_says_why,
    commands_only_from_the_same_user,
    signals_save_the_scene,
    the_end_of_the_display_saves_the_scene,
    stands_aside_for_a_full_screen_window,
    dense_files_show_and_save,
    relative_folders_and_a_path_the_desktop_cannot_start,
)}


# Cases whose X screen is not the harness's 1920 x 1080.
SCREEN_SIZES = {"plays_on_every_monitor": (3200, 1080),
                "plays_left_of_the_primary": (3200, 1080),
                "stands_aside_for_a_full_screen_window_on_one_monitor": (3200, 1080)}


def main(cases=CASES, screen_sizes=SCREEN_SIZES):
    """Runs one of the cases, each on an X screen of its size (else the harness's)."""
    if sys.argv[1:] == ["--list"]:
        print("\n".join(cases))
        return 0
    parser = argparse.ArgumentParser()
    parser.add_argument("--exe", required=True)
    parser.add_argument("--artifacts")
    parser.add_argument("case", choices=sorted(cases))
    args = parser.parse_args()
    if not os.path.isfile(args.exe):
        print(f"FAILED {args.case}: there is no {args.exe}")
        return 1
    started = time.monotonic()
    try:
        with X11Desktop(os.path.abspath(args.exe), args.artifacts, args.case,
                        screen_sizes.get(args.case)) as desktop:
            cases[args.case](desktop)
    except Failure as failure:
        print(f"FAILED {args.case}: {failure}")
        return 1
    print(f"passed {args.case} in {time.monotonic() - started:.1f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
