"""What the overlay shows and where it stands among the other windows: the first start's
klots, a compositing manager's blending or the shape without one, above every window."""

from Xlib import X

from checks import Failure, check, wait_for
from dragged_row import (BYSTANDER, MOVER, check_saved_as_shown, drag_the_mover,
                         start_and_carry_the_column)
from first_start import ISOLATED
from pictures import PROBE_COLOUR, row_box, shade, wait_for_rows
from registry import WINE, X11, Cases
from save_file import GREEN, RED, SAVE_FILE, YELLOW, save_file_of
from x11_desktop import selection_owned
from x_session import BACKGROUND_PROBE

CASES = Cases()


@CASES.add(WINE, X11)
def first_start_shows_spawned_scene(desktop):
    check(len(ISOLATED) >= 5, "the spawned scene has too few undisturbed rows to look at")
    desktop.start_and_wait_for_window()
    picture = wait_for_rows(desktop, ISOLATED)
    background = desktop.background(picture)
    for x, y, count, colour in ISOLATED:
        box = row_box(x, y, count)
        for point in ((box[2] + 3, y + 5), (box[0] - 3, y + 5), (x, box[1] - 3)):
            check(picture.pixel(*point) == background,
                  f"{point} beside the row at {(x, y)} is not transparent")
    # Nothing is spawned right of x = 1000 or below y = 768.
    check(picture.differing(background, 1100, 0, 1900, 1000) == 0,
          "the overlay shows something outside the spawn area")


@CASES.add(WINE)
def the_overlay_never_takes_the_foreground(desktop):
    """Not at the start, nor through its tray menu or a box; the box comes above the topmost
    klots with the foreground."""
    def foreground_is_not_the_overlay(what):
        window_class, title, _ = desktop.foreground()
        check(window_class != "Klotterin", f"the overlay has the foreground {what}")
    program = desktop.start_and_wait_for_window()
    wait_for_rows(desktop, ISOLATED)
    foreground_is_not_the_overlay("after the start")
    menu_id, _ = desktop.open_tray_menu()
    check(desktop.foreground()[0] == "Klotterin owner",
          f"the open tray menu's foreground is {desktop.foreground()}")
    desktop.click(*BACKGROUND_PROBE)
    wait_for(lambda: menu_id not in desktop.program_windows(), 15, "the tray menu to close")
    foreground_is_not_the_overlay("after its tray menu")
    check(desktop.probe_run("command", "1013").returncode == 0, "the overlay window was not found")
    desktop.wait_for_dialog("Klotterin Alert")
    _, title, topmost = desktop.foreground()
    check(title == "Klotterin Alert" and topmost,
          f"the alert is not the topmost foreground window: {desktop.foreground()}")
    desktop.key("Return")
    desktop.wait_until_gone("Klotterin Alert")
    foreground_is_not_the_overlay("after a box")
    desktop.end_program(program)


@CASES.add(WINE)
def a_minimised_start_shows_and_plays(desktop):
    """A start "Run: Minimized", as a shortcut may say (start /min): the overlay shows all the
    same and its klots take presses."""
    save_file_of(MOVER, BYSTANDER).write(desktop.path(SAVE_FILE))
    program = desktop.start("/min")
    desktop.wait_for_window("Klotterin", 60)
    wait_for_rows(desktop, [MOVER, BYSTANDER])
    at_rest = drag_the_mover(desktop, "the lifted row following the pointer")
    desktop.key("Escape")
    check_saved_as_shown(desktop, program, at_rest)


def overlay_after(doing, name, shown):
    """Another program acts on the overlay's windows (probe `doing`): minimised, the overlay
    shows again at once and its klots take presses as before; hidden, nobody sees the klots, so
    a press where one was drawn is the window's below. Either way no unseen klot takes one."""
    def case(desktop):
        klot = (1500, 200, 1, RED)
        save_file_of(klot).write(desktop.path(SAVE_FILE))
        below = desktop.open_target(1300, 100, 400, 300)
        program = desktop.start_and_wait_for_window()
        wait_for_rows(desktop, [klot])
        check(desktop.probe_run(doing).returncode == 0, f"no overlay window for {doing}")
        # What the overlay's windows were told is handled before two more looks at its queue.
        desktop.wait_for_passes(2)
        if shown:
            wait_for_rows(desktop, [klot], timeout=15)
        else:
            wait_for(lambda: desktop.screenshot().pixel(1505, 210) == PROBE_COLOUR, 15,
                     "the klot to vanish with its window", interval=0.5)
        desktop.click(1505, 210)
        desktop.click(1650, 350)
        count = 1 if shown else 2
        try:
            below.wait_for_press(count, at=(350, 250))
        except Failure:
            raise Failure(f"after {doing} the window below did not count the press beside the "
                          f"klot as press {count}: " +
                          ("a press on the klot shown reached it" if shown else
                           "the press on the unseen klot did not reach it"))
        desktop.end_program(program)
    case.__name__ = name
    return case


CASES.add(WINE)(overlay_after("hide-overlay", "a_hidden_overlay_takes_no_press", shown=False))
CASES.add(WINE)(overlay_after("minimise-overlay", "a_minimised_overlay_comes_back", shown=True))


def close_to(colour, want, tolerance):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, want))


@CASES.add(X11)
def half_transparent_klots_blend_under_a_compositor(desktop):
    """With xcompmgr running, a carried (half-transparent) klot blends with the window below:
    its premultiplied colour plus half of what is below."""
    desktop.helper("xcompmgr")
    wait_for(lambda: selection_owned(desktop, "_NET_WM_CM_S0"), 30, "the compositing manager")
    desktop.probe("target", 900, 150, 250, 400)
    desktop.wait_for_window("probe target 0 0")
    program = start_and_carry_the_column(desktop)
    carried = shade(GREEN, 0.5)
    blended = tuple(c + p * 128 // 255 for c, p in zip(carried, PROBE_COLOUR))
    box = (950, 200, 1060, 320)

    def blended_pixels():
        picture = desktop.screenshot()
        pixels = [picture.pixel(x, y) for y in range(box[1], box[3]) for x in range(box[0], box[2])]
        return (sum(close_to(p, blended, 3) for p in pixels) > 100 and
                not any(p == carried for p in pixels))
    wait_for(blended_pixels, 30, f"the carried klots blended to {blended}", interval=0.5)
    desktop.release(button=3)
    desktop.end_program(program)


@CASES.add(X11)
def follows_the_compositor_going(desktop):
    """Started under xcompmgr, whose blending shows the window below; when it ends, the shape
    takes over: the window below still shows and takes presses beside the klot."""
    klot = (1500, 200, 1, RED)
    save_file_of(klot).write(desktop.path(SAVE_FILE))
    desktop.probe("target", 1300, 100, 400, 300)
    desktop.wait_for_window("probe target 0 0")
    manager = desktop.helper("xcompmgr")
    wait_for(lambda: selection_owned(desktop, "_NET_WM_CM_S0"), 30, "the compositing manager")
    program = desktop.start_and_wait_for_window()
    wait_for_rows(desktop, [klot])
    manager.terminate()
    manager.wait(30)
    wait_for(lambda: not selection_owned(desktop, "_NET_WM_CM_S0"), 30, "xcompmgr to end")
    wait_for(lambda: desktop.screenshot().pixel(1350, 150) == PROBE_COLOUR, 15,
             "the window below to show without the compositor", interval=0.3)
    wait_for_rows(desktop, [klot], timeout=10)
    desktop.click(1350, 150)
    desktop.wait_for_window("probe target 1 0", timeout=10)
    desktop.end_program(program)


@CASES.add(X11)
def stays_on_top_under_a_window_manager(desktop):
    """Under openbox, over a managed window that has the focus and over a popup mapped above
    everything: the klot shows on top, and presses beside it reach the window."""
    klot = (1500, 200, 1, YELLOW)
    save_file_of(klot).write(desktop.path(SAVE_FILE))
    desktop.helper("openbox")
    wait_for(lambda: desktop.x.screen().root.get_full_property(
        desktop.x.intern_atom("_NET_SUPPORTING_WM_CHECK"), X.AnyPropertyType), 30, "openbox")
    program = desktop.start_and_wait_for_window()
    wait_for_rows(desktop, [klot])
    for kind in ("target", "popup"):
        desktop.probe(kind, 1300, 100, 400, 300)
        desktop.wait_for_window(f"probe {kind} 0 0")
        wait_for(lambda: desktop.screenshot().pixel(1350, 150) == PROBE_COLOUR, 15,
                 f"the {kind} window to show")
        wait_for_rows(desktop, [klot], timeout=15)
        desktop.click(1350, 150)
        desktop.wait_for_window(f"probe {kind} 1 0", timeout=10)
    desktop.end_program(program)
