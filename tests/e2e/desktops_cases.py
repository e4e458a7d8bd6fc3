"""The native program on the X desktops people run it on: i3 with i3bar, openbox with tint2
and dunst, XFCE's window manager and panel. Each case starts the desktop's own Debian
programs on its display."""

import os
import subprocess

from Xlib import X

from checks import check, wait_for
from pictures import ICON_CORAL, rgb
from registry import X11, Cases
from save_file import RED, SAVE_FILE, read_save_file, save_file_of
from x11_tray_host import TrayMenu, open_xembed_menu
from x_session import SCREEN_HEIGHT, SCREEN_WIDTH

CASES = Cases()

I3_CONFIG = """# i3 config file (v4)
font pango:monospace 10
bar {
    position bottom
    tray_output none
}
"""


# One panel along the bottom edge with the status tray, which hosts StatusNotifierItems and
# draws their menus itself; without a configuration the panel asks how to begin.
XFCE_PANEL = """<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=8;x=960;y=1065"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="30"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray"/>
  </property>
</channel>
"""


def viewable_windows(desktop, parent=None):
    """Every viewable window on the root and inside the windows there, as (window, class)."""
    found = []
    parent = parent or desktop.x.screen().root
    try:
        children = parent.query_tree().children
    except Exception:
        return found  # Gone since it was listed.
    for child in children:
        try:
            if child.get_attributes().map_state != X.IsViewable:
                continue
            found.append((child, (child.get_wm_class() or ("", ""))[1]))
        except Exception:
            continue
        if parent == desktop.x.screen().root:
            found.extend(viewable_windows(desktop, child))
    return found


def strut_of(desktop, window_class):
    """The bottom rows the viewable window of that class keeps, or None."""
    atom = desktop.x.intern_atom("_NET_WM_STRUT_PARTIAL")
    for window, name in viewable_windows(desktop):
        if name != window_class:
            continue
        try:
            strut = window.get_full_property(atom, X.AnyPropertyType)
        except Exception:
            continue
        if strut and len(strut.value) == 12 and strut.value[3] > 0:
            return strut.value[3]
    return None


def start_i3(desktop):
    """i3 with its bar along the bottom edge; the bar's height once it keeps its rows."""
    config = os.path.join(desktop.root, "i3.config")
    with open(config, "w") as out:
        out.write(I3_CONFIG)
    desktop.helper("i3", "-c", config)
    return wait_for(lambda: strut_of(desktop, "i3bar"), 60, "i3bar's strut")


def i3_message(desktop, *command):
    subprocess.run(["i3-msg", *command], env=desktop.env, check=True, capture_output=True,
                   timeout=30)


def resting_on(desktop, floor, x=1505):
    """The red klot's face shows just above the floor and nothing of it below."""
    picture = desktop.screenshot()
    return picture.pixel(x, floor - 8) == rgb(RED) and all(
        picture.pixel(x, y) != rgb(RED) for y in range(floor, SCREEN_HEIGHT))


def session_bus(desktop):
    """A private session bus of the desktop's own: the environment that uses it."""
    bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                           env=desktop.env, stdout=subprocess.PIPE, text=True)
    desktop.helpers.append(bus)
    address = bus.stdout.readline().strip()
    check(address, "the session bus did not start")
    return dict(desktop.env, DBUS_SESSION_BUS_ADDRESS=address)


def start_openbox_with_tint2_and_dunst(desktop):
    """Openbox, tint2 (its panel along the bottom, its tray the XEmbed one) and dunst for the
    notifications, on a session bus: the environment the program is to be started in."""
    env = session_bus(desktop)
    start_openbox(desktop, env)
    desktop.helper("tint2", env=env)
    wait_for(lambda: desktop.x.get_selection_owner(
        desktop.x.intern_atom("_NET_SYSTEM_TRAY_S0")) != X.NONE, 30, "tint2's tray")
    desktop.helper("dunst", env=env)
    return env


def start_openbox(desktop, env=None):
    desktop.helper("openbox", env=env)
    wait_for(lambda: desktop.x.screen().root.get_full_property(
        desktop.x.intern_atom("_NET_SUPPORTING_WM_CHECK"), X.AnyPropertyType), 30, "openbox")


def rectangle_of(desktop, title):
    """Where the window of that title shows, in root pixels: (left, top, right, bottom)."""
    window = desktop.x.create_resource_object("window", int(desktop.wait_for_window(title), 0))
    geometry = window.get_geometry()
    origin = window.translate_coords(desktop.x.screen().root, 0, 0)
    return (-origin.x, -origin.y, -origin.x + geometry.width, -origin.y + geometry.height)


def window_of_class(desktop, window_class):
    for window, name in viewable_windows(desktop):
        if name == window_class:
            return window
    return None


def near(colour, want, tolerance):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, want))


# ---- cases -----------------------------------------------------------------------------

@CASES.add(X11)
def klots_rest_on_i3bar(desktop):
    """i3 publishes no work area and lists none of its bars among its clients: the bar's strut
    is found on the window inside its frame, the klots rest on it, fall to the screen's bottom
    when the bar hides and are brought above it again when it is back."""
    bar = start_i3(desktop)
    floor = SCREEN_HEIGHT - bar
    save_file_of((1500, 500, 1, RED), gravity=True).write(desktop.path(SAVE_FILE))
    program = desktop.start_and_wait_for_window()
    wait_for(lambda: resting_on(desktop, floor), 60, "the klot to rest on i3bar", interval=0.3)
    i3_message(desktop, "bar", "mode", "invisible")
    wait_for(lambda: strut_of(desktop, "i3bar") is None, 30, "the bar to hide")
    wait_for(lambda: resting_on(desktop, SCREEN_HEIGHT), 60,
             "the klot to fall to the screen's bottom", interval=0.3)
    i3_message(desktop, "bar", "mode", "dock")
    wait_for(lambda: resting_on(desktop, floor), 60, "the klot to rest on i3bar again",
             interval=0.3)
    desktop.end_program(program)
    saved = read_save_file(desktop.path(SAVE_FILE))
    check(floor - 20 <= saved.klots[0][1] <= floor - 19,
          f"the klot was not saved resting on i3bar: {saved.klots}")


@CASES.add(X11)
def notices_show_the_program_icon_under_dunst(desktop):
    """Under openbox with tint2 and dunst, the icon not installed in any theme: the first
    start's hello shows the program's coral icon, sent in the notification's own pixels."""
    env = start_openbox_with_tint2_and_dunst(desktop)
    program = desktop.start_and_wait_for_window(env=env)

    def icon_shown():
        note = window_of_class(desktop, "Dunst")
        if note is None:
            return False
        geometry = note.get_geometry()
        origin = note.translate_coords(desktop.x.screen().root, 0, 0)
        left, top = -origin.x, -origin.y
        picture = desktop.screenshot()
        return sum(near(picture.pixel(x, y), ICON_CORAL, 24)
                   for y in range(top, top + geometry.height)
                   for x in range(left, left + geometry.width)) > 20
    wait_for(icon_shown, 60, "the hello with the coral icon", interval=0.5)
    desktop.end_program(program)


@CASES.add(X11)
def dialogs_stand_above_the_klots_under_openbox(desktop):
    """Under openbox, a long row lies across the middle of the screen where the Save dialog
    opens: the dialog shows over it, and a drag begun on the row's pixels inside the dialog is
    the dialog's, not the row's, which Esc then saves where it lay."""
    start_openbox(desktop)
    tray = TrayMenu(desktop)
    row = (SCREEN_WIDTH // 2 - 300, SCREEN_HEIGHT // 2, 40, RED)
    scene = save_file_of(row)
    scene.write(desktop.path(SAVE_FILE))
    program = tray.start_program(desktop)
    tray.click("Save")
    left, top, right, bottom = rectangle_of(desktop, "Save As")
    x, y = row[0] + 20 * 15 + 5, row[1] + 8
    check(left < x < right and top < y < bottom,
          f"the dialog at {(left, top, right, bottom)} does not cover the row at {(x, y)}")

    def dialog_on_top():
        picture = desktop.screenshot()
        return all(picture.pixel(px, y) != rgb(RED) for px in range(max(left, row[0]),
                                                                    min(right, x + 200)))
    wait_for(dialog_on_top, 30, "the dialog to show over the row", interval=0.3)
    desktop.press((x, y))
    desktop.move((x, y), (x, y - 200), steps=10)
    desktop.release()
    desktop.end_program(program)
    saved = read_save_file(desktop.path(SAVE_FILE))
    check(saved.klots == scene.klots, "the drag on the dialog moved the row")


@CASES.add(X11)
def tray_icon_in_tint2_without_a_critical(desktop):
    """Under openbox with tint2, whose tray resizes the XEmbed icon as it docks: the icon shows
    in the panel, nothing critical is said on the way, and its menu ends the program at Esc."""
    env = start_openbox_with_tint2_and_dunst(desktop)
    program = desktop.start_and_wait_for_window(env=env)
    panel = (0, SCREEN_HEIGHT - 40, SCREEN_WIDTH, SCREEN_HEIGHT)
    centre = wait_for(lambda: icon_in(desktop, panel), 60, "the icon in tint2's tray",
                      interval=0.5)
    desktop.wait_for_rest()
    with open(program.log.name, errors="replace") as log:
        said = [line for line in log.read().splitlines() if "CRITICAL" in line]
    check(not said, f"the program said {said}")
    open_xembed_menu(desktop, centre)
    desktop.end_program(program)


def start_xfce(desktop):
    """xfwm4 and XFCE's panel with its status tray on a session bus: the environment the
    program is to be started in."""
    channels = os.path.join(desktop.env["XDG_CONFIG_HOME"], "xfce4", "xfconf",
                            "xfce-perchannel-xml")
    os.makedirs(channels)
    with open(os.path.join(channels, "xfce4-panel.xml"), "w") as out:
        out.write(XFCE_PANEL)
    env = session_bus(desktop)
    desktop.helper("xfwm4", env=env)
    wait_for(lambda: desktop.x.screen().root.get_full_property(
        desktop.x.intern_atom("_NET_SUPPORTING_WM_CHECK"), X.AnyPropertyType), 30, "xfwm4")
    desktop.helper("xfce4-panel", env=env)
    wait_for(lambda: window_of_class(desktop, "Xfce4-panel"), 30, "XFCE's panel")
    return env


def icon_in(desktop, area):
    """The middle of the coral icon's pixels in the area, or None."""
    picture = desktop.screenshot()
    points = [(x, y) for y in range(area[1], area[3]) for x in range(area[0], area[2])
              if near(picture.pixel(x, y), ICON_CORAL, 24)]
    return (sum(x for x, _ in points) // len(points),
            sum(y for _, y in points) // len(points)) if len(points) > 10 else None


@CASES.add(X11)
def escape_ends_with_xfces_tray_menu_open(desktop):
    """XFCE's panel draws the tray menu itself and holds the keyboard while it shows: the
    first Esc there ends the program and saves the scene."""
    env = start_xfce(desktop)
    scene = save_file_of((1500, 400, 2, RED))
    scene.write(desktop.path(SAVE_FILE))
    program = desktop.start_and_wait_for_window(env=env)
    panel = (0, SCREEN_HEIGHT - 40, SCREEN_WIDTH, SCREEN_HEIGHT)
    centre = wait_for(lambda: icon_in(desktop, panel), 60, "the icon in XFCE's panel",
                      interval=0.5)
    open_xembed_menu(desktop, centre)
    desktop.key("Escape")
    check(program.wait(30) == 0, "the first Esc did not end the program with exit code 0")
    check(read_save_file(desktop.path(SAVE_FILE)).klots == scene.klots, "the scene was not saved")
