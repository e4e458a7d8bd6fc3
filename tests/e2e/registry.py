"""The end-to-end cases of one area, each registered for the programs it runs with: the Windows
program under Wine, the native program on X11 or on Wayland; for several of them where they
share the behaviour."""

WINE = "wine"
X11 = "x11"
WAYLAND = "wayland"
PROGRAMS = (WINE, X11, WAYLAND)

# The exit code that tells CTest a case could not run here (SKIP_RETURN_CODE).
SKIPPED = 77


class Skipped(Exception):
    """The case cannot run on this machine, for the reason given."""


class Case:
    def __init__(self, run, options):
        self.run = run
        # What the case's desktop is made with beyond the usual: a screen's size, say.
        self.options = options


class Cases:
    def __init__(self):
        self.by_program = {program: {} for program in PROGRAMS}

    def add(self, *programs, name=None, **options):
        """A decorator: the case runs on each program given, under its own name or the one
        given, on a desktop made with those options."""
        def register(run):
            for program in programs:
                self.by_program[program][name or run.__name__] = Case(run, options)
            return run
        return register
