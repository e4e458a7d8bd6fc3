"""The native program's global shortcut, with a stand-in for KDE's kglobalaccel on a private
session bus, on Xvfb or on a headless sway."""

import json
import os
import subprocess

import dbus

from checks import check, wait_for
from first_start import ISOLATED, check_spawned_scene
from pictures import wait_for_rows
from registry import WAYLAND, X11, Cases
from save_file import RED, SAVE_FILE, read_save_file, save_file_of

CASES = Cases()

STAND_IN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "kglobalaccel_stand_in.py")
SERVICE = "org.kde.kglobalaccel"
# The action as the program offers it: component and action, unique then shown names.
ACTION_ID = ["klotterin", "quit", "Klotterin", "Quit Klotterin"]
# setShortcut's flags: the action present; NoAutoloading would replace the user's key.
SET_PRESENT = 2
NO_AUTOLOADING = 4


class Kglobalaccel:
    """A private session bus and the stand-in kglobalaccel on it, started and restarted at the
    case's will; calls() are what the program asked of it, each as [method, arguments...]."""

    def __init__(self, desktop):
        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                               env=desktop.env, stdout=subprocess.PIPE, text=True)
        desktop.helpers.append(bus)
        self.address = bus.stdout.readline().strip()
        check(self.address, "the session bus did not start")
        self.env = dict(desktop.env, DBUS_SESSION_BUS_ADDRESS=self.address)
        self.record = os.path.join(desktop.root, "kglobalaccel-calls")
        self.session = dbus.bus.BusConnection(self.address)
        self.desktop = desktop
        self.service = None

    def start(self):
        self.service = self.desktop.helper("/usr/bin/python3", STAND_IN, self.record,
                                           env=self.env)
        wait_for(lambda: self.session.name_has_owner(SERVICE), 30, "the stand-in kglobalaccel")

    def stop(self):
        self.service.terminate()
        self.service.wait(30)
        wait_for(lambda: not self.session.name_has_owner(SERVICE), 30, "kglobalaccel to go")

    def calls(self):
        return calls_in(self.record)

    def wait_for_offer(self, count):
        wait_for_offer(self.record, count)

    def press(self, component, action):
        accel = self.session.get_object(SERVICE, "/kglobalaccel")
        accel.Press(component, action, dbus_interface="org.kde.kglobalaccel.StandIn")

    def forged_press(self):
        """The pressed signal sent by another client than kglobalaccel."""
        subprocess.run(["dbus-send", "--session", "--type=signal", "/component/klotterin",
                        "org.kde.kglobalaccel.Component.globalShortcutPressed",
                        "string:klotterin", "string:quit", "int64:0"],
                       env=self.env, check=True, timeout=30)


def calls_in(record):
    """What the program asked of the stand-in, each as [method, arguments...]."""
    if not os.path.exists(record):
        return []
    with open(record) as lines:
        return [json.loads(line) for line in lines if line.strip()]


def wait_for_offer(record, count):
    """Waits until the program has offered its action that many times in all."""
    wait_for(lambda: sum(call[0] == "setShortcut" for call in calls_in(record)) >= count, 30,
             f"the program's offer number {count}")


def check_offer(calls):
    """The action registered, then marked present with no key of its own and the user's kept."""
    check(len(calls) == 2 and calls[0] == ["doRegister", ACTION_ID],
          f"the program's registration was {calls}")
    method, action_id, keys, flags = calls[1]
    check(method == "setShortcut" and action_id == ACTION_ID and keys == [],
          f"the program asked for {calls[1]}, not a keyless {ACTION_ID}")
    check(flags & SET_PRESENT and not flags & NO_AUTOLOADING,
          f"setShortcut's flags {flags} do not keep the user's key")


# ---- cases -----------------------------------------------------------------------------

@CASES.add(X11)
def the_users_key_ends_it_with_the_scene_saved(desktop):
    """Offered to a kglobalaccel that comes after the start and again after its restart;
    presses of another action, another component or from another client change nothing; the
    user's key ends the program with the scene saved and leaves the action inactive; no
    warning while kglobalaccel is away."""
    accel = Kglobalaccel(desktop)
    program = desktop.start_and_wait_for_window(env=accel.env)
    wait_for_rows(desktop, ISOLATED)
    accel.start()
    accel.wait_for_offer(1)
    check_offer(accel.calls())
    accel.press("klotterin", "other")
    accel.press("another", "quit")
    accel.forged_press()
    accel.stop()
    accel.start()
    accel.wait_for_offer(2)
    check_offer(accel.calls()[2:])
    status, error = desktop.send("--debug", "off", env=accel.env)
    check(status == 0 and program.running(), f"a press not the user's key ended it: {error}")
    accel.press("klotterin", "quit")
    check(program.wait(30) == 0, "the user's key did not end the program with exit code 0")
    check_spawned_scene(read_save_file(desktop.path(SAVE_FILE)))
    wait_for(lambda: accel.calls()[-1] == ["setInactive", ACTION_ID], 30,
             "the action to be made inactive")
    with open(program.log.name) as log:
        noise = [line for line in log if "GLib" in line or "kglobalaccel" in line.lower()]
    check(not noise, f"the program warned: {noise}")


@CASES.add(WAYLAND, tray=True)
def the_wayland_program_offers_it_too(desktop):
    """The Wayland shell offers the same action, and the user's key ends it with the scene
    saved as shown."""
    record = os.path.join(desktop.root, "kglobalaccel-calls")
    desktop.helper(["/usr/bin/python3", STAND_IN, record])
    row = (615, 300, 2, RED)
    save_file_of(row).write(desktop.path(SAVE_FILE))
    program = desktop.start_and_wait_for_window()
    wait_for_rows(desktop, [row])
    wait_for_offer(record, 1)
    check_offer(calls_in(record))
    check(desktop.run(desktop.tools["klotterin"], "--debug", "on").returncode == 0,
          "--debug on was not carried out")
    pressed = desktop.run("dbus-send", "--session", "--print-reply",
                          f"--dest={SERVICE}", "/kglobalaccel",
                          "org.kde.kglobalaccel.StandIn.Press", "string:klotterin", "string:quit")
    check(pressed.returncode == 0, f"the stand-in did not press the key: {pressed.stderr!r}")
    check(program.wait(30) == 0, "the user's key did not end the program with exit code 0")
    saved = read_save_file(desktop.path(SAVE_FILE))
    check(saved.debug and saved.klots == save_file_of(row).klots,
          f"the scene was not saved as shown: debug {saved.debug}, {saved.klots}")
