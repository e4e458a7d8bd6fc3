"""The tray of the native program: as a StatusNotifierItem host sees it, over a private
session bus with the smallest watcher (x11_tray_watcher.py) and notification service
(x11_notifications.py); and the menu of its icon in an XEmbed tray."""

import os
import subprocess

import dbus
from Xlib import X

from checks import check, wait_for

HERE = os.path.dirname(os.path.abspath(__file__))
WATCHER = os.path.join(HERE, "x11_tray_watcher.py")
NOTIFICATIONS = os.path.join(HERE, "x11_notifications.py")


class TrayMenu:
    """The program's tray menu as a StatusNotifierItem host sees it, on a private session bus
    with the smallest watcher: its entries (separators as "-") and clicks on them."""

    def __init__(self, desktop):
        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                               env=desktop.env, stdout=subprocess.PIPE, text=True)
        desktop.helpers.append(bus)
        address = bus.stdout.readline().strip()
        check(address, "the session bus did not start")
        self.env = dict(desktop.env, DBUS_SESSION_BUS_ADDRESS=address)
        self.record = os.path.join(desktop.root, "items")
        self.session = dbus.bus.BusConnection(address)
        self.desktop = desktop
        self.start_host()

    def start_host(self):
        self.host = self.desktop.helper("/usr/bin/python3", WATCHER, self.record, env=self.env)
        wait_for(lambda: self.session.name_has_owner("org.kde.StatusNotifierWatcher"), 30,
                 "the watcher")

    def restart_host(self):
        """Ends the watcher and starts a new one, as a panel restarts; returns once the
        program's icon has registered with the new one."""
        registered = len(self.items())
        self.host.terminate()
        self.host.wait(30)
        wait_for(lambda: not self.session.name_has_owner("org.kde.StatusNotifierWatcher"), 30,
                 "the watcher to go")
        self.start_host()
        wait_for(lambda: len(self.items()) > registered, 30, "the icon to register again")

    def start_program(self, desktop):
        """Starts the program on the bus and waits for its icon; the menu is then read."""
        registered = len(self.items())
        program = desktop.start_and_wait_for_window(env=self.env)
        wait_for(lambda: len(self.items()) > registered, 30, "the tray icon to register")
        name, path = self.items()[-1]
        item = self.session.get_object(name, path)
        menu_path = item.Get("org.kde.StatusNotifierItem", "Menu",
                             dbus_interface=dbus.PROPERTIES_IFACE)
        self.menu = dbus.Interface(self.session.get_object(name, menu_path),
                                   "com.canonical.dbusmenu")
        return program

    def items(self):
        if not os.path.exists(self.record):
            return []
        with open(self.record) as record:
            return [line.split() for line in record if line.strip()]

    def entries(self):
        _, (_, _, children) = self.menu.GetLayout(0, -1, ["label", "type"])
        return [(int(child[0]), "-" if child[1].get("type") == "separator"
                 else str(child[1].get("label", "")).replace("_", "")) for child in children]

    def labels(self):
        return [label for _, label in self.entries()]

    def marks(self):
        """{label: (toggle type, checked)} of the entries that can show a mark."""
        _, (_, _, children) = self.menu.GetLayout(0, -1, ["label", "toggle-type",
                                                          "toggle-state"])
        return {str(child[1].get("label", "")).replace("_", ""):
                (str(child[1]["toggle-type"]), int(child[1].get("toggle-state", 0)) == 1)
                for child in children if child[1].get("toggle-type")}

    def checked(self):
        return [label for label, (_, on) in self.marks().items() if on]

    def start_notifications(self):
        """A notification service on the bus, whose notes notices() then returns."""
        self.notes = os.path.join(self.desktop.root, "notes")
        self.desktop.helper("/usr/bin/python3", NOTIFICATIONS, self.notes, env=self.env)
        wait_for(lambda: self.session.name_has_owner("org.freedesktop.Notifications"), 30,
                 "the notification service")

    def notices(self):
        """(application, summary, body) of each note, its line breaks as \\n."""
        if not os.path.exists(self.notes):
            return []
        with open(self.notes) as notes:
            return [tuple(line.rstrip("\n").split("\t")) for line in notes if line.strip()]

    def wait_for_notice(self, body):
        wait_for(lambda: ("Klotterin", "Klotterin", body.replace("\n", "\\n")) in self.notices(),
                 30, f"a notice saying {body[:40]!r}")

    def click(self, label):
        """Sends the click without waiting: the command may open a modal box."""
        ids = {text: i for i, text in self.entries()}
        check(label in ids, f"no {label!r} in the tray menu {self.labels()}")
        self.menu.Event(ids[label], "clicked", dbus.Int32(0, variant_level=1), dbus.UInt32(0),
                        ignore_reply=True)


def shown_windows(desktop):
    """The viewable top-level windows at least 100 pixels wide."""
    found = set()
    for child in desktop.x.screen().root.query_tree().children:
        try:
            if (child.get_attributes().map_state == X.IsViewable and
                    child.get_geometry().width >= 100):
                found.add(child.id)
        except Exception:
            continue  # Gone since the tree was read.
    return found


def open_xembed_menu(desktop, icon):
    before = shown_windows(desktop)
    desktop.click(*icon)
    return wait_for(lambda: shown_windows(desktop) - before, 15, "the tray menu")
