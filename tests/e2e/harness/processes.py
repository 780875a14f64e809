"""Starting and ending the processes of a run, so that none outlives it."""

import os
import select
import shutil
import signal
import subprocess
import time

from .checks import check


def session_members(sid):
    """The live processes of session sid, read from /proc."""
    members = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat", "rb") as f:
                stat = f.read().decode("latin-1")
        except OSError:
            continue
        # pid (comm) state ppid pgrp session ...; comm may hold blanks and parentheses.
        fields = stat[stat.rfind(")") + 2:].split()
        if len(fields) > 3 and fields[0] != "Z" and int(fields[3]) == sid:
            members.append(int(entry))
    return members


def signal_all(pids, signum):
    for pid in pids:
        try:
            os.kill(pid, signum)
        except ProcessLookupError:
            pass


class Processes:
    """Every process the run starts. Each leads a session of its own, so that it and whatever
    it starts (the session bus starts the accessibility bus and registry, which detach) are
    found and ended by their process ids, and nothing else is touched."""

    def __init__(self, log_dir):
        self.log_dir = log_dir
        self.started = []

    def spawn(self, name, argv, env, pass_fds=(), cwd=None, pipes=False):
        """Starts argv, its output in the log name.log; with pipes, its standard input and
        output are pipes of the caller's (proc.stdin, proc.stdout) and only its errors go to
        the log."""
        # Should this driver itself be killed, the kernel ends what it started (setpriv execs
        # the program with the parent death signal set); the session bus's own children end
        # with it.
        if shutil.which("setpriv"):
            argv = ["setpriv", "--pdeathsig", "KILL", "--"] + list(argv)
        with open(os.path.join(self.log_dir, f"{name}.log"), "ab") as log:
            proc = subprocess.Popen(argv, env=env,
                                    stdin=subprocess.PIPE if pipes else subprocess.DEVNULL,
                                    stdout=subprocess.PIPE if pipes else log,
                                    stderr=log if pipes else subprocess.STDOUT,
                                    pass_fds=pass_fds, cwd=cwd, start_new_session=True)
        self.started.append(proc)
        return proc

    def end(self, proc, grace=5.0):
        """SIGTERM to proc and its session, SIGKILL to what is left of them after grace s."""
        if proc in self.started:
            self.started.remove(proc)
        sid = proc.pid
        signal_all([proc.pid] + session_members(sid), signal.SIGTERM)
        deadline = time.monotonic() + grace
        while (proc.poll() is None or session_members(sid)) and time.monotonic() < deadline:
            time.sleep(0.05)
        signal_all(session_members(sid) + ([proc.pid] if proc.poll() is None else []),
                   signal.SIGKILL)
        try:
            proc.wait(timeout=grace)
        except subprocess.TimeoutExpired:
            pass

    def end_all(self):
        for proc in reversed(list(self.started)):
            self.end(proc)


def read_line(fd, timeout=20.0):
    """The first line a child writes to the pipe fd, which is then closed."""
    data = b""
    deadline = time.monotonic() + timeout
    try:
        while not data.endswith(b"\n"):
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([fd], [], [], left)[0]:
                break
            chunk = os.read(fd, 4096)
            if not chunk:
                break
            data += chunk
    finally:
        os.close(fd)
    check(data.endswith(b"\n"), f"no line from the child's pipe (got {data!r})")
    return data.decode().strip()
