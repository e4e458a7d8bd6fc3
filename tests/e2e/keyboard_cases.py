"""Esc, which ends the program whatever is open or held and saves the scene shown, and the
keys with it that belong to other programs."""

import os

from checks import Failure, check, wait_for
from dragged_row import (BYSTANDER, MOVED_BOX, MOVED_TO, MOVER, check_saved_as_shown,
                         start_and_hold_the_moved_row)
from first_start import ISOLATED, check_spawned_scene
from pictures import wait_for_row_at, wait_for_rows
from registry import WINE, X11, Cases
from save_file import BLUE, RED, SAVE_FILE, SCENE_LOCK, YELLOW, read_save_file, save_file_of
from wine_tray import MENU_LOAD, MENU_RESET, MENU_SAVE
from x11_tray_host import TrayMenu

CASES = Cases()


@CASES.add(WINE, X11)
def esc_with_a_modifier_passes_by(desktop):
    """Ctrl+Esc and Shift+Esc belong to other programs (on Windows the Start menu;
    Ctrl+Shift+Esc is the Task Manager): they reach the window that has the keyboard and the
    program runs on. Esc alone ends it, saving the scene, and that window never sees it."""
    program = desktop.start_and_wait_for_window()
    wait_for_rows(desktop, ISOLATED)
    focused = desktop.open_keyboard_window(1300, 100, 400, 300)
    for keys in ("ctrl+Escape", "shift+Escape"):
        count = focused.escapes()
        desktop.key(keys)
        try:
            wait_for(lambda: focused.escapes() > count, 10, f"{keys} to reach the window")
        except Failure:
            raise Failure(f"{keys} did not reach the window with the keyboard")
        # Whatever the program makes of the key, it has made of it once it runs passes again.
        desktop.wait_for_passes(2)
        check(program.running(), f"{keys} ended the program")
    escapes = focused.escapes()
    desktop.end_program(program)
    check(focused.escapes() == escapes, "Esc alone reached the window with the keyboard as well")
    check_spawned_scene(read_save_file(desktop.path(SAVE_FILE)))


@CASES.add(WINE)
def esc_past_the_hook_ends_the_program(desktop):
    """An Esc the system gives the overlay window because the keyboard hook did not answer in
    time, as on a loaded machine, ends the program as the hook's would, saving the scene."""
    save_file_of(MOVER, BYSTANDER).write(desktop.path(SAVE_FILE))
    program = desktop.start_and_wait_for_window()
    wait_for_rows(desktop, [MOVER, BYSTANDER])
    check(desktop.probe_run("escape-past-hook").returncode == 0, "no Klotterin window")
    check_saved_as_shown(desktop, program, MOVER[:2])


@CASES.add(WINE)
def esc_during_a_drag(desktop):
    program, held = start_and_hold_the_moved_row(desktop)
    desktop.key("Escape")
    check_saved_as_shown(desktop, program, held)


def open_load_dialog(desktop):
    # A scene named in the dialog but not opened.
    save_file_of((1500, 500, 4, YELLOW)).write(desktop.path("other.klot"))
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


for opener in (open_load_dialog, open_save_dialog, open_overwrite_question, open_reset_question,
               open_tray_menu):
    CASES.add(WINE)(esc_while_open(opener))


@CASES.add(WINE)
def esc_at_the_start_up_box(desktop):
    """The box that names a damaged start file is open when Esc comes: one Esc ends the
    program, saving the scene that was read."""
    scene = save_file_of((400, 300, 2, RED), (800, 500, 1, BLUE))
    with open(desktop.path(SAVE_FILE), "wb") as out:
        out.write(scene.text().replace("2 -1 -1 -1 -1", "2 -1 -1 -1 x").encode())
    program = desktop.start_and_wait_for_window()
    desktop.wait_for_dialog("Klotterin Save File")
    desktop.key("Escape")
    check(program.wait(30) == 0, "one Esc at the start-up box did not end the program with 0")
    saved = read_save_file(desktop.path(SAVE_FILE))
    check(saved.klots == scene.klots and saved.links == scene.links,
          f"the exit saved {saved.klots}, not the scene read")


@CASES.add(X11)
def esc_while_a_box_or_dialog_is_open(desktop):
    """Esc ends the program from inside the Reset question and the file dialogs, and the
    scene shown is saved: the question was not answered Yes."""
    tray = TrayMenu(desktop)
    rows = [(415, 300, 2, RED), (815, 600, 4, BLUE)]
    for label, title in (("Reset", "Reset Your Klots?"), ("Save", "Save As"), ("Load", "Open")):
        save_file_of(*rows).write(desktop.path(SAVE_FILE))
        program = tray.start_program(desktop)
        wait_for_rows(desktop, rows)
        tray.click(label)
        desktop.wait_for_window(title)
        desktop.end_program(program)
        check(not desktop.windows(title), f"the {title!r} window stayed")
        saved = read_save_file(desktop.path(SAVE_FILE))
        check(saved.klots == save_file_of(*rows).klots, f"Esc in {title!r} did not save the scene")
