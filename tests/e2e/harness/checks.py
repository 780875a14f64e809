"""Waiting for the program, and failing with a message that says what was awaited."""

import time


class TestFailure(AssertionError):
    """A check of the harness failed; unittest reports it as a failure, not an error."""


def check(condition, message):
    if not condition:
        raise TestFailure(message)


def check_equal(actual, expected, what):
    if actual != expected:
        raise TestFailure(f"{what}: expected {expected!r}, got {actual!r}")


def wait_for(condition, timeout=10.0, what="condition", interval=0.05):
    """Polls condition() until it returns a true value, which is returned; fails after timeout
    seconds, naming what was awaited and the last value seen (or the last error raised)."""
    deadline = time.monotonic() + timeout
    last = None
    while True:
        try:
            value = condition()
            if value:
                return value
            last = value
        except Exception as e:  # the object may not be there yet, or be going away
            last = e
        if time.monotonic() > deadline:
            raise TestFailure(f"timed out after {timeout:g} s waiting for {what} (last: {last!r})")
        time.sleep(interval)


def wait_equal(get, expected, what, timeout=10.0):
    """Waits until get() returns expected; a failure shows the last value it returned."""
    last = []

    def condition():
        last[:] = [get()]
        return last[0] == expected

    try:
        wait_for(condition, timeout, what)
    except TestFailure as failure:
        got = repr(last[0]) if last else str(failure)
        raise TestFailure(f"timed out after {timeout:g} s waiting for {what}: expected "
                          f"{expected!r}, last got {got}") from None
