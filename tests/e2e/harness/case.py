"""The test case class the test files derive from, the run they share, and their main()."""

import argparse
import atexit
import os
import shutil
import signal
import sys
import tempfile
import time
import unittest

from .dravel import Dravel
from .session import DEFAULT_KIND, KINDS, make_session

BINARY_VARIABLE = "DRAVEL_E2E_BINARY"
SESSION_VARIABLE = "DRAVEL_E2E_SESSION"
KEEP_VARIABLE = "DRAVEL_E2E_KEEP"


class Run:
    """What the tests of one process share: the executable, a temporary directory and the
    session in it, started when the first test needs it and ended when the process ends."""

    executable = os.environ.get(BINARY_VARIABLE)
    kind = os.environ.get(SESSION_VARIABLE, DEFAULT_KIND)
    keep = os.environ.get(KEEP_VARIABLE) == "1"
    _current = None

    def __init__(self):
        if not self.executable:
            raise RuntimeError(f"no executable to test: pass --dravel or set {BINARY_VARIABLE}")
        self.root = tempfile.mkdtemp(prefix="dravel-e2e-")
        self.session = make_session(self.kind, self.root)
        atexit.register(self.end)
        self.session.start()

    @classmethod
    def current(cls):
        if cls._current is None:
            cls._current = cls()
        return cls._current

    def end(self):
        self.session.stop()
        if self.keep:
            print(f"kept {self.root}", flush=True)
        else:
            shutil.rmtree(self.root, ignore_errors=True)

    @classmethod
    def end_current(cls):
        if cls._current is not None:
            atexit.unregister(cls._current.end)
            cls._current.end()
            cls._current = None


class DravelTestCase(unittest.TestCase):
    """A test of the real program: self.dravel() makes a program with a directory of the test's
    own (self.work), ended when the test ends; self.session is the session it runs in. A test
    that fails shows the output of the programs it started."""

    @classmethod
    def setUpClass(cls):
        cls.session = Run.current().session

    def setUp(self):
        self.work = os.path.join(Run.current().root, self.id().split(".", 1)[-1])
        os.makedirs(self.work)
        self.programs = []

    def dravel(self, name="run", **kwargs):
        """A program in self.work/name; Dravel's arguments: data, settings, extra_env."""
        program = Dravel(self.session, Run.current().executable, os.path.join(self.work, name),
                         **kwargs)
        self.programs.append(program)
        self.addCleanup(program.stop)
        return program

    def run(self, result=None):
        problems = (lambda: len(result.failures) + len(result.errors)) if result else (lambda: 0)
        before = problems()
        outcome = super().run(result)
        if problems() > before:
            self.dump_logs()
        return outcome

    def dump_logs(self):
        for program in getattr(self, "programs", ()):
            if os.path.exists(program.log_path):
                with open(program.log_path, errors="replace") as f:
                    tail = f.read()[-3000:]
                if tail.strip():
                    print(f"--- output of {program.log_name} ---\n{tail}", flush=True)


class _TimedResult(unittest.TextTestResult):
    def startTest(self, test):
        self._started = time.monotonic()
        super().startTest(test)

    def stopTest(self, test):
        super().stopTest(test)
        self.stream.writeln(f"    {test.id()}: {time.monotonic() - self._started:.1f} s")
        self.stream.flush()


def _interrupted(signum, frame):
    raise KeyboardInterrupt(f"stopped by signal {signum}")


def main():
    """Runs the test file's tests: --dravel and --session, the rest is unittest's arguments
    (test names, -k PATTERN, -f)."""
    parser = argparse.ArgumentParser(description="Dravel's end-to-end tests", add_help=False)
    parser.add_argument("--dravel", default=Run.executable, help="the dravel executable to test")
    parser.add_argument("--session", choices=sorted(KINDS), default=Run.kind,
                        help="the kind of desktop session to run in")
    parser.add_argument("--keep", action="store_true", default=Run.keep,
                        help="keep the temporary directory")
    args, rest = parser.parse_known_args()
    if not args.dravel:
        print(f"cannot run: no executable given (--dravel or {BINARY_VARIABLE})", file=sys.stderr)
        return 2
    executable = os.path.abspath(args.dravel)
    if not os.access(executable, os.X_OK):
        print(f"cannot run: {executable} is not an executable", file=sys.stderr)
        return 2
    missing = KINDS[args.session].missing_packages()
    if missing:
        print(f"cannot run: the Debian packages {' '.join(missing)} are missing "
              "(scripts/install-deps.sh installs them)", file=sys.stderr)
        return 2
    Run.executable, Run.kind, Run.keep = executable, args.session, args.keep
    for signum in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(signum, _interrupted)
    try:
        runner = unittest.TextTestRunner(verbosity=2, descriptions=False,
                                         resultclass=_TimedResult)
        program = unittest.main(module="__main__", argv=[sys.argv[0]] + rest,
                                testRunner=runner, exit=False)
    finally:
        Run.end_current()
    result = program.result
    return 0 if result.wasSuccessful() and result.testsRun else 1
