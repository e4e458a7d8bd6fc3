"""The tray icon and its menu: the greeting, the palette's mark, gravity, the start with the
desktop, and the icon kept through a restart of the shell or the panel."""

import os
import shutil

from checks import check, wait_for
from first_start import ALREADY_RUNNING, HELLO, ISOLATED, check_spawned_scene
from pictures import ICON_CORAL, rgb, wait_for_rows
from registry import WAYLAND, WINE, X11, Cases
from save_file import RED, SAVE_FILE, read_save_file, save_file_of
from wine_desktop import APPROVAL_KEY, RUN_KEY
from wine_tray import (MENU_AMETHYST, MENU_BASIC_COLORS, MENU_EXIT, MENU_GRAVITY,
                       MENU_START_WITH_WINDOWS)
from x11_desktop import selection_owned
from x11_tray_host import TrayMenu, open_xembed_menu
from x_session import BACKGROUND_PROBE, SCREEN_HEIGHT, SCREEN_WIDTH

CASES = Cases()


# The debugger line of a gravity button the taskbar took, as Wine's log escapes it.
THUMBNAIL_ADDED = "Thumbnail button added\\n"


@CASES.add(WINE)
def first_start_says_hello(desktop):
    """A first start greets from the tray, whose icon's tip names the program; the menu marks
    the palette of the klots, and a start from the saved file marks it again without a
    greeting."""
    program = desktop.start_and_wait_for_window()
    desktop.wait_for_balloon(HELLO)
    check(any(kind == "tip" and text == "Klotterin" for kind, _, text in desktop.tooltips()),
          "the tray icon has no tip 'Klotterin'")
    marks = desktop.tray_menu_marks()
    check(marks == [MENU_BASIC_COLORS], f"the first start's menu marks the items {marks}")
    desktop.choose_from_tray_menu(MENU_AMETHYST)
    marks = desktop.tray_menu_marks()
    check(marks == [MENU_AMETHYST], f"after Amethyst the menu marks the items {marks}")
    desktop.choose_from_tray_menu(MENU_EXIT)
    check(program.wait(30) == 0, "Exit did not end the program with exit code 0")

    program = desktop.start_and_wait_for_window()
    desktop.wait_for_passes(30)
    shown = [text for kind, on, text in desktop.tooltips() if kind == "balloon" and on]
    check(not shown, f"a start from the save file showed the balloons {shown}")
    marks = desktop.tray_menu_marks()
    check(marks == [MENU_AMETHYST], f"the saved Amethyst scene's menu marks the items {marks}")
    desktop.end_program(program)


@CASES.add(WINE)
def start_with_windows_writes_and_removes_the_run_value(desktop):
    """The item's check mark says whether the Run value starts this program; choosing it
    writes or removes the value, and a moved program's entry shows unchecked until chosen."""
    program = desktop.start_and_wait_for_window()
    desktop.wait_for_passes(10)
    check(desktop.reg_query_run_value() is None, "the start wrote a Run value")
    check(MENU_START_WITH_WINDOWS not in desktop.tray_menu_marks(),
          "Start with Windows is checked without a Run value")
    own = f'"{desktop.windows_path(desktop.exe)}"'

    desktop.choose_from_tray_menu(MENU_START_WITH_WINDOWS)
    value = desktop.reg_query_run_value()
    check(value is not None and value.lower() == own.lower(),
          f"the Run value is {value!r}, not {own!r}")
    check(MENU_START_WITH_WINDOWS in desktop.tray_menu_marks(),
          "Start with Windows is not checked with this program's Run value")
    desktop.choose_from_tray_menu(MENU_START_WITH_WINDOWS)
    check(desktop.reg_query_run_value() is None, "choosing the checked item kept the Run value")

    moved = '"C:\\Old place\\Klotterin.exe"'
    added = desktop.run_wine("reg", "add", RUN_KEY, "/v", "Klotterin", "/d", moved, "/f")
    check(added.returncode == 0, f"the stale Run value was not added: {added.stderr}")
    check(desktop.reg_query_run_value() == moved, "the stale Run value reads back otherwise")
    check(MENU_START_WITH_WINDOWS not in desktop.tray_menu_marks(),
          "Start with Windows is checked for another program's Run value")
    desktop.choose_from_tray_menu(MENU_START_WITH_WINDOWS)
    value = desktop.reg_query_run_value()
    check(value is not None and value.lower() == own.lower(),
          f"over the stale entry the Run value is {value!r}, not {own!r}")

    # Task Manager's Disable keeps the Run value and marks it off.
    for state, starts in (("02", True), ("03", False)):
        marked = desktop.run_wine("reg", "add", APPROVAL_KEY, "/v", "Klotterin", "/t",
                                  "REG_BINARY", "/d", state + "00" * 11, "/f")
        check(marked.returncode == 0, f"the StartupApproved mark was not added: {marked.stderr}")
        check((MENU_START_WITH_WINDOWS in desktop.tray_menu_marks()) == starts,
              f"with the StartupApproved state {state} the item shows {not starts}")
    desktop.choose_from_tray_menu(MENU_START_WITH_WINDOWS)
    check(MENU_START_WITH_WINDOWS in desktop.tray_menu_marks(),
          "choosing the item did not switch the disabled entry on again")
    value = desktop.reg_query_run_value()
    check(value is not None and value.lower() == own.lower(),
          f"switched on again, the Run value is {value!r}, not {own!r}")
    desktop.choose_from_tray_menu(MENU_EXIT)
    check(program.wait(30) == 0, "Exit did not end the program with exit code 0")


@CASES.add(WINE)
def gravity_from_tray_menu(desktop):
    program = desktop.start_and_wait_for_window()
    picture = wait_for_rows(desktop, ISOLATED)
    background = desktop.background(picture)
    desktop.choose_from_tray_menu(MENU_GRAVITY)
    wait_for(lambda: desktop.screenshot().differing(background, 0, 0, 1920, 700) == 0, 30,
             "every klot to fall below y = 700", interval=0.5)
    # The pile may still shift as it settles; what is saved is the scene at rest.
    settled = desktop.wait_for_rest()
    check(settled.differing(background, 0, 0, 1920, 700) == 0,
          "a klot shows above y = 700 once the pile is at rest")
    check(settled.differing(background, 0, 900, 1200, 1055) > 2000,
          "no klots lie at the bottom of the screen")
    desktop.choose_from_tray_menu(MENU_EXIT)
    check(program.wait(30) == 0, "Exit did not end the program with exit code 0")
    saved = read_save_file(desktop.path(SAVE_FILE))
    check(saved.gravity, "gravity was not saved as on")
    lowest = max(y for x, y, c in saved.klots)
    check(SCREEN_HEIGHT - 22 <= lowest + 18 <= SCREEN_HEIGHT,
          f"the lowest klot rests at y = {lowest}, not on the floor")
    check(min(y for x, y, c in saved.klots) > 700, "a klot was saved above y = 700")


@CASES.add(WINE)
def tray_icon_survives_a_shell_restart(desktop):
    program = desktop.start_and_wait_for_window()
    wait_for_rows(desktop, ISOLATED)
    desktop.tray_icon()
    # A shell that restarts has lost the icon, then announces itself.
    check(desktop.probe_run("forget-tray-icon").returncode == 0, "the tray icon was not removed")
    wait_for(lambda: not desktop.tray_icons(), 15, "the tray icon to go", interval=0.5)
    check(desktop.probe_run("taskbar-created").returncode == 0, "no new shell was announced")
    desktop.tray_icon()
    # Announced again while the icon is there, it stays one icon; the menu the click opens
    # comes after the announcement, so the count is final then.
    check(desktop.probe_run("taskbar-created").returncode == 0, "no new shell was announced")
    desktop.choose_from_tray_menu(MENU_GRAVITY)
    icons = desktop.tray_icons()
    check(len(icons) == 1, f"{len(icons)} tray icons after a second announcement")
    desktop.choose_from_tray_menu(MENU_EXIT)
    check(program.wait(30) == 0, "Exit did not end the program with exit code 0")
    check(read_save_file(desktop.path(SAVE_FILE)).gravity, "the menu's gravity item did not work")


@CASES.add(WINE)
def thumbnail_button_waits_for_its_taskbar_button(desktop):
    """The gravity button goes into the thumbnail once the shell says the taskbar button
    exists, and again into the new button of a restarted shell; no box says anything."""
    desktop.show_debug_output()
    program = desktop.start_and_wait_for_window()
    wait_for_rows(desktop, ISOLATED)
    check(THUMBNAIL_ADDED not in program.debug_lines(),
          "the gravity button was added before the taskbar button existed")
    for added in (1, 2):
        if added == 2:
            check(desktop.probe_run("taskbar-created").returncode == 0, "no new shell announced")
        check(desktop.probe_run("taskbar-button-created").returncode == 0,
              "the overlay window was not found")
        wait_for(lambda: program.debug_lines().count(THUMBNAIL_ADDED) == added, 30,
                 f"gravity button {added} to be added")
    desktop.wait_for_passes(5)
    check(not desktop.windows("Error"), "a box showed beside the thumbnail button")
    desktop.end_program(program)


# The tray menu's labels in their order; separators as "-".
@CASES.add(WINE)
def the_tray_icon_answers_while_the_hello_shows(desktop):
    """Wine draws the first start's hello over the tray for 10 s at least and takes no click on
    it: the pointer that comes onto it takes it away at once, and the icon then answers."""
    save_file_of((600, 400, 1, RED)).write(desktop.path(SAVE_FILE))
    program = desktop.start_and_wait_for_window()
    icon = desktop.tray_icon()
    desktop.end_program(program)
    desktop.wait_until_gone("Klotterin")
    os.remove(desktop.path(SAVE_FILE))
    program = desktop.start_and_wait_for_window()
    desktop.wait_for_balloon(HELLO)
    balloon = wait_for(desktop.shown_balloon, 10, "the hello's place")
    desktop.xdotool("mousemove", (balloon[0] + balloon[2]) // 2, (balloon[1] + balloon[3]) // 2)
    # Within Wine's shortest showing of a balloon, which would take it away by itself.
    wait_for(lambda: desktop.shown_balloon() is None, 8,
             "the hello to go as the pointer came onto it", interval=0.1)
    menu_id, _ = desktop.open_tray_menu()
    desktop.click(*BACKGROUND_PROBE)
    wait_for(lambda: menu_id not in desktop.program_windows(), 15, "the tray menu to close")
    desktop.end_program(program)


TRAY_MENU = ["Basic Colors", "Amethyst", "Topaz", "Peridot", "-", "Turn Gravity ON",
             "Turn Debug Draw ON", "-", "Reset", "Save", "Load", "-", "Start at login", "-",
             "Exit"]


@CASES.add(X11)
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
    check(read_save_file(desktop.path(SAVE_FILE)).gravity, "gravity was not saved on")


def autostart_entry(desktop):
    return os.path.join(desktop.home, ".config", "autostart", "klotterin.desktop")


@CASES.add(X11)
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


@CASES.add(X11)
def tray_icon_in_an_xembed_tray(desktop):
    """Without a StatusNotifierItem host the icon docks in trayer's XEmbed tray; its menu
    switches gravity, and Esc while it is open ends the program and saves."""
    desktop.helper("trayer", "--edge", "bottom", "--align", "right", "--widthtype", "pixel",
                   "--width", "100", "--height", "24", "--transparent", "false")
    wait_for(lambda: selection_owned(desktop, "_NET_SYSTEM_TRAY_S0"), 30, "trayer")
    scene = save_file_of((1500, 200, 1, RED))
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
    desktop.end_program(program)
    saved = read_save_file(desktop.path(SAVE_FILE))
    check(saved.gravity and saved.klots[0][1] > 200, f"gravity and the fall were not saved: "
          f"{saved.gravity}, {saved.klots}")


@CASES.add(X11)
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
    check_spawned_scene(read_save_file(os.path.join(desktop.home, ".local", "share", "Klotterin",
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
    desktop.end_program(program)


@CASES.add(WAYLAND, name="tray_icon", bar="bottom", tray=True)
def the_tray_icon_shows_in_swaybar(desktop):
    """On a session bus of its own, swaybar (the tray's watcher and host) shows the program's
    icon, which it looks up by its name in the hicolor theme."""
    program = desktop.start_and_wait_for_window()

    def coral_pixels():
        # The bar scales the icon down: its ring shows in shades near the coral.
        picture = desktop.screenshot()
        return sum(all(abs(a - b) <= 12 for a, b in zip(picture.pixel(x, y), ICON_CORAL))
                   for y in range(1050, 1080) for x in range(1700, 1920))
    wait_for(lambda: coral_pixels() >= 20, 30, "the icon in the bar's tray", interval=0.5)
    desktop.end_program(program)
