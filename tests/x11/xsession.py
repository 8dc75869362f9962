"""What the tests on a real X server share: an Xvfb on a display it picks
itself, a program's own HOME and XDG folders, a process's output read line by
line, and ending the processes a test started, by their ids."""

import os
import queue
import subprocess
import threading
import time

DEADLINE = 30


def start_xvfb(*extra):
    """Xvfb (with `extra` arguments) on a display it picks itself
    (-displayfd): answers the process and the display's name."""
    read, write = os.pipe()
    proc = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x800x24", "-nolisten", "tcp",
                             *extra], pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    with os.fdopen(read) as pipe:
        number = pipe.readline().strip()
    if not number:
        terminate(proc)
        raise AssertionError("Xvfb could not start")
    return proc, f":{number}"


def terminate(proc, grace=10):
    """Terminates the process, killing it if it is still there after `grace`
    seconds. Terminated, not killed: Xvfb then removes its lock and socket files."""
    proc.terminate()
    try:
        proc.wait(timeout=grace)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


def end_driven(proc, grace=15):
    """A program driven on its standard input ends when that input closes;
    killed if it is still there after `grace` seconds."""
    if proc.poll() is None:
        proc.stdin.close()
        try:
            proc.wait(timeout=grace)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
    proc.stdout.close()


def private_env(root, base):
    """`base` with HOME and the XDG folders under `root` (made here) and no
    session bus: a program run with it touches none of the user's files."""
    env = {k: v for k, v in base.items() if not k.startswith("XDG_") and k != "DBUS_SESSION_BUS_ADDRESS"}
    for name in ("home", "config", "data", "cache", "state", "run"):
        os.makedirs(os.path.join(root, name), mode=0o700, exist_ok=True)
    env.update(HOME=os.path.join(root, "home"), XDG_CONFIG_HOME=os.path.join(root, "config"),
               XDG_DATA_HOME=os.path.join(root, "data"), XDG_CACHE_HOME=os.path.join(root, "cache"),
               XDG_STATE_HOME=os.path.join(root, "state"), XDG_RUNTIME_DIR=os.path.join(root, "run"))
    return env


class Lines:
    """A process's output, read on a thread of its own line by line as written."""

    def __init__(self, name, stream):
        self.name = name
        self.queue = queue.Queue()
        threading.Thread(target=self._read, args=(stream,), daemon=True).start()

    def _read(self, stream):
        for text in stream:
            self.queue.put(text.rstrip("\n"))

    def next(self, match, what, deadline=DEADLINE):
        """The next line `match` accepts, passing over the others; fails when
        none comes within `deadline` seconds."""
        end_at = time.monotonic() + deadline
        while True:
            left = end_at - time.monotonic()
            try:
                if left <= 0:
                    raise queue.Empty
                line = self.queue.get(timeout=left)
            except queue.Empty:
                raise AssertionError(f"{self.name} wrote no {what} within {deadline} s") from None
            if match(line):
                return line
