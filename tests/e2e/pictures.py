"""Screenshots and what a klot looks like in them: pixels read, colours shaded as the program
shades them, rows of klots predicted, found and waited for."""

import re
import struct

from checks import Failure, wait_for

# The icon's main colour (tools/make_resources.cpp).
ICON_CORAL = (247, 98, 82)
# The flat colour of the probes' windows (tests/e2e/probe.cpp, tests/e2e/x11_probe.py).
PROBE_COLOUR = (40, 200, 200)


class Picture:
    """A screenshot as rows of 8-bit red, green, blue."""

    def __init__(self, width, height, rgb):
        self.width = width
        self.height = height
        self.rgb = rgb

    def pixel(self, x, y):
        offset = (y * self.width + x) * 3
        return tuple(self.rgb[offset:offset + 3])

    def count(self, colour, x0, y0, x1, y1):
        """How many pixels of the rectangle [x0, x1) x [y0, y1) have exactly this colour."""
        x0, x1 = max(x0, 0), min(x1, self.width)
        needle = bytes(colour)
        plain = needle * (x1 - x0)
        total = 0
        for y in range(max(y0, 0), min(y1, self.height)):
            row = self.rgb[(y * self.width + x0) * 3:(y * self.width + x1) * 3]
            if row == plain:
                total += x1 - x0
            else:
                total += sum(1 for i in range(0, len(row), 3) if row[i:i + 3] == needle)
        return total

    def differing(self, colour, x0, y0, x1, y1):
        """How many pixels of the rectangle differ from colour."""
        area = (min(x1, self.width) - max(x0, 0)) * (min(y1, self.height) - max(y0, 0))
        return max(area, 0) - self.count(colour, x0, y0, x1, y1)

    def differences(self, other):
        """The pixels that differ from those of other, a picture of the same size: how many,
        and the box (x0, y0, x1, y1) round them, None where none do."""
        stride = self.width * 3
        count, box = 0, None
        for y in range(self.height):
            mine, theirs = (picture.rgb[y * stride:(y + 1) * stride] for picture in (self, other))
            if mine == theirs:
                continue
            xs = [x for x in range(self.width) if mine[3 * x:3 * x + 3] != theirs[3 * x:3 * x + 3]]
            count += len(xs)
            x0, y0, x1, _ = box or (xs[0], y, xs[-1] + 1, y)
            box = (min(x0, xs[0]), y0, max(x1, xs[-1] + 1), y + 1)
        return count, box


def parse_ppm(data):
    match = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", data)
    if not match:
        raise Failure(f"the screenshot is not a PPM image: {len(data)} bytes, {data[:32]!r}")
    width, height = int(match.group(1)), int(match.group(2))
    return Picture(width, height, data[match.end():match.end() + width * height * 3])


def rgb(colour):
    return (colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF)


def _float32(value):
    return struct.unpack("f", struct.pack("f", value))[0]


def shade(colour, factor):
    """A klot colour times a shading factor, per channel in single precision, truncated and
    limited to 255."""
    f = _float32(factor)
    return tuple(min(int(_float32(v * f)), 255) for v in rgb(colour))


BLACK = (0, 0, 0)


def row_box(x, y, count):
    """The pixels a row of klots covers, its top face, left face and stud included."""
    return (x - 15 * (count - 1) - 6, y - 10, x + 16, y + 19)


def expected_row_pixels(x, y, count, colour):
    """Pixels of a resting row of `count` klots whose rightmost klot stands at (x, y) with
    nothing above it: (point, colour, what)."""
    left = x - 15 * (count - 1)
    face = rgb(colour)
    return [
        ((x + 5, y + 10), face, "front face"),
        ((x + 4, y - 4), face, "middle of the stud wall"),
        ((left - 3, y + 8), shade(colour, 0.4), "left face"),
        ((x + 11, y - 3), shade(colour, 1.6), "top face"),
        ((x + 15, y + 5), BLACK, "right outline"),
        ((x + 5, y + 18), BLACK, "bottom outline"),
        ((x + 12, y - 3), BLACK, "upper-right diagonal outline"),
        ((left - 6, y - 6), BLACK, "far corner outline"),
    ]


def row_mismatches(picture, x, y, count, colour):
    return [f"{what} at {point}: {picture.pixel(*point)} instead of {want}"
            for point, want, what in expected_row_pixels(x, y, count, colour)
            if picture.pixel(*point) != want]


def find_row(picture, face, box):
    """The position of the rightmost klot of the one row whose front face has this colour
    (a klot colour, or red, green, blue as shown) inside box (x0, y0, x1, y1), from the
    extent of its face pixels, or None."""
    want = face if isinstance(face, tuple) else rgb(face)
    points = [(x, y) for y in range(box[1], box[3]) for x in range(box[0], box[2])
              if picture.pixel(x, y) == want]
    if not points:
        return None
    # The face colour reaches from the right outline's left neighbour, x + 14, down to the
    # bottom outline's upper neighbour, y + 17.
    return (max(p[0] for p in points) - 14, max(p[1] for p in points) - 17)


def on_floor(found, floor):
    """A row found on screen whose klots stand on this floor, drawn wholly above it: their
    face's last row on one of the floor's two rows above, as Box2D stops a fall anywhere in a
    band a third of a pixel deep."""
    return found is not None and floor - 2 <= found[1] + 18 <= floor - 1


def near(point, expected, tolerance):
    return point is not None and all(abs(a - b) <= tolerance for a, b in zip(point, expected))


def wait_for_rows(desktop, rows, timeout=60):
    """Waits until every row shows all its expected pixels; returns the screenshot."""
    def shown():
        picture = desktop.screenshot()
        return picture if not any(row_mismatches(picture, *row) for row in rows) else None
    try:
        return wait_for(shown, timeout, f"{len(rows)} rows of klots to show", interval=0.5)
    except Failure:
        picture = desktop.last_picture
        problems = [m for row in rows for m in row_mismatches(picture, *row)]
        raise Failure(f"klots not shown as drawn: {problems[:8]}")


# Passes that a row must stay unmoved to count as at rest: at least half a second of the
# world's time (a step covers at most 1/30 s, and 1/60 s at full speed).
REST_PASSES = 30


def wait_for_row_at(desktop, face, box, expected, tolerance, what):
    """Waits for the row with this face colour inside box to come to rest within tolerance of
    expected. A dragged body follows the pointer on a spring and keeps whatever speed it has
    when it is let go, so rest is judged in the program's passes: on a loaded machine a pass
    can take most of a second, and a row swinging slowly looks still for that long."""
    def at_rest():
        found = find_row(desktop.screenshot(), face, box)
        if not near(found, expected, tolerance):
            return None
        desktop.wait_for_passes(REST_PASSES)
        return found if find_row(desktop.screenshot(), face, box) == found else None
    try:
        return wait_for(at_rest, 30, what, interval=0.1)
    except Failure:
        found = find_row(desktop.last_picture, face, box)
        raise Failure(f"{what}: the row is at {found}, not at {expected}")
