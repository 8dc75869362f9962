"""Drives jorvabel-headless over its line protocol (docs/headless.md).

Each Headless runs the program with a fresh HOME and XDG_* directories under
one temporary root (or a root shared with another instance), reads every
output line on a thread and lets a test wait for answers and events with a
deadline.
"""

import json
import os
import queue
import subprocess
import tempfile
import threading
import time

BINARY_ENV = "JORVABEL_HEADLESS"
IDENTIFIER = "com.jorvabel.app"


class Reply:
    """One answer: `ok` is True for {"ok":…}, and `value` is the result or the error."""

    def __init__(self, line):
        self.line = line
        self.ok = "ok" in line
        self.value = line["ok"] if self.ok else line.get("err")

    def __repr__(self):
        return f"Reply({json.dumps(self.line)})"


class Dirs:
    """The per-test HOME and XDG_* directories."""

    def __init__(self, root=None):
        self._tmp = None
        if root is None:
            self._tmp = tempfile.TemporaryDirectory(prefix="jorvabel-headless-")
            root = self._tmp.name
        self.root = root
        self.home = os.path.join(root, "home")
        self.data_home = os.path.join(root, "data")
        self.cache_home = os.path.join(root, "cache")
        self.state_home = os.path.join(root, "state")
        self.runtime_dir = os.path.join(root, "run")
        for d in (self.home, self.data_home, self.cache_home, self.state_home):
            os.makedirs(d, exist_ok=True)
        os.makedirs(self.runtime_dir, mode=0o700, exist_ok=True)
        # More variables for the program, set after the XDG_* of the caller's
        # environment are removed (XDG_DATA_DIRS, for one).
        self.extra_env = {}
        # Variables the program must not see at all.
        self.unset_env = []

    @property
    def data_dir(self):
        return os.path.join(self.data_home, IDENTIFIER)

    @property
    def cache_dir(self):
        return os.path.join(self.cache_home, IDENTIFIER)

    @property
    def log_dir(self):
        return os.path.join(self.state_home, IDENTIFIER, "logs")

    @property
    def log_path(self):
        return os.path.join(self.log_dir, "Jorvabel.log")

    @property
    def database_path(self):
        return os.path.join(self.data_dir, "jorvabel.db")

    def env(self):
        env = {k: v for k, v in os.environ.items() if not k.startswith("XDG_")}
        env.update(HOME=self.home, XDG_DATA_HOME=self.data_home, XDG_CACHE_HOME=self.cache_home,
                   XDG_STATE_HOME=self.state_home, XDG_RUNTIME_DIR=self.runtime_dir)
        env.update(self.extra_env)
        for name in self.unset_env:
            env.pop(name, None)
        return env

    def log_lines(self):
        try:
            with open(self.log_path, encoding="utf-8", errors="replace") as f:
                return f.read().splitlines()
        except FileNotFoundError:
            return []

    def cleanup(self):
        if self._tmp is not None:
            self._tmp.cleanup()


def binary():
    path = os.environ.get(BINARY_ENV)
    if not path:
        raise RuntimeError(f"set {BINARY_ENV} to the jorvabel-headless executable")
    return path


class Headless:
    """One running jorvabel-headless.

    start() waits for the ready line; call() and ctl() send a line and wait
    for its answer; events() and wait_event() see the events in order.
    """

    def __init__(self, dirs=None, args=(), wait_ready=True, timeout=10, program=None):
        self.dirs = dirs or Dirs()
        self._own_dirs = dirs is None
        self.proc = subprocess.Popen([program or binary(), *args], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, env=self.dirs.env(), cwd=self.dirs.root)
        self._lock = threading.Condition()
        self._answers = {}
        self._events = []
        self._other = []
        self._next_id = 1
        self.stderr_lines = []
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()
        self._err_reader = threading.Thread(target=self._read_stderr, daemon=True)
        self._err_reader.start()
        self.ready = None
        if wait_ready:
            self.ready = self.wait_ready(timeout)

    # ---- output ----
    def _read(self):
        for raw in self.proc.stdout:
            line = json.loads(raw)
            with self._lock:
                if "event" in line:
                    self._events.append(line)
                elif "id" in line and ("ok" in line or "err" in line):
                    self._answers[json.dumps(line["id"])] = line
                else:
                    self._other.append(line)
                self._lock.notify_all()
        with self._lock:
            self._lock.notify_all()

    def _read_stderr(self):
        for raw in self.proc.stderr:
            self.stderr_lines.append(raw.decode("utf-8", "replace").rstrip("\n"))

    def _wait(self, predicate, timeout, what):
        deadline = time.monotonic() + timeout
        with self._lock:
            while True:
                found = predicate()
                if found is not None:
                    return found
                left = deadline - time.monotonic()
                if left <= 0:
                    raise TimeoutError(f"no {what} within {timeout} s; stderr: {self.stderr_lines[-5:]}")
                self._lock.wait(left)

    def wait_ready(self, timeout=10, count=1):
        """Waits for the `count`th ready line (a restart writes one more); answers it."""
        return self._wait(lambda: (lambda ready: ready[count - 1] if len(ready) >= count else None)(
            [line for line in self._other if "ready" in line]), timeout, f"ready line {count}")

    # ---- input ----
    def send_raw(self, text):
        self.proc.stdin.write(text.encode() + b"\n")
        self.proc.stdin.flush()

    def _send(self, message):
        with self._lock:
            ident = self._next_id
            self._next_id += 1
        self.send_raw(json.dumps({"id": ident, **message}))
        return ident

    def answer(self, ident, timeout=10):
        key = json.dumps(ident)
        return Reply(self._wait(lambda: self._answers.get(key), timeout, f"answer to {ident}"))

    def send_call(self, cmd, args=None, window=None):
        message = {"cmd": cmd, "args": {} if args is None else args}
        if window is not None:
            message["window"] = window
        return self._send(message)

    def call(self, cmd, args=None, window=None, timeout=10):
        return self.answer(self.send_call(cmd, args, window), timeout)

    def send_ctl(self, verb, **fields):
        return self._send({"ctl": verb, **fields})

    def ctl(self, verb, timeout=10, **fields):
        return self.answer(self.send_ctl(verb, **fields), timeout)

    def copy(self, text, type="UTF8_STRING"):
        """Another program copies `text`; answers the id of the clip it makes.
        The watcher takes the clipboard as it finds it when its thread first
        runs, so a copy made before that is no change: when none is seen,
        the copy is made once more."""
        count = len(self.events("history_changed")) + 1
        for attempt in range(2):
            reply = self.ctl("pasteboard", contents=[{"type": type, "text": text}])
            assert reply.ok, reply
            try:
                return self.wait_event("history_changed", count=count,
                                       timeout=3 if attempt == 0 else 10)[-1]["payload"]["latest_id"]
            except TimeoutError:
                if attempt == 1:
                    raise

    def inspect(self):
        reply = self.ctl("inspect")
        assert reply.ok, reply
        return reply.value

    # ---- events ----
    def events(self, name=None):
        with self._lock:
            return [e for e in self._events if name is None or e["event"] == name]

    def wait_event(self, name, count=1, timeout=10):
        return self._wait(lambda: (lambda es: es if len(es) >= count else None)(
            [e for e in self._events if e["event"] == name]), timeout, f"{count} {name} event(s)")

    def wait_log(self, text, timeout=10):
        """Waits until a log line contains `text`; answers that line."""
        deadline = time.monotonic() + timeout
        while True:
            for line in self.dirs.log_lines():
                if text in line:
                    return line
            if time.monotonic() > deadline:
                raise TimeoutError(f"no log line with {text!r} within {timeout} s")
            with self._lock:
                self._lock.wait(0.02)

    # ---- end ----
    def close(self, timeout=10):
        """Ends input and answers the exit status."""
        if self.proc.stdin and not self.proc.stdin.closed:
            try:
                self.proc.stdin.close()
            except BrokenPipeError:
                pass
        try:
            return self.wait_exit(timeout)
        finally:
            if self.proc.poll() is None:
                self.proc.kill()
                self.wait_exit()

    def wait_exit(self, timeout=10):
        """Waits for the process to end; answers its status once all output is read."""
        status = self.proc.wait(timeout)
        self._reader.join(timeout)
        self._err_reader.join(timeout)
        for pipe in (self.proc.stdout, self.proc.stderr):
            if pipe and not pipe.closed:
                pipe.close()
        return status

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        if self.proc.stdin and not self.proc.stdin.closed:
            try:
                self.proc.stdin.close()
            except BrokenPipeError:
                pass
        if self._own_dirs:
            self.dirs.cleanup()
