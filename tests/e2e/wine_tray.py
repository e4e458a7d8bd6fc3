"""The tray of Wine's taskbar as the tests use it: Klotterin's icon found by its colour, its
menu opened, read and chosen from, and the shell's tooltips and balloons read by the probe."""

from checks import check, wait_for
from pictures import ICON_CORAL
from x_session import BACKGROUND_PROBE, SCREEN_HEIGHT, SCREEN_WIDTH

# More columns without the icon's colour than one icon leaves between its strokes.
ICON_GAP = 3

# Tray menu items, counted from the top without the separators.
MENU_BASIC_COLORS = 1
MENU_AMETHYST = 2
MENU_GRAVITY = 5
MENU_RESET = 7
MENU_SAVE = 8
MENU_LOAD = 9
MENU_START_WITH_WINDOWS = 10
MENU_EXIT = 11
MENU_ITEMS = 11
MENU_SEPARATORS_AFTER = (4, 6, 9, 10)
MENU_HEIGHT = 229
# Wine draws an item's mark left of this column of the menu, its label right of it.
MENU_MARK_RIGHT = 19


def menu_item_top(position):
    """The top of the position-th item in a menu of MENU_HEIGHT: Wine draws items 17 pixels
    and separators 9 pixels tall inside a 3-pixel frame. A menu of another height is scaled
    to fit."""
    separators = sum(1 for after in MENU_SEPARATORS_AFTER if after < position)
    return 3 + (position - 1) * 17 + separators * 9


class WineTray:
    """What a Wine desktop offers of its tray; needs screenshot, click, program_windows and
    probe_run."""

    def tray_icons(self):
        """The centres of the program's icons in the Wine taskbar's notification area, found by
        the icon's coral colour in the bottom rows: one for each run of columns that show it."""
        picture = self.screenshot()
        columns = {}
        for y in range(SCREEN_HEIGHT - 24, SCREEN_HEIGHT):
            for x in range(SCREEN_WIDTH - 200, SCREEN_WIDTH):
                if picture.pixel(x, y) == ICON_CORAL:
                    columns.setdefault(x, []).append(y)
        icons = []
        for x in sorted(columns):
            if not icons or x - icons[-1][-1] > ICON_GAP:
                icons.append([])
            icons[-1].append(x)
        return [((run[0] + run[-1]) // 2,
                 sum(sum(columns[x]) for x in run) // sum(len(columns[x]) for x in run))
                for run in icons]

    def tray_icon(self):
        """The centre of the program's one icon in the notification area."""
        icons = wait_for(self.tray_icons, 30, "the tray icon", interval=0.5)
        check(len(icons) == 1, f"{len(icons)} tray icons instead of one")
        return icons[0]

    def open_tray_menu(self):
        """Opens the tray menu with a click on the icon; returns its window id and geometry."""
        icon = self.tray_icon()
        before = set(self.program_windows())
        self.click(*icon)
        return wait_for(
            lambda: next(((i, g) for i, g in self.program_windows().items() if i not in before),
                         None), 15, "the tray menu")

    def choose_from_tray_menu(self, position):
        """Opens the tray menu and clicks its position-th item (1-based, separators not
        counted)."""
        menu_id, (x, y, width, height) = self.open_tray_menu()
        self.click(x + width // 2, y + (menu_item_top(position) + 8) * height // MENU_HEIGHT)
        wait_for(lambda: menu_id not in self.program_windows(), 15, "the tray menu to close")

    def tray_menu_marks(self):
        """Opens the tray menu and returns the positions of the items that show a mark (a
        radio dot or a check) left of their label; a click beside the menu closes it."""
        menu_id, (x, y, width, height) = self.open_tray_menu()
        picture = self.screenshot()
        # The frame's inner corner has the menu's own colour; the pointer is on the icon, so
        # no item is highlighted.
        background = picture.pixel(x + width - 5, y + 4)
        marked = []
        for position in range(1, MENU_ITEMS + 1):
            top = y + menu_item_top(position) * height // MENU_HEIGHT
            if picture.differing(background, x + 4, top, x + MENU_MARK_RIGHT, top + 17) > 0:
                marked.append(position)
        self.click(*BACKGROUND_PROBE)
        wait_for(lambda: menu_id not in self.program_windows(), 15, "the tray menu to close")
        return marked

    def tooltips(self):
        """(kind, shown, text) of every tooltip the shell and the programs have: kind
        "balloon" or "tip", shown True while it shows, line breaks in text as \\n."""
        result = self.probe_run("tooltips")
        check(result.returncode == 0, f"the tooltips could not be read ({result.returncode})")
        found = []
        for line in result.stdout.splitlines():
            kind, shown, text = line.rstrip("\r").split("\t", 2)
            found.append((kind, shown == "shown", text))
        return found

    def shown_balloon(self):
        """The screen rectangle (left, top, right, bottom) of the balloon that shows, or
        None."""
        result = self.probe_run("balloon")
        return tuple(int(v) for v in result.stdout.split()) if result.returncode == 0 else None

    def wait_for_balloon(self, text, timeout=30):
        """Waits for a balloon with this text to show from the tray."""
        wait_for(lambda: ("balloon", True, text.replace("\n", "\\n")) in self.tooltips(),
                 timeout, f"a balloon saying {text[:40]!r}", interval=0.5)
