"""The menu's commands that ask or choose: Reset's question, the Save and Load dialogs, and
the boxes that say what a command could not do."""

import os
import subprocess

from checks import check, wait_for
from first_start import ISOLATED, SPAWNED, check_spawned_scene
from pictures import rgb, row_mismatches, wait_for_rows
from registry import WAYLAND, WINE, X11, Cases
from save_file import (BLUE, RED, SAVE_FILE, YELLOW, read_save_file, rows_of, save_file_of,
                       wait_for_file)
from wine_tray import MENU_LOAD, MENU_RESET, MENU_SAVE
from x11_desktop import choose
from x11_tray_host import TrayMenu
from x_session import SCREEN_HEIGHT, SCREEN_WIDTH

CASES = Cases()


@CASES.add(WINE)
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
    desktop.end_program(program)
    saved = read_save_file(desktop.path(SAVE_FILE))
    check(len(saved.assemblies()) == 100, "the new scene does not have 100 rows")
    check([c for x, y, c in saved.klots][:20] !=
          [c for x, y, n, c in SPAWNED for _ in range(n)][:20],
          "Reset spawned the first scene again")


@CASES.add(WINE)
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
    check_spawned_scene(read_save_file(desktop.path("mine.klot")))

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
    loaded = save_file_of((1500, 500, 4, YELLOW), (1300, 800, 1, BLUE))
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
    desktop.end_program(program)
    saved = read_save_file(desktop.path(SAVE_FILE))
    check(saved.klots == loaded.klots and saved.links == loaded.links,
          "the default save file does not hold the loaded scene")


@CASES.add(WINE)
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


def window_rectangle(desktop, window):
    """Where the X window shows on the screen: (left, top, right, bottom)."""
    info = subprocess.run(["xwininfo", "-id", window], env=desktop.env, capture_output=True,
                          text=True, check=True, timeout=30).stdout
    values = dict(line.strip().split(": ", 1) for line in info.splitlines() if ": " in line)
    left = int(values["Absolute upper-left X"])
    top = int(values["Absolute upper-left Y"])
    return (left, top, left + int(values["Width"]), top + int(values["Height"]))


@CASES.add(WINE)
def dialogs_take_presses_over_the_klots(desktop):
    """A long row lies across the middle of the screen where the Save dialog opens: the
    dialog shows over it, and a drag begun on the row's pixels inside the dialog is the
    dialog's, not the row's, which Esc then saves where it lay."""
    row = (SCREEN_WIDTH // 2 - 300, SCREEN_HEIGHT // 2, 40, RED)
    scene = save_file_of(row)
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
    desktop.end_program(program)
    check(read_save_file(desktop.path(SAVE_FILE)).klots == scene.klots,
          "the drag on the dialog moved the row")


@CASES.add(WINE)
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
    desktop.end_program(program)
    check_spawned_scene(read_save_file(desktop.path(SAVE_FILE)))


@CASES.add(WINE)
def load_of_garbage_keeps_the_scene(desktop):
    """Load of a file that is no scene leaves the scene and says so; the exit then saves the
    scene that was shown to the default save file."""
    scene = save_file_of((1500, 500, 4, YELLOW), (1300, 800, 1, BLUE))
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
    desktop.end_program(program)
    saved = read_save_file(desktop.path(SAVE_FILE))
    check(saved.klots == scene.klots and saved.links == scene.links,
          "the default save file does not hold the scene shown before the load")


@CASES.add(WINE)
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
    check_spawned_scene(read_save_file(os.path.join(elsewhere, "copy.klot")))
    check(not os.path.exists(desktop.path(SAVE_FILE)), "a save file exists before the exit")
    desktop.end_program(program)
    check(sorted(os.listdir(elsewhere)) == ["copy.klot"],
          f"the exit wrote into the folder of the Save: {sorted(os.listdir(elsewhere))}")
    check_spawned_scene(read_save_file(desktop.path(SAVE_FILE)))


@CASES.add(WINE)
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
    desktop.end_program(program)


@CASES.add(X11)
def save_and_load_through_the_dialogs(desktop):
    """Both choosers open in the scene file's folder with its name filled in: Save at once asks
    before it overwrites that file. Save writes the scene shown to the file named in the
    chooser, with the extension added; Load shows the chosen file's scene, which the exit then
    saves."""
    tray = TrayMenu(desktop)
    shown = [(415, 300, 2, RED)]
    other = [(815, 600, 4, BLUE)]
    save_file_of(*shown).write(desktop.path(SAVE_FILE))
    save_file_of(*other).write(desktop.path("other.klot"))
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
    check(read_save_file(mine + ".klot").klots == save_file_of(*shown).klots,
          "mine.klot does not hold the scene shown")
    tray.click("Load")
    desktop.wait_for_window("Open")
    desktop.xdotool("type", "--delay", 30, "other.klot")
    choose(desktop, "Open")
    wait_for_rows(desktop, other)
    desktop.end_program(program)
    check(read_save_file(desktop.path(SAVE_FILE)).klots == save_file_of(*other).klots,
          "the loaded scene was not saved at the exit")


def check_nothing_critical(program):
    with open(program.log.name, errors="replace") as log:
        critical = [line for line in log if "CRITICAL" in line]
    check(not critical, f"the program said something critical: {critical[:3]}")


@CASES.add(WAYLAND, name="dialogs_save_dialog_above_klots", bar="bottom", tray=True)
def the_save_dialog_stands_above_the_klots(desktop):
    """A long row lies along the top of the screen, beside a window of the test's own and where
    the Save dialog's Cancel button comes: the dialog shows over the row, the press on Cancel
    is the dialog's (it closes, the row stays where it lay), and then the row shows whole above
    the window again."""
    row = (1500, 14, 60, RED)
    scene = save_file_of(row)
    scene.write(desktop.path(SAVE_FILE))
    desktop.window("below")
    program = desktop.start_and_wait_for_window()
    wait_for_rows(desktop, [row])
    desktop.choose_in_tray("Save")
    dialog = wait_for(lambda: desktop.window_rectangle("Save As"), 30, "the Save dialog")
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
    wait_for(lambda: desktop.window_rectangle("Save As") is None, 30,
             "the press on Cancel to close the dialog")
    wait_for_rows(desktop, [row])
    check(program.running(), "the program ended")
    desktop.end_program(program)
    check(read_save_file(desktop.path(SAVE_FILE)).klots == scene.klots,
          "the press on the dialog moved the row")
    check_nothing_critical(program)


@CASES.add(WAYLAND, name="dialogs_no_critical_without_bus")
def nothing_critical_without_a_session_bus(desktop):
    """Without a session bus there is no tray to show in: the program plays, and says nothing
    critical on the way."""
    row = (900, 300, 3, RED)
    save_file_of(row).write(desktop.path(SAVE_FILE))
    program = desktop.start_and_wait_for_window()
    wait_for_rows(desktop, [row])
    desktop.end_program(program)
    check_nothing_critical(program)
