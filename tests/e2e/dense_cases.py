"""Scenes of up to 3,000 klots, the reader's limit: they show, run and end at once on Esc,
whatever the world is busy with."""

import time

from checks import check, wait_for
from first_start import SPAWNED
from pictures import find_row
from registry import WINE, X11, Cases
from save_file import RED, SAVE_FILE, SaveFile, dense_save_files, read_save_file
from wine_tray import MENU_LOAD, MENU_RESET
from x_session import SCREEN_HEIGHT, SCREEN_WIDTH

CASES = Cases()


@CASES.add(WINE, X11)
def esc_ends_a_long_pass_at_once(desktop):
    """A thousand klots on one spot, gravity on: the world's first steps take many seconds.
    Esc ends the program within two seconds all the same, exit 0, with the scene saved."""
    pile = SaveFile(gravity=True, klots=[(900, 500, RED)] * 1000)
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
    saved = read_save_file(desktop.path(SAVE_FILE))
    check(len(saved.klots) == 1000 and saved.gravity,
          f"the exit saved {len(saved.klots)} klots, gravity {saved.gravity}")


@CASES.add(WINE, X11)
def dense_files_show_and_start_again(desktop):
    """Files of 3,000 klots, the reader's limit, piled on one spot or strewn at random: each
    shows and runs (a shape that fine for the overlay once ended the program with an X error
    at its first frame, under Wine and on X11, where nothing was saved then), Esc ends it
    with exit 0 saving every klot, and a start at once after that exit runs on the scene it
    saved."""
    for name, scene in dense_save_files().items():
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
            saved = read_save_file(desktop.path(SAVE_FILE))
            check(len(saved.klots) == 3000, f"the {run} start on the {name} klots saved "
                  f"{len(saved.klots)}")


@CASES.add(WINE)
def esc_as_a_dense_scene_is_applied(desktop):
    """Esc sent right after the key that applies a Load of 3,000 klots piled on one spot, or a
    Reset of such a scene, so that it comes while the command does its work: the program ends
    at once with exit 0, and the file holds one of the two scenes whole."""
    dense = SaveFile(gravity=True, klots=[(900, 500, RED)] * 3000)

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
        saved = read_save_file(desktop.path(SAVE_FILE))
        # A spawn, the first start's or the Reset's, lays out 100 rows.
        check(len(saved.klots) == 3000 or len(saved.assemblies()) == len(SPAWNED),
              f"Esc during the {command.__name__} saved {len(saved.klots)} klots in "
              f"{len(saved.assemblies())} assemblies")
