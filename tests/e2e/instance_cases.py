"""One copy per user: a second start ends at once, the lock that keeps it so is the user's
own, and the program file says what it is."""

import os
import pwd
import shutil
import stat
import time

from checks import check, wait_for
from first_start import ALREADY_RUNNING, ISOLATED
from pictures import wait_for_rows
from registry import WAYLAND, WINE, X11, Cases
from save_file import folder_state, read_text
from x11_desktop import choose, send_expecting

CASES = Cases()


INSTANCE_MUTEX = "one_instance_only_some_num_1982756"


@CASES.add(WINE, X11)
@CASES.add(WAYLAND, name="second_start")
def second_instance_exits_at_once(desktop):
    """A second start ends at once with 1, writes nothing and says nothing on its output; the
    first runs on and, under Wine, no window of the second is left and the first says from
    the tray that it runs (the native program's notice is a case of the tray's)."""
    first = desktop.start_and_wait_for_window()
    wait_for_rows(desktop, ISOLATED)
    before = {folder: folder_state(folder) for folder in desktop.own_folders()}
    started = time.monotonic()
    second = desktop.start()
    check(second.wait(30) == 1, "the second copy did not exit with code 1")
    check(time.monotonic() - started < 15, "the second copy did not exit at once")
    check(all(folder_state(f) == state for f, state in before.items()),
          "the second copy wrote into a folder")
    with open(second.log.name) as log:
        check(log.read() == "", "the second copy wrote output")
    check(first.running(), "the first copy ended when the second started")
    # An X server ends a client's windows with its connection; Wine's desktop outlives a
    # program.
    if desktop.program == WINE:
        check(len(desktop.windows("Klotterin")) == 1, "the second copy left a window")
        desktop.wait_for_balloon(ALREADY_RUNNING)
    wait_for_rows(desktop, ISOLATED, timeout=10)
    desktop.end_program(first)


@CASES.add(WINE)
def a_mutex_the_running_copy_denies_means_it_runs(desktop):
    """A copy running elevated holds a mutex a normal one may not open: that one ends."""
    log = os.path.join(desktop.root, f"probe-{len(desktop.programs)}.log")
    desktop.probe_start("deny-mutex", INSTANCE_MUTEX)
    wait_for(lambda: "held" in read_text(log), 30, "the probe to hold the mutex")
    second = desktop.start()
    check(second.wait(30) == 1, "a start refused the mutex did not exit with code 1")
    check(not desktop.windows("Klotterin"), "the refused start left a window")
    check(not os.listdir(desktop.work), "the refused start touched the working folder")


@CASES.add(X11)
def the_lock_keeps_to_a_folder_of_the_users_own(desktop):
    """A runtime folder of another user's, or a relative one, is passed over for a folder of
    mode 0700 in the cache home, where the copy keeps its lock and socket and commands reach
    it; nothing is made in the folder passed over. One too deep for a socket is told."""
    nobody = pwd.getpwnam("nobody")
    others = os.path.join(desktop.root, "others-run")
    os.makedirs(others, mode=0o700)
    os.chown(others, nobody.pw_uid, nobody.pw_gid)
    cache = os.path.join(desktop.root, "cache")
    folder = os.path.join(cache, "klotterin")
    for runtime in (others, "run"):
        env = dict(desktop.env, XDG_RUNTIME_DIR=runtime, XDG_CACHE_HOME=cache)
        program = desktop.start_and_wait_for_window(env=env)
        status = os.lstat(folder)
        check(stat.S_ISDIR(status.st_mode) and stat.S_IMODE(status.st_mode) == 0o700 and
              status.st_uid == os.getuid(), f"{folder} is not a folder of the user's own, 0700")
        check(stat.S_ISSOCK(os.lstat(os.path.join(folder, "socket")).st_mode),
              "no socket in the cache home's folder")
        check(os.listdir(others) == [] and not os.path.exists(os.path.join(desktop.work, "run")),
              f"the program wrote into the runtime folder {runtime!r} it was to pass over")
        send_expecting(desktop, ["--quit"], 0, "", env=env)
        check(program.wait(30) == 0, "--quit did not end the program with exit code 0")
    # A folder too deep for a socket's address: the copy runs without commands and says so,
    # and a command says it cannot reach it.
    deep = os.path.join(cache, "d" * 100)
    env = dict(desktop.env, XDG_RUNTIME_DIR=others, XDG_CACHE_HOME=deep)
    program = desktop.start_and_wait_for_window(env=env)
    socket_path = os.path.join(deep, "klotterin", "socket")
    send_expecting(desktop, ["--quit"], 3,
                   f"klotterin: no copy of Klotterin can be reached at {socket_path}\n", env=env)
    desktop.end_program(program)
    with open(program.log.name) as log:
        check(f"klotterin: commands cannot reach this copy: {socket_path}: the path is too long "
              "for a socket\n" in log.read(), "the copy did not say that it takes no commands")


@CASES.add(X11)
def a_lock_that_cannot_be_made_says_why(desktop):
    """Where the lock's folder is another user's or open to others, or a link stands at the
    lock's name, the program says why on stderr and in a box and ends with 5 when the box is
    closed; nothing is made where the link points."""
    nobody = pwd.getpwnam("nobody")
    cache = os.path.join(desktop.root, "cache")
    folder = os.path.join(cache, "klotterin")
    planted = os.path.join(desktop.root, "planted")

    def others():
        os.chown(folder, nobody.pw_uid, nobody.pw_gid)

    def open_to_all():
        os.chmod(folder, 0o755)

    def link():
        os.symlink(planted, os.path.join(folder, "lock"))
    env = {key: value for key, value in desktop.env.items() if key != "XDG_RUNTIME_DIR"}
    env["XDG_CACHE_HOME"] = cache
    for spoil, why in ((others, f"{folder} belongs to another user (uid {nobody.pw_uid})"),
                       (open_to_all, f"{folder} has mode 0755, not 0700"),
                       (link, f"{folder}/lock cannot be opened: a link is there")):
        shutil.rmtree(cache, ignore_errors=True)
        os.makedirs(folder, mode=0o700)
        spoil()
        program = desktop.start(env=env)
        desktop.wait_for_window("Klotterin")
        choose(desktop, "Klotterin")
        check(program.wait(30) == 5, f"the program did not end with 5 where {why}")
        with open(program.log.name) as log:
            said = log.read()
        check("klotterin: Klotterin does not start: the lock that keeps it to one copy per user "
              f"cannot be made: {why}.\n" in said, f"the program said {said[-400:]!r}")
        check(not os.path.lexists(planted), "the lock was made through the link")


@CASES.add(WINE)
def program_file_names_product_and_version(desktop):
    """What Explorer's Properties show: the version resource as Windows reads it."""
    result = desktop.probe_run("version", desktop.windows_path(desktop.exe))
    check(result.returncode == 0, f"no version resource could be read ({result.returncode})")
    values = dict(line.split("=", 1) for line in result.stdout.splitlines() if "=" in line)
    expected = {
        "ProductName": "Klotterin",
        "FileDescription": "Klotterin desktop toy",
        "FileVersion": desktop.version,
        "ProductVersion": desktop.version,
        "LegalCopyright": "Copyright (C) 2026 the Klotterin developers",
        "OriginalFilename": os.path.basename(desktop.exe),
        "FixedFileVersion": desktop.version + ".0",
        "FixedProductVersion": desktop.version + ".0",
    }
    wrong = {name: values.get(name) for name, value in expected.items()
             if values.get(name) != value}
    check(not wrong, f"the version resource differs from {expected}: {wrong}")
