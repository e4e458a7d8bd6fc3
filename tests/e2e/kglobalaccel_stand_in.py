#!/usr/bin/python3
"""A stand-in for KDE's kglobalaccel, for a private session bus: it writes each call made to it
as a JSON line [method, arguments...] to the file given, and its Press method sends
globalShortcutPressed for a component and an action, as the daemon does when the user's key
is pressed."""

import json
import sys
import time

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

SERVICE = "org.kde.kglobalaccel"
ACCEL = "org.kde.KGlobalAccel"
COMPONENT = "org.kde.kglobalaccel.Component"
TEST = "org.kde.kglobalaccel.StandIn"


class Component(dbus.service.Object):
    @dbus.service.signal(COMPONENT, signature="ssx")
    def globalShortcutPressed(self, component, action, timestamp):
        pass


class Accel(dbus.service.Object):
    def __init__(self, bus, record):
        super().__init__(bus, "/kglobalaccel")
        self.bus = bus
        self.record = record
        self.components = {}

    def write(self, *call):
        with open(self.record, "a") as out:
            out.write(json.dumps(call) + "\n")

    def component(self, name):
        if name not in self.components:
            self.components[name] = Component(self.bus, f"/component/{name}")
        return self.components[name]

    @dbus.service.method(ACCEL, in_signature="as")
    def doRegister(self, action_id):
        self.write("doRegister", list(action_id))

    @dbus.service.method(ACCEL, in_signature="asaiu", out_signature="ai")
    def setShortcut(self, action_id, keys, flags):
        self.write("setShortcut", list(action_id), [int(k) for k in keys], int(flags))
        return dbus.Array([], signature="i")

    @dbus.service.method(ACCEL, in_signature="as")
    def setInactive(self, action_id):
        self.write("setInactive", list(action_id))

    @dbus.service.method(ACCEL, in_signature="s", out_signature="o")
    def getComponent(self, name):
        self.write("getComponent", name)
        return self.component(name).__dbus_object_path__

    @dbus.service.method(TEST, in_signature="ss")
    def Press(self, component, action):
        self.component(component).globalShortcutPressed(component, action,
                                                        dbus.Int64(time.monotonic_ns() // 1000))


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    accel = Accel(bus, sys.argv[1])
    name = dbus.service.BusName(SERVICE, bus)
    GLib.MainLoop().run()
    del accel, name


if __name__ == "__main__":
    main()
