"""A full-screen program, a game or a video: the overlay stands aside while it plays, on the
whole screen or on its monitor, and comes back as it was."""

from checks import Failure, check, wait_for
from dragged_row import drag_row
from monitors_cases import TWO_MONITORS, TWO_WORK_AREAS
from pictures import PROBE_COLOUR, find_row, rgb, wait_for_rows
from registry import WAYLAND, WINE, X11, Cases
from save_file import BLUE, RED, SAVE_FILE, YELLOW, read_save_file, save_file_of
from wayland_desktop import wait_for_presses
from x11_desktop import start_over_monitors
from x_session import SCREEN_WIDTH

CASES = Cases()


@CASES.add(WINE, X11)
def stands_aside_for_a_full_screen_window(desktop):
    """A borderless window covering the screen takes the foreground, as a game or a video in
    full screen does: the klots vanish, a press where one was drawn and Esc reach the window,
    and once it closes the klots are back as they were and the hooks act again. Three times in
    one run: each time is the first for the window, never for the program."""
    rows = [(415, 300, 2, RED), (815, 600, 4, BLUE), (1500, 200, 1, YELLOW)]
    scene = save_file_of(*rows)
    scene.write(desktop.path(SAVE_FILE))
    program = desktop.start_and_wait_for_window()
    # The same pointer position for both pictures that are compared.
    rest = (1700, 900)
    desktop.xdotool("mousemove", *rest)
    shown = wait_for_rows(desktop, rows)
    # Where a taskbar shows the probe's button, the rows above it show only the overlay over
    # the desktop or the probe.
    steady = desktop.steady_rows
    size = SCREEN_WIDTH * steady * 3

    for episode in range(1, 4):
        desktop.open_full_screen()
        wait_for(lambda: desktop.screenshot().differing(PROBE_COLOUR, 0, 0, SCREEN_WIDTH,
                                                        steady) == 0,
                 15, f"the klots to vanish over full-screen window {episode}", interval=0.5)
        desktop.click(420, 310)
        try:
            desktop.wait_for_window("probe full-screen 1 0", timeout=10)
        except Failure:
            raise Failure(f"full-screen window {episode} did not receive the press")
        desktop.key("Escape")
        try:
            desktop.wait_for_window("probe full-screen 1 1", timeout=10)
        except Failure:
            raise Failure(f"full-screen window {episode} did not receive Esc")
        check(program.running(), f"Esc ended the program behind full-screen window {episode}")

        desktop.key("q")
        desktop.wait_until_gone("probe full-screen 1 1")
        desktop.xdotool("mousemove", *rest)
        wait_for(lambda: desktop.screenshot().rgb[:size] == shown.rgb[:size], 15,
                 f"the klots to come back as they were after window {episode}", interval=0.5)
    desktop.key("Escape")
    check(program.wait(30) == 0, "Esc did not end the program once the windows had closed")
    saved = read_save_file(desktop.path(SAVE_FILE))
    check(saved.klots == scene.klots and saved.links == scene.links,
          "the scene changed while the program stood aside")


@CASES.add(WINE, size=(3200, 1080))
def steps_aside_on_one_monitor_only(desktop):
    """Two monitors under Wine and a borderless window over the second one only, as a game in
    full screen there: the second monitor's klots vanish, a press where one was drawn and Esc
    reach the window, while the first monitor's row stays and is dragged as ever; once the
    window closes, the second monitor's row is back where it was."""
    desktop.use_monitors(TWO_MONITORS, TWO_WORK_AREAS)
    save_file_of((415, 300, 2, RED), (2500, 300, 2, BLUE)).write(desktop.path(SAVE_FILE))
    program = desktop.start_and_wait_for_window()
    shown = desktop.wait_for_rest()
    check(find_row(shown, BLUE, (2400, 250, 2600, 350)) == (2500, 300),
          "the second monitor's row is not shown")

    desktop.probe_start("full-screen", "1920", "0", "1280", "1024")
    desktop.wait_for_window("probe full-screen 0 0")
    # The Wine taskbar may lie along the bottom of either monitor.
    wait_for(lambda: desktop.screenshot().differing(PROBE_COLOUR, 1920, 0, 3200, 900) == 0, 15,
             "the second monitor's klots to vanish under the full-screen window", interval=0.5)
    check(find_row(desktop.screenshot(), RED, (300, 250, 500, 350)) == (415, 300),
          "the first monitor's row went with the second monitor's")
    desktop.click(2505, 308)
    try:
        desktop.wait_for_window("probe full-screen 1 0", timeout=10)
    except Failure:
        raise Failure("the full-screen window did not receive the press on its monitor")
    # Without a window manager the keyboard follows the pointer, which is over the window.
    desktop.key("Escape")
    try:
        desktop.wait_for_window("probe full-screen 1 1", timeout=10)
    except Failure:
        raise Failure("the full-screen window did not receive Esc")
    check(program.running(), "Esc ended the program behind the full-screen window")

    drag_row(desktop, RED, (420, 308), (620, 508), (500, 400, 800, 600), (615, 500),
             lifted="the lifted row following the pointer on the first monitor",
             resting="the row dragged on the first monitor resting where it was let go")

    desktop.xdotool("mousemove", 2700, 600)
    desktop.key("q")
    desktop.wait_until_gone("probe full-screen 1 1")
    wait_for(lambda: find_row(desktop.screenshot(), BLUE, (2400, 250, 2600, 350)) == (2500, 300),
             15, "the second monitor's row to come back", interval=0.5)
    desktop.xdotool("mousemove", 2505, 308)
    desktop.key("Escape")
    check(program.wait(30) == 0, "Esc did not end the program once the window had closed")


@CASES.add(X11, size=(3200, 1080))
def stands_aside_for_a_full_screen_window_on_one_monitor(desktop):
    """A full-screen window on the second of two monitors: the overlay over both stands aside
    whole, and comes back as it was once the window closes."""
    rows = [(415, 300, 2, RED), (2500, 300, 2, BLUE)]
    save_file_of(*rows).write(desktop.path(SAVE_FILE))
    program = start_over_monitors(desktop, (("L", "1920/508x1080/286+0+0", "screen"),
                                            ("R", "1280/339x1024/271+1920+0", "none")))
    rest = (1700, 900)
    desktop.xdotool("mousemove", *rest)
    shown = wait_for_rows(desktop, rows)
    desktop.probe("full-screen", 1920, 0, 1280, 1024)
    desktop.wait_for_window("probe full-screen 0 0")
    wait_for(lambda: desktop.screenshot().differing((0, 0, 0), 0, 0, 1920, 1080) == 0, 15,
             "the klots of the first monitor to vanish too", interval=0.5)
    desktop.xdotool("mousemove", 2500, 500)
    desktop.key("q")
    desktop.wait_until_gone("probe full-screen 0 0")
    desktop.xdotool("mousemove", *rest)
    wait_for(lambda: desktop.screenshot().rgb == shown.rgb, 15,
             "the klots to come back as they were", interval=0.5)
    desktop.end_program(program)


@CASES.add(WAYLAND, name="full_screen")
def a_full_screen_window_stands_its_output_aside(desktop):
    """While a full-screen window has the focus, its output's klots are hidden and presses
    there reach the window; when it goes, the klots come back where they were."""
    klot = (1500, 200, 2, RED)
    save_file_of(klot).write(desktop.path(SAVE_FILE))
    program = desktop.start_and_wait_for_window()
    wait_for_rows(desktop, [klot])
    window = desktop.window("full", "fullscreen")
    wait_for(lambda: desktop.screenshot().count(rgb(RED), 1470, 190, 1520, 230) == 0, 30,
             "the klots to stand aside", interval=0.3)
    desktop.click(1505, 210)
    wait_for_presses(window, 1, "the press where the klot was to reach the full-screen window")
    desktop.end(window.process)
    wait_for_rows(desktop, [klot], timeout=30)
    check(program.running(), "the program ended")
    desktop.end_program(program)
