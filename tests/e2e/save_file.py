"""The program's save file as the tests write and read it: the two switches, the klots and
their links; and the files a program leaves in its folders."""

import os
import random

from checks import check, wait_for

# The file a start loads and an exit saves, in the folder the program keeps its scenes in.
SAVE_FILE = "gamestate.klot"
# The lock both programs take beside the standard save file while they run.
SCENE_LOCK = SAVE_FILE + ".lock"

# Klot colours as a save file holds them; each comment gives the red, green, blue shown.
RED = 1779908        # 196, 40, 27
YELLOW = 3132917     # 245, 205, 47
GREEN = 4888395      # 75, 151, 74
BLUE = 11233549      # 13, 105, 171
WHITE = 15922162     # 242, 243, 242
SPAWN_COLOURS = (WHITE, RED, YELLOW, GREEN, BLUE)


class SaveFile:
    """A save file: the two switches, the klots as (x, y, colour) in store order and their
    links as (left, above, right, below) indices, -1 for none."""

    def __init__(self, gravity=False, debug=False, klots=None, links=None):
        self.gravity = gravity
        self.debug = debug
        self.klots = klots or []
        self.links = links or [(-1, -1, -1, -1)] * len(self.klots)

    def text(self):
        lines = [f"~g {int(self.gravity)}", f"~d {int(self.debug)}"]
        lines += [f"{i} {x} {y} {c} " for i, (x, y, c) in enumerate(self.klots)]
        lines.append("-1")
        lines += [f"{i} {l} {a} {r} {b}" for i, (l, a, r, b) in enumerate(self.links)]
        return "".join(line + "\r\n" for line in lines)

    def write(self, path):
        with open(path, "w", newline="") as out:
            out.write(self.text())

    def assemblies(self):
        """The klot indices of each assembly (linked component), in order of their first
        klot."""
        seen = set()
        groups = []
        for start in range(len(self.klots)):
            if start in seen:
                continue
            group, todo = [], [start]
            seen.add(start)
            while todo:
                k = todo.pop()
                group.append(k)
                for n in self.links[k]:
                    if n >= 0 and n not in seen:
                        seen.add(n)
                        todo.append(n)
            groups.append(sorted(group))
        return groups

    def assembly_of(self, index):
        return next(g for g in self.assemblies() if index in g)


def read_save_file(path):
    check(os.path.isfile(path), f"no save file {path}")
    with open(path, "rb") as source:
        data = source.read()
    check(b"\r\n" in data, f"{path} does not end its lines with CR LF")
    lines = data.decode("ascii").split("\r\n")
    check(lines[0] in ("~g 0", "~g 1") and lines[1] in ("~d 0", "~d 1"),
          f"{path} does not start with the two switches: {lines[:2]}")
    scene = SaveFile(gravity=lines[0] == "~g 1", debug=lines[1] == "~d 1")
    row = 2
    while lines[row] != "-1":
        check(lines[row].endswith(" "), f"klot line {lines[row]!r} does not end with a space")
        index, x, y, colour = map(int, lines[row].split())
        check(index == len(scene.klots), f"klot line {lines[row]!r} is out of order")
        scene.klots.append((x, y, colour))
        row += 1
    scene.links = []
    for line in lines[row + 1:]:
        if line:
            index, left, above, right, below = map(int, line.split())
            check(index == len(scene.links), f"link line {line!r} is out of order")
            scene.links.append((left, above, right, below))
    check(len(scene.links) == len(scene.klots), f"{path} has a link line for each klot")
    return scene


def save_file_of(*rows, gravity=False):
    """A save file of horizontal rows given as (x, y, count, colour) of the rightmost klot."""
    scene = SaveFile(gravity=gravity)
    for x, y, count, colour in rows:
        first = len(scene.klots)
        for i in range(count):
            scene.klots.append((x - 15 * i, y, colour))
            scene.links.append((first + i + 1 if i < count - 1 else -1, -1,
                                first + i - 1 if i > 0 else -1, -1))
    return scene


def rows_of(scene):
    """The rows of a scene of horizontal rows (as spawning makes them), as (x, y, count,
    colour) of each row's rightmost klot."""
    rows = []
    for group in scene.assemblies():
        first = group[0]
        x, y, colour = scene.klots[first]
        rows.append((max(scene.klots[k][0] for k in group), y, len(group), colour))
    return rows


def dense_save_files():
    """Save files of 3,000 klots, the reader's limit, by name: piled on one spot with gravity
    on, and strewn at random."""
    strewn = random.Random(3000)
    return {
        "piled": SaveFile(gravity=True, klots=[(900, 500, RED)] * 3000),
        "strewn": SaveFile(klots=[(strewn.randint(20, 1880), strewn.randint(20, 1000), RED)
                                  for _ in range(3000)]),
    }


def read_bytes(path):
    with open(path, "rb") as source:
        return source.read()


def read_text(path):
    with open(path, errors="replace") as text:
        return text.read()


def folder_state(folder):
    return {entry: (os.stat(os.path.join(folder, entry)).st_size,
                    os.stat(os.path.join(folder, entry)).st_mtime_ns)
            for entry in os.listdir(folder)}


def wait_for_file(desktop, name, timeout=30):
    # Complete once it shows: the writer fills a temporary file and renames it.
    wait_for(lambda: os.path.isfile(desktop.path(name)), timeout, f"the file {name}")
