#!/usr/bin/python3
"""One scene file between the two programs: what the native klotterin saves, Klotterin.exe
under Wine loads, and the other way round; and one of them at a time on that file. Each
program on a display of its own, through the harness of its own suite.

    between_programs.py --native EXE --windows EXE --probe PROBE --template DIR [--artifacts DIR]
"""

import argparse
import os
import sys
import time

sys.dont_write_bytecode = True

from checks import Failure, check  # noqa: E402
from first_start import ALREADY_RUNNING  # noqa: E402
from pictures import wait_for_rows  # noqa: E402
from save_file import BLUE, RED, SAVE_FILE, read_save_file, save_file_of  # noqa: E402
from wine_desktop import WineDesktop  # noqa: E402
from x11_desktop import X11Desktop  # noqa: E402
from x11_tray_host import TrayMenu  # noqa: E402

# Rows away from the spawn's places and from every floor, so that the scene shown can only be
# the one loaded and nothing moves it.
ROWS = [(1500, 400, 3, RED), (700, 250, 2, BLUE)]


def shown_and_saved(desktop, scene_bytes):
    """Starts the desktop's program on the file, waits for its rows, ends it with Esc and
    returns the file it saved."""
    with open(desktop.path(SAVE_FILE), "wb") as out:
        out.write(scene_bytes)
    program = desktop.start_and_wait_for_window()
    wait_for_rows(desktop, ROWS)
    desktop.end_program(program)
    with open(desktop.path(SAVE_FILE), "rb") as saved:
        return saved.read()


def one_program_at_a_time(wine, native):
    """Klotterin.exe started in the native program's save folder, as scripts/run.sh starts
    it: whichever of the two starts second says Klotterin already runs and ends with 1, and
    the scene the first one saves is its own."""
    wine.work = native.scenes
    scene = save_file_of(*ROWS)
    scene.write(native.path(SAVE_FILE))
    tray = TrayMenu(native)
    tray.start_notifications()
    first = tray.start_program(native)
    second = wine.start()
    wine.wait_for_window("Klotterin")
    text = wine.message_text("Klotterin")
    check(text == ALREADY_RUNNING, f"Klotterin.exe beside the native program says {text!r}")
    wine.key("Return")
    check(second.wait(30) == 1, "Klotterin.exe beside the native program did not end with 1")
    native.key("Escape")
    check(first.wait(30) == 0, "Esc did not end the native program with exit code 0")

    first = wine.start_and_wait_for_window()
    wait_for_rows(wine, ROWS)
    second = native.start(env=tray.env)
    check(second.wait(30) == 1, "the native program beside Klotterin.exe did not end with 1")
    tray.wait_for_notice(ALREADY_RUNNING)
    wine.key("Escape")
    check(first.wait(30) == 0, "Esc did not end Klotterin.exe with exit code 0")
    saved = read_save_file(native.path(SAVE_FILE))
    check(saved.klots == scene.klots, f"the scene was not saved as shown: {saved.klots}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--native", required=True)
    parser.add_argument("--windows", required=True)
    parser.add_argument("--probe", required=True)
    parser.add_argument("--template", required=True)
    parser.add_argument("--artifacts")
    args = parser.parse_args()
    if not os.path.isfile(args.windows):
        print(f"FAILED the scene between the programs: there is no {args.windows}")
        return 1
    started = time.monotonic()
    try:
        with WineDesktop(os.path.abspath(args.windows), None, os.path.abspath(args.probe),
                         args.template, args.artifacts, "between-wine") as wine, \
                X11Desktop(os.path.abspath(args.native), args.artifacts,
                           "between-native") as native:
            scene = save_file_of(*ROWS)
            by_windows = shown_and_saved(wine, scene.text().encode("ascii"))
            saved = read_save_file(wine.path(SAVE_FILE))
            check(saved.klots == scene.klots and saved.links == scene.links,
                  f"Klotterin.exe saved {saved.klots} {saved.links} for {scene.klots}")
            by_native = shown_and_saved(native, by_windows)
            check(by_native == by_windows,
                  "the native program saved another file than the one Klotterin.exe saved")
            again = shown_and_saved(wine, by_native)
            check(again == by_native,
                  "Klotterin.exe saved another file than the one the native program saved")
            one_program_at_a_time(wine, native)
    except Failure as failure:
        print(f"FAILED the scene between the programs: {failure}")
        return 1
    print(f"passed the scene between the programs in {time.monotonic() - started:.1f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
