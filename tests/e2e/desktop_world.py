"""The world around the real `jorvabel` in the journeys: its own HOME and XDG
folders, the program started by WebKitWebDriver with --automation (both
panels as window handles), other X clients that copy, a text field to paste
into, the keyboard and pointer through xdotool, and screenshots."""

import fcntl
import os
import shutil
import struct
import subprocess
import tempfile
import threading
import zlib

from webdriver import Driver, wait_for

BINARY = os.environ["JORVABEL_DESKTOP"]
SELECTION_OWNER = os.environ["JORVABEL_SELECTION_OWNER"]
PASTE_TARGET = os.environ["JORVABEL_PASTE_TARGET"]
TRAY_HOST = os.environ["JORVABEL_TRAY_HOST"]
ARTIFACTS = os.environ["JORVABEL_E2E_ARTIFACTS"]
IDENTIFIER = "com.jorvabel.app"
HOTKEY = "ctrl+super+c"
# Seconds a starting program may take to have its process and its pages: a
# guard against a hang, wide enough for a loaded two-core machine where
# WebKit's processes start beside other tests.
START_DEADLINE = 60


def x(*args, check=True):
    """Runs an X client (xdotool, xprop, import...) on the test display."""
    result = subprocess.run(list(args), capture_output=True, text=True, timeout=30)
    if check and result.returncode != 0:
        raise AssertionError(f"{args[0]} failed: {result.stderr.strip()}")
    return result.stdout


def screenshot(name):
    """The whole screen as the user sees it once a page is painted on it and
    it has settled (two captures in a row alike: no animation or late paint
    half-way), kept under the build folder. A window can be on screen before
    its first paint (drawn off the screens, or veiled until its page has
    drawn), so an unpainted screen is waited past, up to 15 s."""
    os.makedirs(ARTIFACTS, exist_ok=True)
    path = os.path.join(ARTIFACTS, f"{name}.png")
    previous = os.path.join(ARTIFACTS, f"{name}.previous.png")
    x("import", "-window", "root", previous)
    colours = [0]

    def settled():
        x("import", "-window", "root", path)
        with open(path, "rb") as now, open(previous, "rb") as before:
            alike = now.read() == before.read()
        if not alike:
            os.replace(path, previous)
            return False
        # A window the web view never painted is one or two flat colours.
        colours[0] = int(x("convert", path, "-format", "%k", "info:"))
        return colours[0] > 16

    try:
        wait_for(settled, f"the screen to settle for {name}", deadline=15, interval=0.1)
    except AssertionError:
        if colours[0] and colours[0] <= 16:
            raise AssertionError(f"the screen shows no painted page ({colours[0]} colours): {path}") from None
        raise
    finally:
        if os.path.exists(previous):
            os.remove(previous)
    return path


def visible_windows(title):
    return x("xdotool", "search", "--onlyvisible", "--name", f"^{title}$", check=False).split()


def png(width, height, pixel):
    """A PNG image whose pixel (x, y) is the RGB triple pixel(x, y)."""
    rows = b"".join(b"\0" + bytes(c for px in range(width) for c in pixel(px, py)) for py in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")


class Home:
    """A user's folders in a temporary directory, removed at the end."""

    def __init__(self):
        self.root = tempfile.mkdtemp(prefix="jorvabel-e2e-")
        self.env = {k: v for k, v in os.environ.items()
                    if not k.startswith(("XDG_", "LC_", "DBUS_")) and k not in ("LANG", "LANGUAGE")}
        folders = {"HOME": "home", "XDG_CONFIG_HOME": "config", "XDG_DATA_HOME": "data", "XDG_CACHE_HOME": "cache",
                   "XDG_STATE_HOME": "state", "XDG_RUNTIME_DIR": "run"}
        for variable, folder in folders.items():
            path = os.path.join(self.root, folder)
            os.makedirs(path, mode=0o700)
            self.env[variable] = path
        self.env["LANG"] = "en_US.UTF-8"
        # The caret of a focused field does not blink (GTK's own setting, which the web views
        # follow): a screenshot waits for two captures alike, and on a loaded machine, where
        # each capture takes longer, a blinking caret kept them from ever matching.
        os.makedirs(os.path.join(self.env["XDG_CONFIG_HOME"], "gtk-3.0"))
        with open(os.path.join(self.env["XDG_CONFIG_HOME"], "gtk-3.0", "settings.ini"), "w") as settings:
            settings.write("[Settings]\ngtk-cursor-blink = false\n")
        self.data_dir = os.path.join(self.env["XDG_DATA_HOME"], IDENTIFIER)

    def path(self, *parts):
        return os.path.join(self.root, *parts)

    def keep_logs(self, name):
        """Copies the program's logs (its standard error, through the driver) to the artefacts."""
        os.makedirs(ARTIFACTS, exist_ok=True)
        for log in os.listdir(self.root):
            if log.endswith(".log"):
                shutil.copy(os.path.join(self.root, log), os.path.join(ARTIFACTS, log))

    def remove(self):
        shutil.rmtree(self.root, ignore_errors=True)


class Jorvabel:
    """The program started through a WebDriver session; `page(label)` makes
    the session talk to that panel's page ("main" or "quick")."""

    def __init__(self, home, name, extra_env=None, args=("--automation",), binary=None):
        self.env = dict(home.env, **(extra_env or {}))
        self.driver = Driver(self.env, home.path(f"{name}-driver.log"))
        self.pid = None
        try:
            self.session = self.driver.session(binary or BINARY, list(args))
            self.pid = wait_for(lambda: next(iter(self.driver.children()), None), "the program's process",
                                deadline=START_DEADLINE)
            self.handles = {}
            for handle in self.session.window_handles():
                self.session.switch_to(handle)
                path = wait_for(lambda: self.session.run("return location.protocol === 'jorvabel:' && location.pathname"),
                                "a page of the program", deadline=START_DEADLINE)
                self.handles["main" if path == "/" else path.strip("/")] = handle
            self.current = None
        except BaseException:
            self.stop()
            raise

    def page(self, label):
        if self.current != label:
            self.session.switch_to(self.handles[label])
            self.current = label
        return self.session

    def shown(self, label):
        """Whether the panel's window is mapped on screen."""
        return self.page(label).run("return document.visibilityState") == "visible"

    def stop(self):
        """Ends the session and the program (as the system ends it) and waits for its exit."""
        if getattr(self, "session", None):
            self.session.close()
        if self.pid:
            try:
                os.kill(self.pid, 15)
                wait_for(lambda: not os.path.exists(f"/proc/{self.pid}") or _zombie(self.pid), "the program to exit")
            except ProcessLookupError:
                pass
        self.driver.stop()


def inspector_address(pid):
    """The inspector address of a program WebKitWebDriver started (its
    WEBKIT_INSPECTOR_SERVER): where a restarted image can be driven again."""
    with open(f"/proc/{pid}/environ", "rb") as environ:
        variables = dict(entry.split(b"=", 1) for entry in environ.read().split(b"\0") if b"=" in entry)
    return variables[b"WEBKIT_INSPECTOR_SERVER"].decode()


def restart_from(page):
    """The page asks for the program's restart."""
    try:
        page.run_async("await window.__JORVABEL_BRIDGE__.invoke('plugin:process|restart'); return true")
    except Exception:  # the session ends with the process image it drove
        pass


def attach(test, home, address):
    """A session with the program running at `address` (stopped when `test`
    ends) and its pages' window handles by label."""
    driver = Driver(home.env, home.path("attached-driver.log"), target=address)
    test.addCleanup(driver.stop)
    session = wait_for(lambda: driver.attach(), "a session with the restarted program", deadline=START_DEADLINE)
    test.addCleanup(session.close)
    handles = {}
    for handle in session.window_handles():
        session.switch_to(handle)
        path = wait_for(lambda: session.run("return location.protocol === 'jorvabel:' && location.pathname"),
                        "a page of the restarted program", deadline=START_DEADLINE)
        handles["main" if path == "/" else path.strip("/")] = handle
    return session, handles


def _zombie(pid):
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().split(") ")[1].startswith("Z")
    except FileNotFoundError:
        return True


class Clipboard:
    """Other X clients taking the CLIPBOARD: each copy is a selection-owner
    process serving its types until the next copy takes the selection."""

    def __init__(self, home):
        self.home = home
        self.owners = []
        self.count = 0

    def copy(self, *typed):
        """typed: (type, bytes) pairs offered together, as one application copies."""
        args = [SELECTION_OWNER]
        for kind, data in typed:
            self.count += 1
            path = self.home.path(f"copy-{self.count}")
            with open(path, "wb") as out:
                out.write(data)
            args += [kind, path]
        owner = subprocess.Popen(args, stdout=subprocess.PIPE, text=True)
        self.owners.append(owner)
        if owner.stdout.readline().strip() != "owned":
            raise AssertionError("the selection owner could not take the CLIPBOARD")

    def copy_text(self, text):
        data = text.encode()
        self.copy(("UTF8_STRING", data), ("text/plain;charset=utf-8", data))

    def read(self):
        return x("xclip", "-selection", "clipboard", "-o", check=False)

    def stop(self):
        for owner in self.owners:
            if owner.poll() is None:
                owner.kill()
            owner.wait()
            owner.stdout.close()


class PasteTarget:
    """A small application with one text field that records its content."""

    def __init__(self, home, title="Paste Target"):
        self.title = title
        self.output = home.path("pasted.txt")
        self.proc = subprocess.Popen([PASTE_TARGET, self.output, title])
        self.window = wait_for(lambda: next(iter(visible_windows(title)), None), "the paste target's window")

    def focus(self):
        x("xdotool", "windowactivate", "--sync", self.window)
        wait_for(lambda: x("xdotool", "getactivewindow", check=False).strip() == self.window,
                 "the paste target to be the active window")

    def text(self):
        try:
            with open(self.output) as content:
                return content.read()
        except FileNotFoundError:
            return ""

    def stop(self):
        self.proc.kill()
        self.proc.wait()


class Tray:
    """An XEmbed system tray at the top right of the screen, where the
    program's status item docks when there is no StatusNotifier host."""

    def __init__(self):
        self.proc = subprocess.Popen([TRAY_HOST], stdout=subprocess.PIPE, text=True)
        if self.proc.stdout.readline().strip() != "ready":
            raise AssertionError("the tray could not start")
        self.docked = []
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stdout:
            words = line.split()
            if len(words) == 2 and words[0] == "docked":
                self.docked.append(words[1])

    @staticmethod
    def _shown_item(window):
        """The centre of the docked `window` while it is on screen (only our icon docks here)."""
        result = subprocess.run(["xwininfo", "-id", window], capture_output=True, text=True, timeout=30)
        info = dict(line.strip().split(":", 1) for line in result.stdout.splitlines() if ":" in line)
        if result.returncode != 0 or "IsViewable" not in info.get("Map State", ""):
            return None
        # xwininfo's absolute corner: xdotool counts an embedded window's offset twice.
        left, top = int(info["Absolute upper-left X"]), int(info["Absolute upper-left Y"])
        return (left + int(info["Width"]) // 2, top + int(info["Height"]) // 2)

    def docked_icon(self):
        """Waits for the program's status item to dock and show (GTK may
        dock a first window and replace it); answers its centre on screen."""
        try:
            return wait_for(lambda: next((c for c in map(self._shown_item, reversed(self.docked)) if c), None),
                            "the status item's icon in the tray")
        except AssertionError as failure:
            states = {w: x("xwininfo", "-id", w, check=False).replace("\n", " ")[:200] for w in self.docked}
            raise AssertionError(f"{failure}; docked windows: {states}") from None

    def stop(self):
        self.proc.kill()
        self.proc.wait()
        self.proc.stdout.close()


def click_at(point, button=1):
    x("xdotool", "mousemove", str(point[0]), str(point[1]), "click", str(button))


class DatabaseLock:
    """Holds the database's lock file as another process holding the database would."""

    def __init__(self, home):
        os.makedirs(home.data_dir, mode=0o700, exist_ok=True)
        self.file = open(os.path.join(home.data_dir, "jorvabel.db.lock"), "a+")
        fcntl.flock(self.file, fcntl.LOCK_EX | fcntl.LOCK_NB)

    def release(self):
        fcntl.flock(self.file, fcntl.LOCK_UN)
        self.file.close()


def key(*keys):
    """Real key presses on the display, to whichever window has the focus."""
    x("xdotool", "key", "--clearmodifiers", *keys)


def type_text(text):
    x("xdotool", "type", "--delay", "20", text)
