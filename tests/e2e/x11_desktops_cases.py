#!/usr/bin/python3
"""End-to-end cases for the native klotterin on the desktops people run it on: i3 with i3bar,
openbox with tint2 and dunst, XFCE's window manager and panel. Each case starts the desktop's
own Debian programs on an Xvfb display of its own.

    x11_desktops_cases.py --list
    x11_desktops_cases.py --exe KLOTTERIN [--artifacts DIR] CASE
"""

import argparse
import os
import subprocess
import sys
import time

sys.dont_write_bytecode = True

from Xlib import X

from cases import SAVE_FILE, row_scene
from harness import RED, SCREEN_HEIGHT, Failure, check, read_scene, rgb, wait_for
from x11_cases import end_with_escape
from x11_harness import X11Desktop

I3_CONFIG = """# i3 config file (v4)
font pango:monospace 10
bar {
    position bottom
    tray_output none
}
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


# ---- cases -----------------------------------------------------------------------------

def klots_rest_on_i3bar(desktop):
    """i3 publishes no work area and lists none of its bars among its clients: the bar's strut
    is found on the window inside its frame, the klots rest on it, fall to the screen's bottom
    when the bar hides and are brought above it again when it is back."""
    bar = start_i3(desktop)
    floor = SCREEN_HEIGHT - bar
    row_scene((1500, 500, 1, RED), gravity=True).write(desktop.path(SAVE_FILE))
    program = desktop.start_and_wait_for_window()
    wait_for(lambda: resting_on(desktop, floor), 60, "the klot to rest on i3bar", interval=0.3)
    i3_message(desktop, "bar", "mode", "invisible")
    wait_for(lambda: strut_of(desktop, "i3bar") is None, 30, "the bar to hide")
    wait_for(lambda: resting_on(desktop, SCREEN_HEIGHT), 60,
             "the klot to fall to the screen's bottom", interval=0.3)
    i3_message(desktop, "bar", "mode", "dock")
    wait_for(lambda: resting_on(desktop, floor), 60, "the klot to rest on i3bar again",
             interval=0.3)
    end_with_escape(desktop, program)
    saved = read_scene(desktop.path(SAVE_FILE))
    check(floor - 20 <= saved.klots[0][1] <= floor - 19,
          f"the klot was not saved resting on i3bar: {saved.klots}")


CASES = {case.__name__: case for case in (
    klots_rest_on_i3bar,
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
