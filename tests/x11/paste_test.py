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


class Desktop:
    """Xvfb (with `extra` arguments) and openbox on a display Xvfb picks."""

    def __init__(self, extra=()):
        read, write = os.pipe()
        self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x800x24",
                                      "-nolisten", "tcp", *extra], pass_fds=(write,),
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as f:
            number = f.readline().strip()
        if not number:
            self.xvfb.kill()
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number
        self.env = dict(os.environ, DISPLAY=self.display)
        self.env.pop("WAYLAND_DISPLAY", None)
        self.env.pop("XDG_SESSION_TYPE", None)
        self.openbox = subprocess.Popen(["openbox"], env=self.env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        self.wait(lambda: self.run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK").returncode == 0
                  and "window id" in self.run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK").stdout,
                  "openbox")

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
            proc.kill()
            proc.wait()


class App:
    """The paste target: a window titled `title` whose field is mirrored to a file."""

    def __init__(self, desktop, title, env):
        self.desktop = desktop
        self.file = tempfile.NamedTemporaryFile(prefix="paste-target-", delete=False).name
        self.proc = subprocess.Popen([os.environ["JORVABEL_PASTE_TARGET"], self.file, title], env=env)
        desktop.wait(lambda: desktop.run("xdotool", "search", "--onlyvisible", "--name", title).stdout.strip(),
                     f"window {title}")
        self.window = desktop.run("xdotool", "search", "--onlyvisible", "--name", title).stdout.split()[0]

    def focus(self):
        self.desktop.run("xdotool", "windowactivate", "--sync", self.window)

    def text(self):
        with open(self.file) as f:
            return f.read()

    def stop(self):
        self.proc.kill()
        self.proc.wait()
        os.unlink(self.file)


def copy_with_xclip(desktop, h, text):
    """Copies `text` as another X client does; answers the new clip's id."""
    # xclip stays behind as the owner: it must not hold our pipes.
    subprocess.run(["xclip", "-selection", "clipboard", "-i"], env=desktop.env, input=text, text=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=10)
    return h.wait_event("history_changed")[-1]["payload"]["latest_id"]


class PasteIntoApplication(unittest.TestCase):
    def setUp(self):
        self.desktop = Desktop()
        self.dirs = Dirs()
        apps = os.path.join(self.dirs.data_home, "applications")
        os.makedirs(apps)
        self.entry = os.path.join(apps, "org.example.PasteTarget.desktop")
        with open(self.entry, "w") as f:
            f.write(f"[Desktop Entry]\nType=Application\nName=Paste Target\n"
                    f"Exec={os.environ['JORVABEL_PASTE_TARGET']} %f\n")
        self.env = self.desktop.env

    def tearDown(self):
        self.desktop.stop()
        self.dirs.cleanup()

    def start(self):
        env_backup = dict(os.environ)
        os.environ.update(self.env)
        try:
            return Headless(dirs=self.dirs, args=["--x11", "--autostart"])
        finally:
            os.environ.clear()
            os.environ.update(env_backup)

    def test_pasted_into_the_focused_application(self):
        app = App(self.desktop, "paste-target-one", self.env)
        try:
            app.focus()
            with self.start() as h:
                clip = copy_with_xclip(self.desktop, h, "hello from the clipboard")
                detail = h.call("get_clip", {"id": clip}).value
                self.assertEqual(detail["source_app"], {"id": self.entry, "name": "Paste Target"})

                h.ctl("hotkey", chord="Control+Command+C", state="pressed")
                self.assertEqual(h.call("paste_clip", {"id": clip}).value, "pasted")
                self.desktop.wait(lambda: app.text() == "hello from the clipboard", "pasted text", timeout=1)
                h.wait_log(f"automatic paste completed: target_pid={app.proc.pid}, outcome=Pasted, elapsed_ms=")
        finally:
            app.stop()


class NoXTest(unittest.TestCase):
    def test_without_xtest_the_clip_is_only_copied(self):
        desktop = Desktop(extra=["-extension", "XTEST"])
        dirs = Dirs()
        app = App(desktop, "paste-target-two", desktop.env)
        try:
            app.focus()
            env_backup = dict(os.environ)
            os.environ.update(desktop.env)
            try:
                h = Headless(dirs=dirs, args=["--x11", "--autostart"])
            finally:
                os.environ.clear()
                os.environ.update(env_backup)
            with h:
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
