"""Commands from another process to the running copy, only from its own user, and the ends
that come from outside: signals, the session's end, the display gone."""

import os
import pwd
import signal
import socket
import subprocess

from checks import check, wait_for
from dragged_row import drag_row
from first_start import ISOLATED, check_spawned_scene
from pictures import find_row, on_floor, rgb, wait_for_rows
from registry import WAYLAND, WINE, X11, Cases
from save_file import (BLUE, GREEN, RED, SAVE_FILE, read_save_file, read_text, save_file_of,
                       wait_for_file)
from x11_desktop import as_user, send_expecting

CASES = Cases()


@CASES.add(X11)
def commands_to_the_running_copy(desktop):
    """Commands from another process in another folder: without a copy running, or wrong, they
    say so; to the copy that runs, a file that will not load is told, Save and Load take their
    files from the sender's folder, gravity makes the klots fall, and --quit saves like Esc and
    returns once the copy has ended."""
    send_expecting(desktop, ["--quit"], 3, "klotterin: no copy of Klotterin runs\n")
    shown = [(1500, 200, 1, RED)]
    other = [(415, 300, 2, BLUE)]
    save_file_of(*shown).write(desktop.path(SAVE_FILE))
    sender = os.path.join(desktop.root, "sender")
    os.makedirs(sender)
    save_file_of(*other).write(os.path.join(sender, "other.klot"))
    with open(os.path.join(sender, "broken.klot"), "w") as broken:
        broken.write("no scene here\n")
    program = desktop.start_and_wait_for_window()
    wait_for_rows(desktop, shown)
    for args, status, text in (
            (["--gravity", "maybe"], 2, "klotterin: --gravity takes on or off, not 'maybe'\n"),
            (["--fly"], 2, "unknown option '--fly'"),
            (["--load", "broken.klot"], 4, f"The file {sender}/broken.klot holds no scene."),
            (["--load", "missing.klot"], 4, f"The file {sender}/missing.klot cannot be opened.")):
        send_expecting(desktop, args, status, text, cwd=sender)
    send_expecting(desktop, ["--save", "shown.klot"], 0, "", cwd=sender)
    check(read_save_file(os.path.join(sender, "shown.klot")).klots == save_file_of(*shown).klots,
          "--save did not write the scene shown into the sender's folder")
    send_expecting(desktop, ["--load", "other.klot"], 0, "", cwd=sender)
    wait_for_rows(desktop, other)
    send_expecting(desktop, ["--gravity", "on"], 0, "")
    wait_for(lambda: desktop.screenshot().pixel(420, 310) != rgb(BLUE), 30,
             "the row to fall with gravity on", interval=0.3)
    desktop.wait_for_rest()
    send_expecting(desktop, ["--quit"], 0, "")
    # The copy lets go of the connection only as its process ends, after the save.
    check(not program.running(), "--quit returned while the copy still ran")
    saved = read_save_file(desktop.path(SAVE_FILE))
    check(saved.gravity and saved.klots[0][1] > 300,
          f"--quit returned before the fallen row was saved: {saved.gravity}, {saved.klots}")
    check(program.wait(30) == 0, "--quit did not end the program with exit code 0")


@CASES.add(X11)
def commands_only_from_the_same_user(desktop):
    """The copy runs as nobody. Root, whom the folder's mode does not keep out, connects to its
    socket and asks it to quit: the connection is closed with nothing answered, and the copy
    runs on. Its own user's --quit ends it. A start talks to no socket of another user's."""
    nobody = pwd.getpwnam("nobody")
    os.chmod(desktop.root, 0o755)
    for folder in (desktop.data, desktop.scenes, desktop.runtime, desktop.home, desktop.work):
        os.chown(folder, nobody.pw_uid, nobody.pw_gid)
    program = desktop.start_and_wait_for_window(user="nobody")
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as other:
        other.settimeout(30)
        other.connect(os.path.join(desktop.runtime, "klotterin", "socket"))
        try:
            other.sendall(b"quit\n")
            answer = other.recv(100)
        except (BrokenPipeError, ConnectionResetError):
            answer = b""  # Closed before the request was sent, or with it unread.
        check(answer == b"", f"the copy answered another user: {answer!r}")
    check(program.running(), "the copy took another user's command")
    send_expecting(desktop, ["--quit"], 0, "", user="nobody")
    check(program.wait(30) == 0, "--quit did not end the program with exit code 0")

    # The other way round: a socket of nobody's put where root's copy would listen. Root's
    # command finds it another user's and sends nothing.
    runtime = os.path.join(desktop.root, "root-run")
    os.makedirs(os.path.join(runtime, "klotterin"), mode=0o700)
    os.chmod(runtime, 0o700)
    theirs = os.path.join(desktop.root, "theirs")
    os.makedirs(theirs)
    os.chown(theirs, nobody.pw_uid, nobody.pw_gid)
    listener = subprocess.Popen(
        as_user("nobody") + ["/usr/bin/python3", "-c", OTHER_USERS_LISTENER,
                             os.path.join(theirs, "socket")],
        stdout=subprocess.PIPE, text=True)
    desktop.helpers.append(listener)
    check(listener.stdout.readline() == "listening\n", "the other user's socket did not listen")
    planted = os.path.join(runtime, "klotterin", "socket")
    os.rename(os.path.join(theirs, "socket"), planted)
    send_expecting(desktop, ["--gravity", "on"], 3, f"the socket {planted} is another user's",
                   env=dict(desktop.env, XDG_RUNTIME_DIR=runtime))
    heard = listener.stdout.read()
    check(listener.wait(30) == 0 and heard == "heard b''\n",
          f"the other user's socket {heard!r}")


# Listens at the path, says so, and tells what the one connection it takes sends before it
# closes.
OTHER_USERS_LISTENER = """
import socket, sys
server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
server.bind(sys.argv[1])
server.listen(1)
print("listening", flush=True)
connection, _ = server.accept()
received = b""
while True:
    chunk = connection.recv(100)
    if not chunk:
        break
    received += chunk
print("heard", received, flush=True)
"""


@CASES.add(X11)
def signals_save_the_scene(desktop):
    """Each signal that asks the program to end saves the scene as Esc does; those that mean
    nothing to it leave it running: a command sent after them is still answered."""
    for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP, signal.SIGQUIT, signal.SIGPWR,
                   signal.SIGXCPU):
        if os.path.exists(desktop.path(SAVE_FILE)):
            os.remove(desktop.path(SAVE_FILE))
        program = desktop.start_and_wait_for_window()
        wait_for_rows(desktop, ISOLATED)
        program.process.send_signal(number)
        check(program.wait(30) == 0, f"signal {number} did not end the program with 0")
        check_spawned_scene(read_save_file(desktop.path(SAVE_FILE)))
    program = desktop.start_and_wait_for_window()
    for number in (signal.SIGUSR1, signal.SIGUSR2, signal.SIGALRM, signal.SIGVTALRM,
                   signal.SIGIO, signal.SIGPIPE, signal.SIGXFSZ):
        program.process.send_signal(number)
        # A signal whose default ends the process has ended it before kill returns.
        status, error = desktop.send("--debug", "off")
        check(status == 0 and program.running(), f"signal {number} ended the program: {error}")
    desktop.end_program(program)


@CASES.add(WINE)
def session_end_saves_the_scene(desktop):
    program = desktop.start_and_wait_for_window()
    wait_for_rows(desktop, ISOLATED)
    check(not os.path.exists(desktop.path(SAVE_FILE)), "a save file exists before the end")
    # Ends the session as a log-off does: WM_QUERYENDSESSION, WM_ENDSESSION, then every
    # process is killed without running its own exit.
    desktop.run_wine("wineboot", "--end-session", "--force", "--kill")
    program.wait(30)
    check_spawned_scene(read_save_file(desktop.path(SAVE_FILE)))


@CASES.add(WINE)
def session_end_saves_before_the_shell_is_asked(desktop):
    """At the session's end the scene is saved first: the shell, ending too, may not answer the
    tray icon's removal before the process is ended."""
    program = desktop.start_and_wait_for_window()
    wait_for_rows(desktop, ISOLATED)
    log = os.path.join(desktop.root, f"probe-{len(desktop.programs)}.log")
    desktop.probe_start("stuck-tray")
    wait_for(lambda: "ready" in read_text(log), 30, "the stuck taskbar")
    check(desktop.probe_run("end-session").returncode == 0, "the overlay window was not found")
    wait_for_file(desktop, SAVE_FILE)
    check_spawned_scene(read_save_file(desktop.path(SAVE_FILE)))


@CASES.add(X11)
def the_end_of_the_display_saves_the_scene(desktop):
    program = desktop.start_and_wait_for_window()
    wait_for_rows(desktop, ISOLATED)
    desktop.xvfb.stop()
    check(program.wait(30) == 0, "the program did not end with 0 when its display went")
    check_spawned_scene(read_save_file(desktop.path(SAVE_FILE)))


@CASES.add(WAYLAND, name="quit_saves")
def quit_from_another_process_saves(desktop):
    """klotterin --quit ends the running copy, which saves as at Esc and exits with 0; with
    none running the command says so and fails."""
    row = (615, 300, 2, RED)
    save_file_of(row).write(desktop.path(SAVE_FILE))
    program = desktop.start_and_wait_for_window()
    wait_for_rows(desktop, [row])
    moved = drag_row(desktop, RED, (620, 310), (820, 410), (700, 300, 1000, 500), (815, 400))
    check(desktop.send("--quit") == (0, ""), "--quit was not carried out")
    check(program.wait(30) == 0, "--quit did not end the program with exit code 0")
    saved = read_save_file(desktop.path(SAVE_FILE))
    check(saved.klots[0][:2] == moved, f"the scene was not saved as shown: {saved.klots[:2]}")
    status, said = desktop.send("--quit")
    check(status == 3 and "no copy" in said, f"--quit with none running: {status} {said!r}")


@CASES.add(WAYLAND, name="gravity_command")
def gravity_from_another_process(desktop):
    """klotterin --gravity on from another process: the row falls onto the floor."""
    row = (915, 300, 2, BLUE)
    save_file_of(row).write(desktop.path(SAVE_FILE))
    program = desktop.start_and_wait_for_window()
    wait_for_rows(desktop, [row])
    check(desktop.send("--gravity", "on") == (0, ""), "--gravity on was not carried out")

    def on_the_floor():
        desktop.wait_for_rest()
        found = find_row(desktop.screenshot(), BLUE, (700, 200, 1200, 1080))
        return on_floor(found, 1080) and abs(found[0] - 915) <= 1
    wait_for(on_the_floor, 60, "the row on the floor")
    desktop.end_program(program)
    check(read_save_file(desktop.path(SAVE_FILE)).gravity, "gravity was not saved on")


@CASES.add(WAYLAND, name="compositor_ends")
def the_end_of_the_compositor_saves_the_scene(desktop):
    """sway ends under the program (the session is over): the scene as shown is saved, and
    the program exits with 0."""
    row = (615, 300, 2, GREEN)
    save_file_of(row).write(desktop.path(SAVE_FILE))
    program = desktop.start_and_wait_for_window()
    wait_for_rows(desktop, [row])
    moved = drag_row(desktop, GREEN, (620, 310), (820, 410), (700, 300, 1000, 500), (815, 400))
    desktop.end(desktop.sway)
    check(program.wait(30) == 0, "the program did not end with 0 when the compositor went")
    saved = read_save_file(desktop.path(SAVE_FILE))
    check(saved.klots[0][:2] == moved, f"the scene was not saved as shown: {saved.klots[:2]}")
