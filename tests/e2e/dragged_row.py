"""A red row dragged from its place and held, or let go, beside a green one that nothing
touches; and the save file checked against the scene shown."""

from checks import check
from pictures import shade, wait_for_row_at, wait_for_rows
from save_file import GREEN, RED, SAVE_FILE, read_save_file, save_file_of

# A red row dragged from its place, and a green one that nothing touches.
MOVER = (415, 300, 2, RED)
BYSTANDER = (1215, 600, 3, GREEN)
MOVER_GRIP = (420, 310)
MOVED_TO = (615, 200)
MOVED_BOX = (500, 100, 800, 320)


def hold_the_mover(desktop, what):
    """Drags the red row up and to the right and holds it there; returns where it shows."""
    desktop.press(MOVER_GRIP)
    desktop.move(MOVER_GRIP, (MOVED_TO[0] + 5, MOVED_TO[1] + 10), steps=25)
    return wait_for_row_at(desktop, shade(RED, 1.5), MOVED_BOX, MOVED_TO, 3, what)


def drag_the_mover(desktop, what):
    """The same, then lets it go; returns where it rests."""
    hold_the_mover(desktop, what)
    desktop.release()
    return wait_for_row_at(desktop, RED, MOVED_BOX, MOVED_TO, 6,
                           "the row resting where it was let go")


def start_and_hold_the_moved_row(desktop):
    """Starts on a scene of two rows and drags the red one up and to the right, holding it
    there at rest; returns the program and where the row shows."""
    save_file_of(MOVER, BYSTANDER).write(desktop.path(SAVE_FILE))
    program = desktop.start_and_wait_for_window()
    wait_for_rows(desktop, [MOVER, BYSTANDER])
    return program, hold_the_mover(desktop, "the lifted row following the pointer")


def check_saved_as_shown(desktop, program, red_row_at):
    check(program.wait(30) == 0, "Esc did not end the program with exit code 0")
    shown = save_file_of((*red_row_at, 2, RED), BYSTANDER)
    saved = read_save_file(desktop.path(SAVE_FILE))
    check((saved.klots, saved.links) == (shown.klots, shown.links),
          f"the default save file holds {saved.klots}, not the scene shown: {shown.klots}")
