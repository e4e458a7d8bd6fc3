#!/usr/bin/python3
"""End-to-end cases for the native klotterin's own dialogs on a headless sway: they show above
the klots and take the presses on them, and the klots are back on top once they close; a
start without a session bus says nothing critical. Each case runs on a sway of its own.

    wayland_dialogs_cases.py --list
    wayland_dialogs_cases.py --exe KLOTTERIN --pointer POINTER --window WINDOW [--artifacts DIR] CASE
"""

import json
import os
import shutil
import sys

sys.dont_write_bytecode = True

from cases import SAVE_FILE, row_scene, wait_for_rows
from harness import RED, check, read_scene, rgb, wait_for
import wayland_cases

CLICKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "tray_menu_click.py")


def choose_in_tray(desktop, label):
    """The entry chosen as swaybar's menu would, once the icon has registered with it."""
    clicker = os.path.join(desktop.root, os.path.basename(CLICKER))
    shutil.copy(CLICKER, clicker)
    os.chmod(clicker, 0o644)

    def clicked():
        result = desktop.run("/usr/bin/python3", clicker, label)
        return result.returncode == 0 or None
    wait_for(clicked, 30, f"the tray's {label!r} to be chosen", interval=0.3)


def window_rectangle(desktop, title):
    """(left, top, right, bottom) of the window of that title in the layout, or None."""
    def find(node):
        if node.get("name") == title and node.get("type") in ("con", "floating_con"):
            r = node["rect"]
            return (r["x"], r["y"], r["x"] + r["width"], r["y"] + r["height"])
        for child in node.get("nodes", []) + node.get("floating_nodes", []):
            found = find(child)
            if found:
                return found
        return None
    return find(json.loads(desktop.swaymsg("-t", "get_tree")))


def check_nothing_critical(program):
    with open(program.log.name, errors="replace") as log:
        critical = [line for line in log if "CRITICAL" in line]
    check(not critical, f"the program said something critical: {critical[:3]}")


# ---- cases -----------------------------------------------------------------------------

def the_save_dialog_stands_above_the_klots(desktop):
    """A long row lies along the top of the screen, beside a window of the test's own and where
    the Save dialog's Cancel button comes: the dialog shows over the row, the press on Cancel
    is the dialog's (it closes, the row stays where it lay), and then the row shows whole above
    the window again."""
    row = (1500, 14, 60, RED)
    scene = row_scene(row)
    scene.write(desktop.path(SAVE_FILE))
    desktop.window("below")
    program = desktop.start_and_wait_for_window()
    wait_for_rows(desktop, [row])
    choose_in_tray(desktop, "Save")
    dialog = wait_for(lambda: window_rectangle(desktop, "Save As"), 30, "the Save dialog")
    left, top, right, _ = dialog
    # The header's Cancel button, at the dialog's top left.
    cancel = (left + 45, top + 22)
    check(row[0] - 15 * (row[2] - 1) < cancel[0] < row[0] + 15 and
          row[1] < cancel[1] < row[1] + 18,
          f"the dialog at {dialog} does not put Cancel at {cancel} on the row")

    def dialog_over_the_row():
        picture = desktop.screenshot()
        return picture.count(rgb(RED), left, row[1], min(right, row[0] + 15), row[1] + 18) == 0
    wait_for(dialog_over_the_row, 30, "the dialog to show over the row", interval=0.3)
    desktop.press(cancel)
    desktop.release()
    wait_for(lambda: window_rectangle(desktop, "Save As") is None, 30,
             "the press on Cancel to close the dialog")
    wait_for_rows(desktop, [row])
    check(program.running(), "the program ended")
    desktop.end_program(program)
    check(read_scene(desktop.path(SAVE_FILE)).klots == scene.klots,
          "the press on the dialog moved the row")
    check_nothing_critical(program)


def nothing_critical_without_a_session_bus(desktop):
    """Without a session bus there is no tray to show in: the program plays, and says nothing
    critical on the way."""
    row = (900, 300, 3, RED)
    row_scene(row).write(desktop.path(SAVE_FILE))
    program = desktop.start_and_wait_for_window()
    wait_for_rows(desktop, [row])
    desktop.end_program(program)
    check_nothing_critical(program)


CASES = {
    "save_dialog_above_klots": (the_save_dialog_stands_above_the_klots,
                                {"bar": "bottom", "tray": True}),
    "no_critical_without_bus": (nothing_critical_without_a_session_bus, {}),
}


if __name__ == "__main__":
    sys.exit(wayland_cases.main(CASES))
