"""Every place a Linux user reads the version says the project's: the Debian package, its
changelog's newest entry, the AppStream metadata's newest release, the manual page and the
program's --version.

    versions_agree.py VERSION PACKAGE.deb PROGRAM

The Windows program's version resource and the installer's are checked where they run, under
Wine (the end-to-end and installer cases).
"""

import gzip
import glob
import os
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree


def version_key(text):
    return [int(part) for part in re.findall(r"\d+", text)]


def newest_release(metainfo):
    releases = ElementTree.parse(metainfo).getroot().findall("./releases/release")
    return max((release.get("version") for release in releases), key=version_key, default=None)


def changelog_version(changelog):
    with gzip.open(changelog, "rt") as text:
        match = re.match(r"klotterin \(([^)]+)\)", text.readline())
    return match.group(1) if match else None


def manual_version(page):
    with gzip.open(page, "rt") as text:
        match = re.search(r'^\.TH KLOTTERIN 1 "[^"]*" "Klotterin ([^"]+)"', text.read(), re.M)
    return match.group(1) if match else None


def program_version(program, folder):
    """What --version prints, with no display to open: a program that took no --version would
    end at once for want of one, rather than start."""
    env = {key: value for key, value in os.environ.items()
           if key not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env.update(XDG_RUNTIME_DIR=folder, XDG_DATA_HOME=folder, XDG_CONFIG_HOME=folder)
    try:
        result = subprocess.run([program, "--version"], env=env, capture_output=True, text=True,
                                timeout=30)
    except subprocess.TimeoutExpired:
        return "no answer within 30 s"
    match = re.search(r"\b(\d+\.\d+\.\d+)\b", result.stdout)
    if result.returncode != 0 or not match:
        return f"exit {result.returncode}: {(result.stdout + result.stderr).strip()[:200]!r}"
    return match.group(1)


def main():
    version, package, program = sys.argv[1:4]
    with tempfile.TemporaryDirectory() as scratch:
        root = os.path.join(scratch, "root")
        subprocess.run(["dpkg-deb", "-x", package, root], check=True)
        metainfo = glob.glob(os.path.join(root, "usr/share/metainfo/*.metainfo.xml"))
        found = {
            "the package": subprocess.run(["dpkg-deb", "-f", package, "Version"], check=True,
                                          capture_output=True, text=True).stdout.strip(),
            "the changelog's newest entry": changelog_version(
                os.path.join(root, "usr/share/doc/klotterin/changelog.gz")),
            "the metainfo's newest release": newest_release(metainfo[0]) if metainfo else None,
            "the manual page": manual_version(
                os.path.join(root, "usr/share/man/man1/klotterin.1.gz")),
            "klotterin --version": program_version(program, scratch),
        }
    wrong = {place: said for place, said in found.items() if said != version}
    for place, said in wrong.items():
        print(f"{place} says {said}, the project {version}")
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
