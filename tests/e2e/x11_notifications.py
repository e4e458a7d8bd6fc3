#!/usr/bin/python3
"""The smallest notification service, for a private session bus: it takes the notes that
programs send and writes each as one line to the file given: the application's name, the
summary and the body (its line breaks as \\n), tab-separated."""

import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

NOTIFICATIONS = "org.freedesktop.Notifications"


class Notifications(dbus.service.Object):
    def __init__(self, bus, record):
        super().__init__(bus, "/org/freedesktop/Notifications")
        self.record = record
        self.last_id = 0

    @dbus.service.method(NOTIFICATIONS, in_signature="susssasa{sv}i", out_signature="u")
    def Notify(self, app_name, replaces_id, app_icon, summary, body, actions, hints, timeout):
        with open(self.record, "a") as out:
            out.write("\t".join((app_name, summary, body.replace("\n", "\\n"))) + "\n")
        self.last_id += 1
        return self.last_id

    @dbus.service.method(NOTIFICATIONS, out_signature="as")
    def GetCapabilities(self):
        return ["body"]

    @dbus.service.method(NOTIFICATIONS, out_signature="ssss")
    def GetServerInformation(self):
        return ("x11_notifications", "klotterin tests", "1", "1.2")


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    service = Notifications(bus, sys.argv[1])
    name = dbus.service.BusName(NOTIFICATIONS, bus)
    GLib.MainLoop().run()
    del service, name


if __name__ == "__main__":
    main()
