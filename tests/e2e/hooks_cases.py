"""Wine's low-level hooks, through which the overlay takes the presses on its klots: dropped
by the system and put back, releases told late or never, the session locked during a drag."""

from checks import Failure, check, wait_for
from dragged_row import (BYSTANDER, MOVED_BOX, MOVED_TO, MOVER, MOVER_GRIP, check_saved_as_shown,
                         drag_the_mover, start_and_hold_the_moved_row)
from pictures import REST_PASSES, find_row, near, shade, wait_for_row_at, wait_for_rows
from registry import WINE, Cases
from save_file import RED, SAVE_FILE, save_file_of

CASES = Cases()


@CASES.add(WINE)
def release_told_late_lets_nothing_go(desktop):
    """Under Wine the hook is told some events late, after newer ones: a release stamped before
    the press that holds the row leaves it held, and the row's own release lets it go."""
    program, held = start_and_hold_the_moved_row(desktop)
    check(desktop.probe_run("old-left-release").returncode == 0, "no release could be sent")
    desktop.wait_for_passes(REST_PASSES)
    check(near(find_row(desktop.screenshot(), shade(RED, 1.5), MOVED_BOX), held, 3),
          "a release older than the press let go of the row")
    desktop.release()
    at_rest = wait_for_row_at(desktop, RED, MOVED_BOX, MOVED_TO, 6,
                              "the row resting where it was let go")
    desktop.key("Escape")
    check_saved_as_shown(desktop, program, at_rest)


def wait_for_hooks(desktop, what):
    try:
        wait_for(lambda: desktop.probe_run("hooks").returncode == 0, 30, what)
    except Failure:
        raise Failure(f"the hooks were not installed again: {what}")


def drop_hooks(desktop):
    check(desktop.probe_run("hooks", "drop").returncode == 4, "the hooks could not be removed")


@CASES.add(WINE)
def removed_hooks_come_back_at_a_press_on_a_klot(desktop):
    """Windows removes a low-level hook that kept it waiting too long, and says nothing: a press
    on a klot then reaches the overlay's window. The program installs both hooks again, and the
    next drag and Esc act as before."""
    save_file_of(MOVER, BYSTANDER).write(desktop.path(SAVE_FILE))
    program = desktop.start_and_wait_for_window()
    wait_for_rows(desktop, [MOVER, BYSTANDER])
    drop_hooks(desktop)
    desktop.click(*MOVER_GRIP)
    wait_for_hooks(desktop, "after a press on a klot reached the overlay's window")
    at_rest = drag_the_mover(desktop, "the row dragged through the hooks installed again")
    desktop.key("Escape")
    check_saved_as_shown(desktop, program, at_rest)


@CASES.add(WINE)
def a_release_the_hook_never_sees_lets_go(desktop):
    """A drag whose release no hook is told of, as Windows tells a hook nothing of input to a
    window of higher integrity: the program finds the button up on the device and lets go of the
    row where the pointer was last seen. The release is sent past the X server, whose grab of
    the pressed button would give it to the overlay's window, onto a window above the overlay,
    as the elevated one would be."""
    program, held = start_and_hold_the_moved_row(desktop)
    desktop.probe_start("topmost", "1600", "800", "300", "200")
    desktop.wait_for_window("probe target 0")
    drop_hooks(desktop)
    desktop.xdotool("mousemove", 1700, 900)
    check(desktop.probe_run("left-release").returncode == 0, "no release could be sent")
    at_rest = wait_for_row_at(desktop, RED, MOVED_BOX, held, 6,
                              "the row let go where the pointer was last seen")
    desktop.release()
    desktop.click(at_rest[0] + 5, at_rest[1] + 10)
    wait_for_hooks(desktop, "for the Esc that ends the program")
    desktop.key("Escape")
    check_saved_as_shown(desktop, program, at_rest)


@CASES.add(WINE)
def a_session_lock_lets_go(desktop):
    """The session locks during a drag: the release comes on the lock screen, which no hook
    sees, so the row is let go at the lock, the button still down."""
    program, held = start_and_hold_the_moved_row(desktop)
    check(desktop.probe_run("session-lock").returncode == 0, "no overlay window to tell")
    at_rest = wait_for_row_at(desktop, RED, MOVED_BOX, held, 6, "the row let go at the lock")
    desktop.release()
    desktop.key("Escape")
    check_saved_as_shown(desktop, program, at_rest)
