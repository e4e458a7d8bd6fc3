"""The end-to-end cases of one area, each registered for the programs it runs with: the Windows
program under Wine, the native X11 program, or both, when they share the behaviour."""

WINE = "wine"
X11 = "x11"
PROGRAMS = (WINE, X11)

# The exit code that tells CTest a case could not run here (SKIP_RETURN_CODE).
SKIPPED = 77


class Skipped(Exception):
    """The case cannot run on this machine, for the reason given."""


class Case:
    def __init__(self, run, screen):
        self.run = run
        # The X screen's size, when it is not the harness's 1920 x 1080.
        self.screen = screen


class Cases:
    def __init__(self):
        self.by_program = {program: {} for program in PROGRAMS}

    def add(self, *programs, screen=None):
        """A decorator: the case runs, under its own name, on each program given."""
        def register(run):
            for program in programs:
                self.by_program[program][run.__name__] = Case(run, screen)
            return run
        return register
