"""The Debian package as a person installs it: apt installs it, the installed klotterin runs on
a display of its own and saves its scene at SIGTERM, man finds its page, the icon theme finds
its icon by name in every size, apt removes it again.

    apt_install.py PACKAGE.deb

It changes the machine, so it runs only as root and only where no klotterin package is
installed (exit 77 otherwise), one at a time on the machine, and removes what it installed
whatever happens.
"""

import fcntl
import os
import subprocess
import sys

import gi

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from checks import Failure, check  # noqa: E402
from x11_desktop import X11Desktop  # noqa: E402

INSTALLED = "/usr/bin/klotterin"
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
SKIP = 77


def apt_get(*args):
    # Another apt on the machine may hold the lock for a while.
    return subprocess.run(["apt-get", "-y", "-q", "-o", "DPkg::Lock::Timeout=600", *args],
                          capture_output=True, text=True, timeout=900,
                          env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"))


def installed():
    result = subprocess.run(["dpkg-query", "-W", "-f=${Status}", "klotterin"],
                            capture_output=True, text=True)
    return "install ok installed" in result.stdout


def icons_found():
    """Where GTK's icon theme finds the icon named klotterin, by size, as a tray host or a
    panel looks it up."""
    gi.require_version("Gtk", "3.0")
    from gi.repository import Gtk
    theme = Gtk.IconTheme.new()
    theme.set_custom_theme("hicolor")
    found = {}
    for size in ICON_SIZES:
        icon = theme.lookup_icon("klotterin", size, 0)
        found[size] = icon.get_filename() if icon else None
    return found


def run_installed(artifacts):
    with X11Desktop(INSTALLED, artifacts, "apt-installed") as desktop:
        program = desktop.start_and_wait_for_window()
        desktop.wait_for_rest()
        desktop.terminate(program.process)
        code = program.wait(60)
        check(code == 0, f"the installed klotterin exited with {code} at SIGTERM")
        check(os.path.isfile(desktop.path("gamestate.klot")),
              "the installed klotterin saved no scene")


def install_run_remove(package, artifacts):
    result = apt_get("install", "--no-install-recommends", os.path.abspath(package))
    check(result.returncode == 0, f"apt-get install failed:\n{result.stdout}{result.stderr}")
    check(os.access(INSTALLED, os.X_OK), f"apt installed no {INSTALLED}")
    page = subprocess.run(["man", "-w", "klotterin"], capture_output=True, text=True).stdout
    check(page.strip() == "/usr/share/man/man1/klotterin.1.gz", f"man finds {page!r}")
    expected = {size: f"/usr/share/icons/hicolor/{size}x{size}/apps/klotterin.png"
                for size in ICON_SIZES}
    found = icons_found()
    check(found == expected, f"the icon theme finds {found}")
    run_installed(artifacts)
    result = apt_get("remove", "klotterin")
    check(result.returncode == 0, f"apt-get remove failed:\n{result.stdout}{result.stderr}")
    check(not installed() and not os.path.exists(INSTALLED), "apt-get remove left the program")


def main():
    package, artifacts = sys.argv[1], sys.argv[2] if len(sys.argv) > 2 else None
    if os.geteuid() != 0:
        print("skipped: installing a package needs root")
        return SKIP
    with open("/tmp/klotterin-apt-install.lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if installed():
            print("skipped: a klotterin package is installed on this machine already")
            return SKIP
        try:
            install_run_remove(package, artifacts)
        except Failure as failure:
            print(f"FAILED: {failure}")
            return 1
        finally:
            if installed():
                apt_get("remove", "klotterin")
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
