#!/usr/bin/python3
"""A save survives a power cut right after it: the new file's bytes reach the disk before it
takes the file's name, and the folder, which records the name, reaches the disk after. Read
from the system calls of the headless driver's save, traced with strace.

    durable_save.py DRIVER
"""

import os
import re
import subprocess
import sys
import tempfile

CALL = re.compile(r'^\d+\s+(\w+)\((.*)\)\s+=\s+(-?\d+)')


# What ctest counts as skipped: a machine that lets no process trace another.
SKIPPED = 77


class CannotTrace(Exception):
    pass


def traced_calls(driver, work, target):
    log = os.path.join(work, "trace")
    # LeakSanitizer does not run under a tracer.
    env = dict(os.environ, XDG_DATA_HOME=os.path.join(work, "data"),
               ASAN_OPTIONS="detect_leaks=0")
    run = subprocess.run(["strace", "-f", "-qq", "-o", log, "-e",
                          "trace=openat,rename,renameat,renameat2,fsync",
                          driver, "--fresh", "--frames", "1", "--out",
                          os.path.join(work, "frame.png"), "--save", target],
                         env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                         timeout=120)
    if run.returncode != 0 and "ptrace" in run.stderr.lower():
        raise CannotTrace(run.stderr.strip())
    if run.returncode != 0:
        raise RuntimeError(f"the traced driver failed: {run.stderr.strip()}")
    with open(log, encoding="utf-8", errors="replace") as lines:
        return [m.groups() for m in map(CALL.match, lines) if m]


def faults(calls, target):
    """What keeps the save from being durable, as sentences; none when it is."""
    folder = os.path.dirname(target)
    temporary = None
    renamed_at = None
    for i, (name, arguments, result) in enumerate(calls):
        if name == "openat" and f'"{target}.tmp' in arguments and result != "-1":
            temporary = (result, i)
        if name.startswith("rename") and f'"{target}"' in arguments and result == "0":
            renamed_at = i
    if temporary is None or renamed_at is None:
        return [f"no temporary was opened and renamed to {target}"]
    found = []
    fd, opened_at = temporary
    if ("fsync", fd, "0") not in calls[opened_at:renamed_at]:
        found.append("the temporary was not synced before the rename")
    folder_fds = [result for name, arguments, result in calls[renamed_at:]
                  if name == "openat" and f'"{folder}"' in arguments and "O_DIRECTORY" in arguments]
    if not any(("fsync", fd, "0") in calls[renamed_at:] for fd in folder_fds):
        found.append(f"the folder {folder} was not synced after the rename")
    return found


def main(arguments):
    if len(arguments) != 1:
        print(__doc__, file=sys.stderr)
        return 2
    with tempfile.TemporaryDirectory(prefix="klotterin-durable-") as work:
        target = os.path.join(work, "scene.klot")
        try:
            found = faults(traced_calls(arguments[0], work, target), target)
        except CannotTrace as why:
            print(f"skipped: strace cannot trace here ({why})")
            return SKIPPED
    for fault in found:
        print("FAILED:", fault)
    if not found:
        print("passed")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
