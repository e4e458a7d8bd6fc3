"""Waits on the progress the native program publishes of itself (its passes, and whether it
rests waiting for input), whichever way its desktop reads it."""

from checks import check, wait_for


class PublishedProgress:
    """For a desktop whose progress() returns the program's progress, or None."""

    def wait_for_passes(self, passes):
        """Returns once the program has run that many passes, or rests with nothing to do."""
        start = self.progress()
        check(start is not None, "the program shows no progress")
        wait_for(lambda: (lambda now: now and (now.passes >= start.passes + passes or
                                               now.resting))(self.progress()),
                 120, f"{passes} passes")

    def wait_for_rest(self, timeout=60):
        """Returns the screen once the program rests waiting for input."""
        wait_for(lambda: (lambda now: now and now.resting)(self.progress()), timeout,
                 "the program to rest")
        return self.screenshot()
