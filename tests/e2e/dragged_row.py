"""Rows dragged as a hand drags them; the red row of several cases dragged from its place and
held, or let go, beside a green one that nothing touches; and the save file checked against
the scene shown."""

from checks import check
from pictures import shade, wait_for_row_at, wait_for_rows
from save_file import GREEN, RED, SAVE_FILE, SaveFile, read_save_file, save_file_of



def drag_row(desktop, colour, grip, to, box, at, steps=20,
             lifted="the lifted row following the pointer",
             resting="the row resting where it was let go"):
    """Presses the row of this colour at grip and moves the pointer to `to` in steps: the row
    shows lifted with its rightmost klot at `at` (inside box), is let go and comes to rest
    there, give or take what speed it kept; returns where it rests."""
    desktop.press(grip)
    desktop.move(grip, to, steps=steps)
    wait_for_row_at(desktop, shade(colour, 1.5), box, at, 3, lifted)
    desktop.release()
    return wait_for_row_at(desktop, colour, box, at, 6, resting)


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
    """Drags the red row up and to the right and lets it go there; returns where it rests."""
    return drag_row(desktop, RED, MOVER_GRIP, (MOVED_TO[0] + 5, MOVED_TO[1] + 10), MOVED_BOX,
                    MOVED_TO, steps=25, lifted=what)


def start_and_hold_the_moved_row(desktop):
    """Starts on a scene of two rows and drags the red one up and to the right, holding it
    there at rest; returns the program and where the row shows."""
    save_file_of(MOVER, BYSTANDER).write(desktop.path(SAVE_FILE))
    program = desktop.start_and_wait_for_window()
    wait_for_rows(desktop, [MOVER, BYSTANDER])
    return program, hold_the_mover(desktop, "the lifted row following the pointer")


# A column of three green klots: 0 on top, 1 in the middle, 2 at the bottom.
COLUMN = SaveFile(klots=[(1000, 400, GREEN), (1000, 418, GREEN), (1000, 436, GREEN)],
                  links=[(-1, -1, -1, 1), (-1, 0, -1, 2), (-1, 1, -1, -1)])


def start_and_carry_the_column(desktop):
    """Starts on the column and presses its middle klot with the right button, which splits
    off the bottom klot and carries the upper two, half transparent, as the pointer moves up
    150 pixels; returns the program."""
    COLUMN.write(desktop.path(SAVE_FILE))
    program = desktop.start_and_wait_for_window()
    wait_for_rows(desktop, [(1000, 400, 1, GREEN)])
    desktop.press((1005, 428), button=3)
    desktop.move((1005, 428), (1005, 278), steps=25)
    return program


def check_saved_as_shown(desktop, program, red_row_at):
    check(program.wait(30) == 0, "Esc did not end the program with exit code 0")
    shown = save_file_of((*red_row_at, 2, RED), BYSTANDER)
    saved = read_save_file(desktop.path(SAVE_FILE))
    check((saved.klots, saved.links) == (shown.klots, shown.links),
          f"the default save file holds {saved.klots}, not the scene shown: {shown.klots}")
