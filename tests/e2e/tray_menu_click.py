#!/usr/bin/python3
"""Chooses an entry of the program's tray menu as a tray host does, on the session bus of the
user it runs as (a bus takes no one else): the first item the watcher lists.

    tray_menu_click.py LABEL

Sends the click without waiting for its answer, as the entry may open a modal dialog."""

import sys

import dbus

WATCHER = "org.kde.StatusNotifierWatcher"


def main(label):
    session = dbus.SessionBus()
    watcher = session.get_object(WATCHER, "/StatusNotifierWatcher")
    items = watcher.Get(WATCHER, "RegisteredStatusNotifierItems",
                        dbus_interface=dbus.PROPERTIES_IFACE)
    if not items:
        print("no item registered")
        return 1
    name, path = str(items[0]).split("/", 1)
    item = session.get_object(name, "/" + path)
    menu_path = item.Get("org.kde.StatusNotifierItem", "Menu",
                         dbus_interface=dbus.PROPERTIES_IFACE)
    menu = dbus.Interface(session.get_object(name, menu_path), "com.canonical.dbusmenu")
    _, (_, _, children) = menu.GetLayout(0, -1, ["label"])
    ids = {str(child[1].get("label", "")).replace("_", ""): int(child[0]) for child in children}
    if label not in ids:
        print(f"no {label!r} in {sorted(ids)}")
        return 1
    menu.Event(ids[label], "clicked", dbus.Int32(0, variant_level=1), dbus.UInt32(0),
               ignore_reply=True)
    session.flush()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
