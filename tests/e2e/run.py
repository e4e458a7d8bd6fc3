#!/usr/bin/python3
"""Runs one end-to-end case of an area (the module AREA_cases.py) on a desktop of its own:
the Windows program under Wine, the native program on Xvfb or on a headless sway.

    run.py --list AREA              a line "PROGRAM CASE" for each case of the area
    run.py make-prefix DIR          the Wine prefix every Wine case copies
    run.py wine --exe EXE --version VERSION --probe PROBE --template DIR [--artifacts DIR]
           AREA CASE
    run.py x11 --exe KLOTTERIN [--artifacts DIR] AREA CASE
    run.py wayland --exe KLOTTERIN --pointer POINTER --window WINDOW [--artifacts DIR] AREA CASE
"""

import argparse
import importlib
import os
import sys
import time

# Keeps the source tree free of compiled copies.
sys.dont_write_bytecode = True

from checks import Failure  # noqa: E402
from registry import PROGRAMS, SKIPPED, WAYLAND, WINE, Skipped  # noqa: E402
from wayland_desktop import WaylandDesktop  # noqa: E402
from wine_desktop import WineDesktop, make_template_prefix  # noqa: E402
from x11_desktop import X11Desktop  # noqa: E402


def cases_of(area):
    return importlib.import_module(f"{area}_cases").CASES.by_program


def desktop_for(args, case):
    exe = os.path.abspath(args.exe)
    if args.program == WINE:
        return WineDesktop(exe, args.version, os.path.abspath(args.probe), args.template,
                           args.artifacts, args.case, **case.options)
    if args.program == WAYLAND:
        return WaylandDesktop(exe, os.path.abspath(args.pointer), os.path.abspath(args.window),
                              args.artifacts, args.case, **case.options)
    return X11Desktop(exe, args.artifacts, args.case, **case.options)


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--list":
        for program, cases in cases_of(sys.argv[2]).items():
            for name in cases:
                print(program, name)
        return 0
    if len(sys.argv) == 3 and sys.argv[1] == "make-prefix":
        make_template_prefix(sys.argv[2])
        return 0
    parser = argparse.ArgumentParser()
    parser.add_argument("program", choices=PROGRAMS)
    parser.add_argument("--exe", required=True)
    parser.add_argument("--version", help="the version the build gave the Windows program")
    parser.add_argument("--probe")
    parser.add_argument("--template")
    parser.add_argument("--pointer", help="the Wayland cases' virtual pointer")
    parser.add_argument("--window", help="the Wayland cases' window below the overlay")
    parser.add_argument("--artifacts")
    parser.add_argument("area")
    parser.add_argument("case")
    args = parser.parse_args()
    case = cases_of(args.area)[args.program].get(args.case)
    if case is None:
        parser.error(f"the area {args.area} has no {args.program} case {args.case}")
    if not os.path.isfile(args.exe):
        build = (" (cmake --preset windows && cmake --build --preset windows)"
                 if args.program == WINE else "")
        print(f"FAILED {args.case}: there is no {args.exe}; build the program first{build}")
        return 1
    started = time.monotonic()
    try:
        with desktop_for(args, case) as desktop:
            case.run(desktop)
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
