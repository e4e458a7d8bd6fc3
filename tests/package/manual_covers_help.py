"""The manual page names every option and command that `klotterin --help` lists, and lists no
option the program does not take: the two are written apart and drift apart otherwise.

    manual_covers_help.py PACKAGE.deb PROGRAM
"""

import os
import re
import subprocess
import sys
import tempfile

OPTION = re.compile(r"--[a-z][a-z0-9-]*")


def main():
    package, program = sys.argv[1:3]
    env = {key: value for key, value in os.environ.items()
           if key not in ("DISPLAY", "WAYLAND_DISPLAY")}
    try:
        result = subprocess.run([program, "--help"], env=env, capture_output=True, text=True,
                                timeout=30)
    except subprocess.TimeoutExpired:
        result = None
    if result is None or result.returncode != 0 or "--help" not in result.stdout:
        print("klotterin --help prints no help:",
              "no answer within 30 s" if result is None else repr(result.stdout + result.stderr))
        return 1
    with tempfile.TemporaryDirectory() as scratch:
        subprocess.run(["dpkg-deb", "-x", package, scratch], check=True)
        page = os.path.join(scratch, "usr/share/man/man1/klotterin.1.gz")
        page = subprocess.run(["man", "-l", page], env=dict(os.environ, MANWIDTH="200"),
                              capture_output=True, text=True, check=True).stdout
    # man hyphenates and may mark the minus signs; compare plain text.
    page = page.replace("\u2010", "-").replace("\u2212", "-")
    in_help, in_page = set(OPTION.findall(result.stdout)), set(OPTION.findall(page))
    status = 0
    for option in sorted(in_help - in_page):
        print(f"the manual page does not name {option}, which --help lists")
        status = 1
    for option in sorted(in_page - in_help):
        print(f"the manual page names {option}, which --help does not list")
        status = 1
    return status


if __name__ == "__main__":
    sys.exit(main())
