"""The save file at the start and the exit: what is loaded, kept aside, saved, and said when
something else stands in its place or the disk is full."""

import contextlib
import os
import re
import stat
import subprocess

from checks import check, wait_for
from first_start import ISOLATED, SPAWNED, check_spawned_scene
from pictures import find_row, wait_for_rows
from registry import WINE, X11, Cases, Skipped
from save_file import (BLUE, RED, SAVE_FILE, SCENE_LOCK, folder_state, read_bytes, read_save_file,
                       rows_of, save_file_of)
from x_session import SCREEN_HEIGHT, SCREEN_WIDTH

CASES = Cases()


@contextlib.contextmanager
def small_file_system(folder, size):
    """A file system of its own of size bytes on folder while the block runs: a disk that
    really fills."""
    result = subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={size}", "tmpfs", folder],
                            capture_output=True, text=True)
    if result.returncode != 0:
        raise Skipped(f"cannot mount a small file system on {folder} "
                      f"({result.stderr.strip()}): a full disk needs root or CAP_SYS_ADMIN")
    try:
        check(os.path.ismount(folder), f"no file system was mounted on {folder}")
        yield
    finally:
        subprocess.run(["umount", "--lazy", folder], check=False)


def fill_leaving(folder, free):
    """Takes all room of the folder's small file system but free bytes with the file
    'filler'."""
    status = os.statvfs(folder)
    check(status.f_blocks * status.f_frsize <= 1 << 20,
          f"{folder} is not on a small file system: it would fill the machine's disk")
    with open(os.path.join(folder, "filler"), "wb") as out:
        out.write(b"x" * max(status.f_bavail * status.f_frsize - free, 0))


@CASES.add(WINE, X11)
def exit_saves_and_next_start_loads(desktop):
    program = desktop.start_and_wait_for_window()
    wait_for_rows(desktop, ISOLATED)
    desktop.end_program(program)
    saved = read_save_file(desktop.path(SAVE_FILE))
    check(not saved.gravity and not saved.debug, "a first start saved a switch on")
    check_spawned_scene(saved)

    # Move one undisturbed row to an empty place, so that a shown scene can only be the
    # loaded one (a fresh start would spawn the old one).
    x, y, count, colour = ISOLATED[0]
    first = sum(n for sx, sy, n, c in SPAWNED[:SPAWNED.index(ISOLATED[0])])
    moved = (1500, 400)
    for i in range(count):
        saved.klots[first + i] = (moved[0] - 15 * i, moved[1], colour)
    saved.write(desktop.path(SAVE_FILE))

    program = desktop.start_and_wait_for_window()
    picture = wait_for_rows(desktop, [(*moved, count, colour)] + ISOLATED[1:])
    check(picture.pixel(x + 5, y + 10) == desktop.background(picture),
          "the moved row still shows at its old place")
    desktop.key("Escape")
    check(program.wait(30) == 0, "Esc did not end the second run with exit code 0")
    again = read_save_file(desktop.path(SAVE_FILE))
    check(again.links == saved.links, "the links changed between load and save")
    check([k[2] for k in again.klots] == [k[2] for k in saved.klots],
          "the colours changed between load and save")
    check(again.klots[first][:2] == moved, "the moved row was not saved where it was loaded")


@CASES.add(WINE)
def klots_off_screen_load_on_screen(desktop):
    """A save file with a row far right of the screen and a klot far below the floor: both
    are brought onto the screen whole, the row against the right wall, the klot onto the
    floor, and are saved there."""
    right = (5000, 400, 2, RED)
    below = (600, 5000, 1, BLUE)
    save_file_of(right, below).write(desktop.path(SAVE_FILE))
    program = desktop.start_and_wait_for_window()
    # A face corner against the right wall stands 16 pixels left of the screen's edge, so the
    # klot's right outline shows on its last column; one on the floor 17 pixels above it.
    wait_for(lambda: find_row(desktop.screenshot(), RED, (1700, 300, SCREEN_WIDTH, 500)), 60,
             "the row from far right to show")
    picture = desktop.last_picture
    shown = find_row(picture, RED, (1700, 300, SCREEN_WIDTH, 500))
    check(shown == (SCREEN_WIDTH - 16, 400), f"the row from far right shows at {shown}")
    found = find_row(picture, BLUE, (500, 700, 700, SCREEN_HEIGHT))
    on_floor = found is not None and SCREEN_HEIGHT - 40 <= found[1] + 18 <= SCREEN_HEIGHT
    check(on_floor and found[0] == 600,
          f"the klot from below the floor shows at {found}, not on the floor")
    desktop.end_program(program)
    saved = read_save_file(desktop.path(SAVE_FILE))
    check(saved.links == save_file_of(right, below).links, f"the links changed: {saved.links}")
    check(saved.klots[0][:2] == (SCREEN_WIDTH - 16, 400) and
          saved.klots[1][:2] == (SCREEN_WIDTH - 31, 400),
          f"the row was not saved against the right wall: {saved.klots[:2]}")
    check(saved.klots[2][:2] == found,
          f"the klot was saved at {saved.klots[2][:2]}, shown at {found}")


@CASES.add(WINE)
def start_in_the_system_folder_saves_in_local_app_data(desktop):
    """Started from the Run value a program begins in the system folder: without the known
    folder (Wine 8 has none) the scene is neither looked for nor saved there, but in
    %LOCALAPPDATA%\\Klotterin, where the next start finds it."""
    windows = os.path.join(desktop.prefix, "drive_c", "windows")
    system_folders = [os.path.join(windows, name) for name in ("system32", "syswow64")]
    decoy = save_file_of((500, 300, 3, RED))
    for folder in system_folders:
        decoy.write(os.path.join(folder, SAVE_FILE))
    before = [folder_state(folder) for folder in system_folders]
    program = desktop.start_and_wait_for_window(cwd=system_folders[0])
    wait_for_rows(desktop, ISOLATED)
    desktop.end_program(program)
    check([folder_state(folder) for folder in system_folders] == before,
          "the start from the system folder changed it")
    users = os.path.join(desktop.prefix, "drive_c", "users")
    saved = [os.path.join(users, user, "AppData", "Local", "Klotterin", SAVE_FILE)
             for user in os.listdir(users)]
    saved = [path for path in saved if os.path.isfile(path)]
    check(len(saved) == 1, f"the scene was saved in {saved}, not in one local data folder")
    check_spawned_scene(read_save_file(saved[0]))
    check(not os.listdir(desktop.work), "the start from the system folder saved elsewhere")


@CASES.add(WINE)
def damaged_start_file_is_kept_aside_and_named(desktop):
    """A save file that reads only in part is kept as it was beside it and named in a box;
    the scene shows what was read, and the exit saves that."""
    scene = save_file_of((400, 300, 2, RED), (800, 500, 1, BLUE))
    # The last link line is cut short: every klot and link before it reads.
    damaged = scene.text().replace("2 -1 -1 -1 -1", "2 -1 -1 -1 x").encode()
    with open(desktop.path(SAVE_FILE), "wb") as out:
        out.write(damaged)
    program = desktop.start_and_wait_for_window()
    desktop.wait_for_dialog("Klotterin Save File")
    path = desktop.windows_path(desktop.path(SAVE_FILE))
    expected = (f"The save file\n{path}\ncould be read only in part; the scene shows what "
                f"was read.\nThe file as it was is kept as\n{path}.damaged")
    text = desktop.message_text("Klotterin Save File")
    check(text == expected, f"the box says {text!r}, not {expected!r}")
    with open(desktop.path(SAVE_FILE + ".damaged"), "rb") as kept:
        check(kept.read() == damaged, "the copy kept aside is not the file as it was")
    desktop.key("Return")
    desktop.wait_until_gone("Klotterin Save File")
    wait_for_rows(desktop, rows_of(scene))
    desktop.end_program(program)
    saved = read_save_file(desktop.path(SAVE_FILE))
    check(saved.klots == scene.klots and saved.links == scene.links,
          f"the exit saved {saved.klots}, not the scene read")
    with open(desktop.path(SAVE_FILE + ".damaged"), "rb") as kept:
        check(kept.read() == damaged, "the exit changed the copy kept aside")


def exit_says_what_stands_in_the_save_files_place(desktop, reason):
    """The start spawns, and the exit says why it saved nothing before the program ends."""
    program = desktop.start_and_wait_for_window()
    wait_for_rows(desktop, ISOLATED)
    desktop.key("Escape")
    desktop.wait_for_dialog("Save Failed")
    path = desktop.windows_path(desktop.path(SAVE_FILE))
    expected = f"The scene could not be saved to\n{path}\n{reason}"
    text = desktop.message_text("Save Failed")
    check(text == expected, f"the box says {text!r}, not {expected!r}")
    check(program.running(), "the program ended before the box was answered")
    desktop.key("Return")
    check(program.wait(30) == 0, "the program did not end with exit code 0 after the box")
    check(sorted(os.listdir(desktop.work)) == [SAVE_FILE, SCENE_LOCK],
          "the failed save left files behind")


@CASES.add(WINE)
def failed_exit_save_names_its_reason(desktop):
    """A folder where the save file belongs is left there, and the exit says so."""
    os.mkdir(desktop.path(SAVE_FILE))
    exit_says_what_stands_in_the_save_files_place(desktop, "Is a directory.")
    check(os.path.isdir(desktop.path(SAVE_FILE)), "the folder in the save file's place is gone")


@CASES.add(WINE)
def full_disk_never_costs_the_file(desktop):
    """A start file of too many klots on a disk with 32 KB free: the copy it needs does not
    fit, so the file is not saved over and the exit, once room is freed, saves beside it. The
    next start keeps it whole before its exit saves over it; a disk full again at the exit
    names the reason and leaves the file as it was."""
    huge = ("~g 0\r\n~d 0\r\n" + "".join(f"{i} 500 500 1779908 \r\n" for i in range(3001)) +
            "-1\r\n").encode()
    path = desktop.windows_path(desktop.path(SAVE_FILE))
    with small_file_system(desktop.work, 64 * 4096):
        with open(desktop.path(SAVE_FILE), "wb") as out:
            out.write(huge)
        fill_leaving(desktop.work, 32 * 1024)
        program = desktop.start_and_wait_for_window()
        desktop.wait_for_dialog("Klotterin Save File")
        expected = (f"The save file\n{path}\nholds more than 3000 klots, more than Klotterin can "
                    f"move.\nIt could not be kept aside. No space left on device.\nSo it is not "
                    f"saved over: the exit saves the scene to\n{path}.new")
        text = desktop.message_text("Klotterin Save File")
        check(text == expected, f"the box says {text!r}, not {expected!r}")
        check(not os.path.exists(desktop.path(SAVE_FILE + ".damaged")), "a short copy was left")
        os.remove(desktop.path("filler"))
        desktop.key("Return")
        desktop.wait_until_gone("Klotterin Save File")
        wait_for_rows(desktop, ISOLATED)
        desktop.end_program(program)
        check(read_bytes(desktop.path(SAVE_FILE)) == huge, "the file not kept was saved over")
        check_spawned_scene(read_save_file(desktop.path(SAVE_FILE + ".new")))

        program = desktop.start_and_wait_for_window()
        desktop.wait_for_dialog("Klotterin Save File")
        text = desktop.message_text("Klotterin Save File")
        check(text.endswith(f"The file as it was is kept as\n{path}.damaged"),
              f"the box of the second start says {text!r}")
        check(read_bytes(desktop.path(SAVE_FILE + ".damaged")) == huge,
              "the copy kept aside is not the file")
        desktop.key("Return")
        desktop.wait_until_gone("Klotterin Save File")
        wait_for_rows(desktop, ISOLATED)
        desktop.end_program(program)
        saved = read_bytes(desktop.path(SAVE_FILE))
        check_spawned_scene(read_save_file(desktop.path(SAVE_FILE)))

        # Room for less than the scene's file.
        fill_leaving(desktop.work, 4096)
        program = desktop.start_and_wait_for_window()
        wait_for_rows(desktop, ISOLATED)
        desktop.key("Escape")
        desktop.wait_for_dialog("Save Failed")
        expected = f"The scene could not be saved to\n{path}\nNo space left on device."
        text = desktop.message_text("Save Failed")
        check(text == expected, f"the box says {text!r}, not {expected!r}")
        desktop.key("Return")
        check(program.wait(30) == 0, "the program did not end with exit code 0 after the box")
        check(read_bytes(desktop.path(SAVE_FILE)) == saved, "a failed save changed the file")
        check(not os.path.exists(desktop.path(SAVE_FILE + ".tmp")),
              "the failed save left its temporary file")


@CASES.add(WINE)
def named_pipe_in_the_save_files_place(desktop):
    """A named pipe named as the save file: the start does not wait on it but spawns, and the
    exit says what is there instead of saving over it."""
    os.mkfifo(desktop.path(SAVE_FILE))
    exit_says_what_stands_in_the_save_files_place(desktop, "Is a named pipe, not a file.")
    check(stat.S_ISFIFO(os.stat(desktop.path(SAVE_FILE)).st_mode), "the named pipe is gone")


@CASES.add(WINE)
def exit_save_is_made_new_and_forced_to_disk(desktop):
    """The exit's temporary is created new (CREATE_NEW), never opened as a file that is there,
    and put in the save file's place written through (MOVEFILE_WRITE_THROUGH): as the trace of
    Wine's file calls shows."""
    desktop.env["WINEDEBUG"] = "-all,trace+file"
    program = desktop.start_and_wait_for_window()
    wait_for_rows(desktop, ISOLATED)
    desktop.end_program(program)
    check_spawned_scene(read_save_file(desktop.path(SAVE_FILE)))
    quoted = lambda path: desktop.windows_path(path).replace("\\", "\\\\")
    temporary = quoted(desktop.path(SAVE_FILE + ".tmp"))
    target = quoted(desktop.path(SAVE_FILE))
    with open(program.log.name, errors="replace") as log:
        trace = log.read()
    creations = re.findall(r'CreateFileW L"' + re.escape(temporary) + r'" (.*)', trace)
    check(creations and all("GENERIC_WRITE" in c and "creation 1 " in c for c in creations),
          f"the temporary was not created new: {creations}")
    moves = re.findall(r'MoveFileWithProgressW \(L"' + re.escape(temporary) + r'",L"' +
                       re.escape(target) + r'",[^,]*,[^,]*,([0-9a-f]+)\)', trace)
    check(len(moves) == 1 and int(moves[0], 16) == 0x9,
          f"the rename was not one replace written through: flags {moves}")


@CASES.add(WINE)
def read_only_save_file_is_not_replaced(desktop):
    """A save file made read-only loads; the exit saves beside it and says so."""
    scene = save_file_of((415, 300, 2, RED))
    scene.write(desktop.path(SAVE_FILE))
    os.chmod(desktop.path(SAVE_FILE), 0o444)
    before = read_bytes(desktop.path(SAVE_FILE))
    program = desktop.start_and_wait_for_window()
    wait_for_rows(desktop, [(415, 300, 2, RED)])
    desktop.key("Escape")
    desktop.wait_for_dialog("Klotterin Save File")
    path = desktop.windows_path(desktop.path(SAVE_FILE))
    expected = (f"The save file\n{path}\nis read-only, so it is not replaced: the scene is saved "
                f"beside it to\n{path}.new")
    text = desktop.message_text("Klotterin Save File")
    check(text == expected, f"the box says {text!r}, not {expected!r}")
    desktop.key("Return")
    check(program.wait(30) == 0, "the program did not end with exit code 0 after the box")
    check(read_bytes(desktop.path(SAVE_FILE)) == before, "the read-only file was replaced")
    check(read_save_file(desktop.path(SAVE_FILE + ".new")).klots == scene.klots,
          "the scene saved beside is not the scene shown")
