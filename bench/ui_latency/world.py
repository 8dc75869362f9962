"""What the latency benchmark drives: the display (Xvfb with openbox, through
tests/e2e/desktop.sh, stopped by process id), synthetic input through XTEST
with the moment each event is sent on CLOCK_MONOTONIC, and the real
`jorvabel` driven by control lines on its standard input."""

import ctypes
import json
import os
import queue
import shutil
import subprocess
import tempfile
import threading
import time

IDENTIFIER = "com.jorvabel.app"
# How long a synthetic key or button stays down.
HOLD_S = 0.008
SOURCE = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))
DESKTOP_SCRIPT = os.path.join(SOURCE, "tests", "e2e", "desktop.sh")


def wait_for(condition, what, deadline=30.0, interval=0.005):
    end = time.monotonic() + deadline
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() >= end:
            raise TimeoutError(f"timed out waiting for {what}")
        time.sleep(interval)


def now_ms():
    """CLOCK_MONOTONIC in milliseconds: the clock of the X server's event
    times and of WebKit's page clocks."""
    return time.monotonic_ns() / 1e6


def load_average():
    with open("/proc/loadavg") as load:
        return float(load.read().split()[0])


def process_tree(pid):
    """`pid` and all its descendants: [(pid, name)]."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                text = stat.read()
        except OSError:
            continue
        name = text[text.index("(") + 1:text.rindex(")")]
        parent = int(text[text.rindex(")") + 2:].split()[1])
        children.setdefault(parent, []).append((int(entry), name))
    tree, queue_ = [], [pid]
    with open(f"/proc/{pid}/comm") as comm:
        tree.append((pid, comm.read().strip()))
    while queue_:
        for child in children.get(queue_.pop(), []):
            tree.append(child)
            queue_.append(child[0])
    return tree


def pss_parts_kib(pid):
    """One process's PSS and its anonymous, file-backed and shared-memory
    parts (/proc/PID/smaps_rollup), in KiB: {"Pss", "Pss_Anon", "Pss_File", "Pss_Shmem"}."""
    parts = dict.fromkeys(("Pss", "Pss_Anon", "Pss_File", "Pss_Shmem"), 0)
    with open(f"/proc/{pid}/smaps_rollup") as rollup:
        for line in rollup:
            key = line.split(":", 1)[0]
            if key in parts:
                parts[key] = int(line.split()[1])
    return parts


def memory_line(pid):
    """The PSS of `pid` and every process under it, as one sentence: the
    total, then each process with its anonymous / file / shared-memory parts
    (MiB), and the number of web processes."""
    memory = [(name, pss_parts_kib(child)) for child, name in process_tree(pid)]
    web = sum(1 for name, _ in memory if name.startswith("WebKitWebProces"))
    total = sum(parts["Pss"] for _, parts in memory)
    each = ", ".join(f"{name} {parts['Pss'] / 1024:.0f} = {parts['Pss_Anon'] / 1024:.0f} / "
                     f"{parts['Pss_File'] / 1024:.0f} / {parts['Pss_Shmem'] / 1024:.0f}" for name, parts in memory)
    return (f"PSS of all the program's processes {total / 1024:.0f} MiB ({each}: anonymous / file / shared memory); "
            f"{web} web process{'es' if web != 1 else ''}")


def keep_smaps(pid, work, label):
    """Copies /proc/PID/smaps of `pid` and every process under it into
    `work` (smaps-LABEL-NAME-PID.txt), to see afterwards where the memory is."""
    for child, name in process_tree(pid):
        shutil.copyfile(f"/proc/{child}/smaps", os.path.join(work, f"smaps-{label}-{name}-{child}.txt"))


class Desktop:
    """Xvfb and openbox, started by tests/e2e/desktop.sh and stopped by it by process id."""

    def __init__(self, work):
        self.state = os.path.join(work, "desktop.state")
        subprocess.run(["bash", DESKTOP_SCRIPT, "start", self.state], check=True, stdout=subprocess.DEVNULL)
        with open(self.state) as state:
            self.display = ":" + state.read().split()[0]

    def stop(self):
        subprocess.run(["bash", DESKTOP_SCRIPT, "stop", self.state], check=False)


class Keyboard:
    """Key and button events through XTEST on the display, each stamped with
    CLOCK_MONOTONIC just before it is sent (the X server stamps its events on
    the same clock, in whole milliseconds)."""

    def __init__(self, display):
        self.x = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x.XStringToKeysym.restype = ctypes.c_ulong
        self.x.XStringToKeysym.argtypes = [ctypes.c_char_p]
        self.x.XKeysymToKeycode.restype = ctypes.c_ubyte
        self.x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x.XFlush.argtypes = [ctypes.c_void_p]
        self.x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                                   ctypes.c_ulong]
        self.display = self.x.XOpenDisplay(display.encode())
        if not self.display:
            raise RuntimeError(f"cannot open the display {display}")

    def _code(self, name):
        keysym = self.x.XStringToKeysym(name.encode())
        code = self.x.XKeysymToKeycode(self.display, keysym) if keysym else 0
        if not code:
            raise ValueError(f"no key for {name!r}")
        return code

    def _send(self, code, down):
        self.xtst.XTestFakeKeyEvent(self.display, code, 1 if down else 0, 0)
        self.x.XFlush(self.display)

    def chord(self, *names):
        """Presses the keys in order and releases them in reverse, each held
        for HOLD_S as a hand holds them (WebKit drops a press whose release
        comes in the same instant); answers the moment the last key's press
        was sent."""
        codes = [self._code(name) for name in names]
        for code in codes[:-1]:
            self._send(code, True)
        sent = now_ms()
        self._send(codes[-1], True)
        self.x.XSync(self.display, 0)
        time.sleep(HOLD_S)
        for code in reversed(codes):
            self._send(code, False)
        self.x.XSync(self.display, 0)
        return sent

    def type(self, text):
        """Types `text` key by key; answers the moment the last press was sent."""
        names = {" ": "space", "/": "slash", ".": "period", "-": "minus"}
        sent = None
        for char in text:
            sent = self.chord(names.get(char, char))
        return sent

    def click(self, x, y):
        """A left click at (x, y); answers the moment the release was sent
        (the status item acts on the release)."""
        self.xtst.XTestFakeMotionEvent(self.display, -1, int(x), int(y), 0)
        self.xtst.XTestFakeButtonEvent(self.display, 1, 1, 0)
        self.x.XSync(self.display, 0)
        time.sleep(HOLD_S)
        sent = now_ms()
        self.xtst.XTestFakeButtonEvent(self.display, 1, 0, 0)
        self.x.XSync(self.display, 0)
        return sent

    def close(self):
        self.x.XCloseDisplay(self.display)


class Home:
    """The program's folders in a temporary directory, with `database` as its history."""

    def __init__(self, work, database):
        self.root = tempfile.mkdtemp(prefix="home-", dir=work)
        self.env = {k: v for k, v in os.environ.items()
                    if not k.startswith(("XDG_", "LC_", "DBUS_")) and k not in ("LANG", "LANGUAGE")}
        for variable, folder in {"HOME": "home", "XDG_CONFIG_HOME": "config", "XDG_DATA_HOME": "data",
                                 "XDG_CACHE_HOME": "cache", "XDG_STATE_HOME": "state",
                                 "XDG_RUNTIME_DIR": "run"}.items():
            path = os.path.join(self.root, folder)
            os.makedirs(path, mode=0o700)
            self.env[variable] = path
        self.env["LANG"] = "en_US.UTF-8"
        data = os.path.join(self.env["XDG_DATA_HOME"], IDENTIFIER)
        os.makedirs(data)
        shutil.copyfile(database, os.path.join(data, "jorvabel.db"))

    def remove(self):
        shutil.rmtree(self.root, ignore_errors=True)


class Program:
    """`jorvabel --control-stdin`: page calls and control lines on its
    standard input, answers and events on its standard output."""

    def __init__(self, binary, env, log_path):
        self.log = open(log_path, "w")
        self.proc = subprocess.Popen([binary, "--control-stdin"], env=env, stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=self.log, text=True, bufsize=1)
        self.pid = self.proc.pid
        self.answers = {}
        self.events = queue.Queue()
        self.ready = threading.Event()
        self.lock = threading.Condition()
        self.next_id = 0
        threading.Thread(target=self._read, daemon=True).start()
        if not self.ready.wait(60):
            self.stop()
            raise RuntimeError(f"jorvabel did not start (see {log_path})")

    def _read(self):
        for text in self.proc.stdout:
            try:
                line = json.loads(text)
            except ValueError:
                continue
            if line.get("ready"):
                self.ready.set()
            elif "event" in line:
                self.events.put((now_ms(), line))
            elif "id" in line:
                with self.lock:
                    self.answers[line["id"]] = line
                    self.lock.notify_all()
        with self.lock:
            self.answers[None] = {"err": "the program ended"}
            self.lock.notify_all()

    def _send(self, line):
        with self.lock:
            self.next_id += 1
            ident = self.next_id
        line["id"] = ident
        self.proc.stdin.write(json.dumps(line) + "\n")
        self.proc.stdin.flush()
        return ident, line

    def _answer(self, sent, deadline=60):
        ident, line = sent
        end = time.monotonic() + deadline
        with self.lock:
            while ident not in self.answers and None not in self.answers:
                left = end - time.monotonic()
                if left <= 0:
                    raise TimeoutError(f"no answer to {line}")
                self.lock.wait(left)
            answer = self.answers.pop(ident, None) or self.answers[None]
        if "err" in answer:
            raise RuntimeError(f"{line.get('cmd') or line.get('ctl')}: {answer['err']}")
        return answer["ok"]

    def _call(self, line, deadline=60):
        return self._answer(self._send(line), deadline)

    def command(self, name, window="main", **args):
        """A page's command call, through the router the pages use."""
        return self._call({"cmd": name, "window": window, "args": args})

    def script(self, window, body):
        """Runs `body` as an async function's body in the window's page; its JSON result."""
        return self._call({"ctl": "eval_js", "window": window, "script": body})

    def script_later(self, window, body):
        """Sends `body` as script() does without waiting; answer(handle) waits for its result."""
        return self._send({"ctl": "eval_js", "window": window, "script": body})

    def answer(self, handle, deadline=60):
        return self._answer(handle, deadline)

    def inspect(self):
        return self._call({"ctl": "inspect"})

    def screenshot(self, window, path):
        return self._call({"ctl": "screenshot", "window": window, "path": path})

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(30)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.log.close()


class Helper:
    """A helper program whose standard output is read line by line."""

    def __init__(self, args, env):
        self.proc = subprocess.Popen(args, env=env, stdout=subprocess.PIPE, text=True)
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for text in self.proc.stdout:
            self.lines.put((now_ms(), text.strip()))

    def expect(self, prefix, deadline=30):
        end = time.monotonic() + deadline
        while True:
            try:
                at, line = self.lines.get(timeout=max(0.01, end - time.monotonic()))
            except queue.Empty:
                raise TimeoutError(f"{self.proc.args[0]} printed no line starting {prefix!r}") from None
            if line.startswith(prefix):
                return at, line

    def stop(self):
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait()
        self.proc.stdout.close()
