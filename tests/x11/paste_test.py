"""Automatic paste into a real application: Xvfb with openbox, a small GTK
application with a text field, and jorvabel-headless --x11 (its clipboard,
active-window, activation and key posting are the X11 ones; its panels stay
headless). The X server and the window manager are started and stopped here
by process id; the test fails when they cannot start."""

import os
import subprocess
import tempfile
import time
import unittest

from jorvabel_headless import Dirs, Headless
from xsession import private_env, start_xvfb, terminate


class Desktop:
    """Xvfb (with `extra` arguments) and openbox on a display Xvfb picks."""

    def __init__(self, extra=()):
        # -noreset: the display's first client (the check below) leaving would
        # reset the server, and openbox connecting meanwhile fails to open it.
        self.xvfb, self.display = start_xvfb("-noreset", *extra)
        self.env = dict(os.environ, DISPLAY=self.display)
        self.env.pop("WAYLAND_DISPLAY", None)
        self.env.pop("XDG_SESSION_TYPE", None)
        self.openbox_log = tempfile.TemporaryFile()
        # openbox writes its messages to a log under its HOME, not to its
        # standard error, and truncates that log as it starts: each has folders
        # of its own, so two started at once keep their words apart and a
        # failure can say why.
        self.openbox_home = tempfile.TemporaryDirectory(prefix="openbox-")
        self.openbox = None
        try:
            # openbox starts once a client gets an answer on the display: one
            # started right as Xvfb named it was seen failing to open it while
            # other X servers were starting.
            self.wait(lambda: self.run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK").returncode == 0, "display",
                      timeout=30)
            self.openbox = subprocess.Popen(["openbox"], env=private_env(self.openbox_home.name, self.env),
                                            stdout=subprocess.DEVNULL, stderr=self.openbox_log)
            self.wait(self.window_manager_ready, "openbox", timeout=30)
        except Exception:
            self.stop()
            raise

    def window_manager_ready(self):
        if self.openbox.poll() is not None:
            self.openbox_log.seek(0)
            log = os.path.join(self.openbox_home.name, "cache", "openbox", "openbox.log")
            said = ""
            if os.path.exists(log):
                with open(log, errors="replace") as words:
                    said = words.read()
            raise RuntimeError(f"openbox ended with status {self.openbox.returncode}: "
                               f"{self.openbox_log.read().decode(errors='replace')}{said}")
        return "window id" in self.run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK").stdout

    def run(self, *cmd, input=None):
        return subprocess.run(cmd, env=self.env, capture_output=True, text=True, input=input, timeout=10)

    @staticmethod
    def wait(predicate, what, timeout=10):
        deadline = time.monotonic() + timeout
        while not predicate():
            if time.monotonic() > deadline:
                raise TimeoutError(f"no {what} within {timeout} s")
            time.sleep(0.05)

    def stop(self):
        for proc in (self.openbox, self.xvfb):
            if proc is not None:
                terminate(proc)
        self.openbox_log.close()
        self.openbox_home.cleanup()


class App:
    """The paste target: a window titled `title` whose field is mirrored to a
    file; with `window_class` the window has that WM_CLASS and records the
    keys it gets."""

    def __init__(self, desktop, title, env, window_class=None):
        self.desktop = desktop
        self.file = tempfile.NamedTemporaryFile(prefix="paste-target-", delete=False).name
        self.proc = subprocess.Popen([os.environ["JORVABEL_PASTE_TARGET"], self.file, title,
                                      *([window_class] if window_class else [])], env=env)
        desktop.wait(lambda: desktop.run("xdotool", "search", "--onlyvisible", "--name", title).stdout.strip(),
                     f"window {title}")
        self.window = desktop.run("xdotool", "search", "--onlyvisible", "--name", title).stdout.split()[0]

    def focus(self, sync=True):
        self.desktop.run("xdotool", "windowactivate", *(["--sync"] if sync else []), self.window)

    def text(self):
        with open(self.file) as f:
            return f.read()

    def keys(self):
        """The key presses recorded, one "ctrl+shift+v"-like entry each."""
        try:
            with open(self.file + ".keys") as f:
                return f.read().split()
        except FileNotFoundError:
            return []

    def stop(self):
        self.proc.kill()
        self.proc.wait()
        os.unlink(self.file)
        if os.path.exists(self.file + ".keys"):
            os.unlink(self.file + ".keys")


def active_window(desktop):
    """The window id in _NET_ACTIVE_WINDOW, or 0."""
    out = desktop.run("xprop", "-root", "_NET_ACTIVE_WINDOW").stdout
    try:
        return int(out.rsplit(" ", 1)[-1], 16)
    except ValueError:
        return 0


def copy_with_xclip(desktop, h, text):
    """Copies `text` as another X client does; answers the new clip's id. The
    watcher takes the clipboard as it finds it when its thread first runs,
    so a copy made before that is not a change: copy once more if none was
    seen."""
    count = len(h.events("history_changed")) + 1
    for attempt in range(2):
        # xclip stays behind as the owner: it must not hold our pipes.
        subprocess.run(["xclip", "-selection", "clipboard", "-i"], env=desktop.env, input=text, text=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=10)
        try:
            return h.wait_event("history_changed", count=count, timeout=3 if attempt == 0 else 10)[-1][
                "payload"]["latest_id"]
        except TimeoutError:
            if attempt == 1:
                raise


def write_entry(data_dir, file_name, name):
    """A desktop entry for the test application in `data_dir`/applications;
    answers its path."""
    apps = os.path.join(data_dir, "applications")
    os.makedirs(apps, exist_ok=True)
    path = os.path.join(apps, file_name)
    with open(path, "w") as f:
        f.write(f"[Desktop Entry]\nType=Application\nName={name}\nExec={os.environ['JORVABEL_PASTE_TARGET']} %f\n")
    return path


def start_headless(desktop, dirs):
    """jorvabel-headless --x11 --autostart on `desktop`'s display."""
    env_backup = dict(os.environ)
    os.environ.clear()  # the desktop's environment has no Wayland variables
    os.environ.update(desktop.env)
    try:
        return Headless(dirs=dirs, args=["--x11", "--autostart"])
    finally:
        os.environ.clear()
        os.environ.update(env_backup)


class PasteIntoApplication(unittest.TestCase):
    def setUp(self):
        self.desktop = Desktop()
        self.dirs = Dirs()
        self.entry = write_entry(self.dirs.data_home, "org.example.PasteTarget.desktop", "Paste Target")
        self.env = self.desktop.env

    def tearDown(self):
        self.desktop.stop()
        self.dirs.cleanup()

    def start(self):
        return start_headless(self.desktop, self.dirs)

    def test_pasted_into_the_focused_application(self):
        app = App(self.desktop, "paste-target-one", self.env)
        try:
            app.focus()
            with self.start() as h:
                clip = copy_with_xclip(self.desktop, h, "hello from the clipboard")
                detail = h.call("get_clip", {"id": clip}).value
                self.assertEqual(detail["source_app"], {"id": self.entry, "name": "Paste Target"})

                h.ctl("hotkey", chord="Control+Command+C", state="pressed")
                shown = h.inspect()
                self.assertTrue(shown["windows"]["main"]["visible"])
                self.assertEqual(shown["paste"]["target"]["pid"], app.proc.pid)
                self.assertEqual(h.call("paste_clip", {"id": clip}).value, "pasted")
                self.assertFalse(h.inspect()["windows"]["main"]["visible"])
                self.desktop.wait(lambda: app.text() == "hello from the clipboard", "pasted text", timeout=10)
                h.wait_log(f"automatic paste completed: target_pid={app.proc.pid}, keystroke=Ctrl+V, outcome=Pasted, "
                           "elapsed_ms=")
        finally:
            app.stop()

    def test_a_third_window_raised_during_the_wait_fails_the_paste(self):
        app = App(self.desktop, "paste-target-three", self.env)
        third = App(self.desktop, "paste-third", self.env)
        # Stands for our panel: a window of this desktop whose _NET_WM_PID
        # names the headless program, so the paste sees its own process in
        # front and asks for the target to be activated.
        ours = App(self.desktop, "paste-ours", self.env)
        raiser = None
        try:
            app.focus()
            with self.start() as h:
                clip = copy_with_xclip(self.desktop, h, "never typed")
                h.ctl("hotkey", chord="Control+Command+C", state="pressed")
                self.assertEqual(h.inspect()["paste"]["target"]["pid"], app.proc.pid)
                self.desktop.run("xprop", "-id", ours.window, "-f", "_NET_WM_PID", "32c", "-set", "_NET_WM_PID",
                                 str(h.proc.pid))
                # Whenever the target gains (or loses) the focus, xdotool
                # raises the third window.
                raiser = subprocess.Popen(["xdotool", "behave", app.window, "focus", "windowactivate", third.window],
                                          env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                # The raiser listens once a focus on the target brings the
                # third window up (it may not have started listening yet).
                def raised():
                    ours.focus(sync=False)
                    app.focus(sync=False)
                    return any(active_window(self.desktop) == int(third.window) or time.sleep(0.05)
                               for _ in range(10))
                self.desktop.wait(raised, "third window raised by xdotool")
                ours.focus()
                self.assertEqual(active_window(self.desktop), int(ours.window))

                start = time.monotonic()
                self.assertEqual(h.call("paste_clip", {"id": clip}).value, "copied_focus_failed")
                self.assertGreaterEqual(time.monotonic() - start, 0.5)
                h.wait_log(f"automatic paste activation result: target_pid={app.proc.pid}, requested=true, "
                           "stable=false")
                self.assertEqual(app.text(), "")
                self.assertEqual(third.text(), "")
                self.assertEqual(self.desktop.run("xclip", "-selection", "clipboard", "-o").stdout, "never typed")
        finally:
            if raiser is not None:
                raiser.kill()
                raiser.wait()
            for window in (ours, third, app):
                window.stop()


class CopiedFromApplication(unittest.TestCase):
    def test_the_source_comes_from_the_desktop_entry_in_the_data_dirs(self):
        desktop = Desktop()
        dirs = Dirs()
        share = os.path.join(dirs.root, "share")
        entry = write_entry(share, "org.example.CopySource.desktop", "Copy Source")
        dirs.extra_env["XDG_DATA_DIRS"] = share
        app = App(desktop, "copy-source", desktop.env)
        try:
            app.focus()
            with start_headless(desktop, dirs) as h:
                # Typed into the application's field and copied there with
                # Ctrl+A, Ctrl+C: the application owns the clipboard.
                desktop.run("xdotool", "type", "--delay", "5", "typed and copied")
                desktop.wait(lambda: app.text() == "typed and copied", "typed text")
                desktop.run("xdotool", "key", "ctrl+a", "ctrl+c")
                clip = h.wait_event("history_changed")[-1]["payload"]["latest_id"]
                detail = h.call("get_clip", {"id": clip}).value
                self.assertEqual(detail["source_app"], {"id": entry, "name": "Copy Source"})
                self.assertEqual(detail["plain_text"], "typed and copied")
        finally:
            app.stop()
            desktop.stop()
            dirs.cleanup()


class NoXTest(unittest.TestCase):
    def test_without_xtest_the_clip_is_only_copied(self):
        desktop = Desktop(extra=["-extension", "XTEST"])
        dirs = Dirs()
        app = App(desktop, "paste-target-two", desktop.env)
        try:
            app.focus()
            with start_headless(desktop, dirs) as h:
                clip = copy_with_xclip(desktop, h, "copied only")
                h.ctl("hotkey", chord="Control+Command+C", state="pressed")
                self.assertEqual(h.call("paste_clip", {"id": clip}).value, "copied_permission_required")
                self.assertEqual(desktop.run("xclip", "-selection", "clipboard", "-o").stdout, "copied only")
        finally:
            app.stop()
            desktop.stop()
            dirs.cleanup()


if __name__ == "__main__":
    unittest.main()
