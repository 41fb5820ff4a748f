"""A private desktop session for driving the real program through the accessibility bus.

Starts a virtual X server, a session message bus and the accessibility bus launcher, each in a process group
of its own, and ends every process it started (and whatever those started) when the session closes.
"""

import ctypes
import os
import shutil
import signal
import subprocess
import tempfile
import time

SKIP = 77

BUS_LAUNCHERS = (
    "/usr/libexec/at-spi-bus-launcher",
    "/usr/lib/at-spi2-core/at-spi-bus-launcher",
    "/usr/lib/x86_64-linux-gnu/at-spi-bus-launcher",
)


class Skip(Exception):
    """The machine lacks a tool the session needs; the reason says which."""


def missing_tools():
    """Names the first missing piece, or returns None when everything is present."""
    for tool in ("Xvfb", "dbus-daemon"):
        if shutil.which(tool) is None:
            return f"{tool} is not installed"
    if bus_launcher() is None:
        return "at-spi-bus-launcher is not installed (Debian package at-spi2-core)"
    try:
        import gi

        gi.require_version("Atspi", "2.0")
        import importlib.util

        if importlib.util.find_spec("pyatspi") is None:
            raise ImportError("pyatspi")
    except (ImportError, ValueError):
        return "pyatspi is not available to this Python (Debian package python3-pyatspi)"
    return None


def bus_launcher():
    for path in BUS_LAUNCHERS:
        if os.access(path, os.X_OK):
            return path
    return None


def children_of(pid):
    """Every live descendant of pid, read from /proc."""
    parents = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat", "rb") as stat:
                fields = stat.read().rsplit(b")", 1)[1].split()
            parents.setdefault(int(fields[1]), []).append(int(entry))
        except (OSError, IndexError, ValueError):
            continue
    found = []
    pending = [pid]
    while pending:
        for child in parents.get(pending.pop(), []):
            found.append(child)
            pending.append(child)
    return found


def adopt_orphans():
    """Makes this process the parent of every orphaned descendant (the buses' own helpers), so that it can
    end and reap them, instead of leaving them to an init process that may never reap."""
    PR_SET_CHILD_SUBREAPER = 36
    try:
        ctypes.CDLL(None, use_errno=True).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)
    except (OSError, AttributeError):
        pass


def end_adopted():
    """Ends and reaps whatever still runs below this process."""
    for pid in children_of(os.getpid()):
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
    while True:
        try:
            pid, _ = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            return
        if pid == 0:
            time.sleep(0.05)
            if not children_of(os.getpid()):
                return


class Session:
    """Use as a context manager; env is the environment for programs shown on this desktop."""

    def __init__(self, timeout=15.0):
        self.timeout = timeout
        self.folder = tempfile.mkdtemp(prefix="quillbrook-a11y-")
        self.processes = []
        self.env = dict(os.environ)

    def __enter__(self):
        adopt_orphans()
        try:
            self._start_display()
            self._start_session_bus()
            self._start_accessibility_bus()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def start(self, command, env=None, **options):
        """Starts a process that the session ends when it closes."""
        process = subprocess.Popen(
            command,
            env=env if env is not None else self.env,
            start_new_session=True,
            **options,
        )
        self.processes.append(process)
        return process

    def _start_display(self):
        reader, writer = os.pipe()
        try:
            self.start(
                ["Xvfb", "-displayfd", str(writer), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"],
                pass_fds=(writer,),
                stdout=subprocess.DEVNULL,
                stderr=subprocess.DEVNULL,
            )
            os.close(writer)
            writer = -1
            number = self._read_line(reader, "Xvfb did not report its display")
        finally:
            if writer >= 0:
                os.close(writer)
            os.close(reader)
        self.env["DISPLAY"] = ":" + number
        self.env.pop("WAYLAND_DISPLAY", None)

    def _start_session_bus(self):
        process = self.start(
            ["dbus-daemon", "--session", "--nofork", "--print-address=1"],
            stdout=subprocess.PIPE,
            stderr=subprocess.DEVNULL,
        )
        address = self._read_line(process.stdout.fileno(), "dbus-daemon did not report its address")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address
        runtime = os.path.join(self.folder, "runtime")
        os.mkdir(runtime, 0o700)
        self.env["XDG_RUNTIME_DIR"] = runtime

    def _start_accessibility_bus(self):
        self.start(
            [bus_launcher(), "--launch-immediately"],
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
        )
        self.env["NO_AT_BRIDGE"] = "0"
        # The launcher answers on the session bus once its own bus is up.
        deadline = time.monotonic() + self.timeout
        while time.monotonic() < deadline:
            probe = subprocess.run(
                ["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                 "org.a11y.Bus.GetAddress"],
                env=self.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=self.timeout,
            ) if shutil.which("dbus-send") else None
            if probe is None or probe.returncode == 0:
                return
            time.sleep(0.1)
        raise RuntimeError("the accessibility bus did not start")

    def _read_line(self, fd, failure):
        deadline = time.monotonic() + self.timeout
        data = b""
        os.set_blocking(fd, False)
        while time.monotonic() < deadline:
            try:
                chunk = os.read(fd, 4096)
            except BlockingIOError:
                chunk = None
            if chunk == b"":
                break
            if chunk:
                data += chunk
                if b"\n" in data:
                    return data.split(b"\n", 1)[0].decode().strip()
            time.sleep(0.02)
        raise RuntimeError(failure)

    def close(self):
        # The newest first: the program before the buses it talks to, the display last.
        for process in reversed(self.processes):
            end_process_tree(process)
        self.processes.clear()
        end_adopted()
        shutil.rmtree(self.folder, ignore_errors=True)


def end_process_tree(process, grace=3.0):
    """Ends a started process and every descendant it has, by process id."""
    family = [process.pid] + children_of(process.pid)
    for stop in (signal.SIGTERM, signal.SIGKILL):
        for pid in family:
            try:
                os.kill(pid, stop)
            except ProcessLookupError:
                pass
        try:
            process.wait(timeout=grace)
        except subprocess.TimeoutExpired:
            pass
    if process.stdout is not None:
        process.stdout.close()
