"""What a first start does: the rows of klots it spawns, predicted from the runtime's rand(),
the rows among them that nothing disturbs, and what the tray says."""

from checks import check
from pictures import row_box
from save_file import SPAWN_COLOURS

def spawned_rows():
    """The rows a first start spawns, as (x, y, klot count, colour) of each row's first
    (rightmost) klot: the runtime's classic rand() recurrence, never seeded, drawn in the
    spawn's order."""
    state = 1

    def draw():
        nonlocal state
        state = (state * 214013 + 2531011) & 0xFFFFFFFF
        return (state >> 16) & 0x7FFF

    rows = []
    for _ in range(100):
        colour = SPAWN_COLOURS[draw() % 5]
        count = 2 ** (draw() % 3)
        y = draw() % 768
        x = draw() % 1000
        for _ in range(count - 1):
            draw()
            draw()
        rows.append((x, y, count, colour))
    return rows


def isolated_rows(rows, margin=20):
    """Rows that no other row comes near, so nothing pushes them and their pixels are theirs
    alone; also clear of the screen's edges, where the walls stand."""
    boxes = [row_box(x, y, n) for x, y, n, _ in rows]
    chosen = []
    for i, (x0, y0, x1, y1) in enumerate(boxes):
        if x0 < margin or y0 < margin:
            continue
        if all(j == i or bx1 + margin <= x0 or x1 + margin <= bx0 or by1 + margin <= y0 or
               y1 + margin <= by0 for j, (bx0, by0, bx1, by1) in enumerate(boxes)):
            chosen.append(rows[i])
    return chosen


SPAWNED = spawned_rows()
ISOLATED = isolated_rows(SPAWNED)


# What the tray's balloons say at a first start and when a second start is turned away.
HELLO = ("Toy bricks on your desktop: drag them with the left button,\n"
         "split a row off with the right.\n"
         "The tray icon has the menu; Esc ends Klotterin and keeps your klots.")
ALREADY_RUNNING = "Klotterin is already running.\nIts menu is on the tray icon; Esc ends it."


def check_spawned_scene(scene):
    """The save file of a first run holds the spawned rows in store order, each row's klots
    linked from right to left; rows that nothing came near kept their places."""
    check(len(scene.assemblies()) == len(SPAWNED),
          f"{len(scene.assemblies())} assemblies saved instead of {len(SPAWNED)} rows")
    klot = 0
    for x, y, count, colour in SPAWNED:
        for i in range(count):
            left = klot + 1 if i < count - 1 else -1
            right = klot - 1 if i > 0 else -1
            check(scene.klots[klot][2] == colour, f"klot {klot} has colour {scene.klots[klot][2]}")
            check(scene.links[klot] == (left, -1, right, -1),
                  f"klot {klot} has links {scene.links[klot]}")
            if (x, y, count, colour) in ISOLATED:
                check(scene.klots[klot][:2] == (x - 15 * i, y),
                      f"klot {klot} of an undisturbed row moved to {scene.klots[klot][:2]}")
            klot += 1
    check(klot == len(scene.klots), f"{len(scene.klots)} klots saved instead of {klot}")
