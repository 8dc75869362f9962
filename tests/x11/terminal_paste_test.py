"""Automatic paste into terminals under Xvfb and openbox, through
jorvabel-headless --x11: the target window's class picks the keystroke. A
real xterm gets the text from the PRIMARY selection through Shift+Insert; a
window whose class is a Ctrl+Shift+V terminal's records that it got
Ctrl+Shift+V; a plain GTK entry still gets Ctrl+V."""

import os
import subprocess
import tempfile
import unittest

from jorvabel_headless import Dirs
from paste_test import App, Desktop, copy_with_xclip, start_headless


class TerminalPaste(unittest.TestCase):
    def setUp(self):
        self.desktop = Desktop()
        self.dirs = Dirs()

    def tearDown(self):
        self.desktop.stop()
        self.dirs.cleanup()

    def paste(self, h, clip, pid):
        h.ctl("hotkey", chord="Control+Command+C", state="pressed")
        self.assertEqual(h.inspect()["paste"]["target"]["pid"], pid)
        self.assertEqual(h.call("paste_clip", {"id": clip}).value, "pasted")

    def test_xterm_gets_the_text_through_shift_insert(self):
        out = tempfile.NamedTemporaryFile(prefix="xterm-paste-", delete=False).name
        xterm = subprocess.Popen(["xterm", "-title", "paste-xterm", "-e", "sh", "-c", f"cat > {out}"],
                                 env=self.desktop.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            self.desktop.wait(lambda: self.desktop.run("xdotool", "search", "--onlyvisible", "--name",
                                                       "paste-xterm").stdout.strip(), "xterm window")
            window = self.desktop.run("xdotool", "search", "--onlyvisible", "--name", "paste-xterm").stdout.split()[0]
            self.desktop.run("xdotool", "windowactivate", "--sync", window)
            with start_headless(self.desktop, self.dirs) as h:
                clip = copy_with_xclip(self.desktop, h, "echo one\necho two")
                self.paste(h, clip, xterm.pid)
                h.wait_log(f"automatic paste completed: target_pid={xterm.pid}, keystroke=Shift+Insert, "
                           "outcome=Pasted")
                # cat gets the unfinished last line with one Ctrl+D, and the
                # end of its input with a second.
                self.desktop.run("xdotool", "key", "ctrl+d", "ctrl+d")
                try:
                    self.desktop.wait(lambda: xterm.poll() is not None, "cat to end", timeout=5)
                finally:
                    with open(out) as f:
                        self.assertEqual(f.read(), "echo one\necho two")
        finally:
            if xterm.poll() is None:
                xterm.kill()
            xterm.wait()
            os.unlink(out)

    def test_a_ctrl_shift_v_terminal_gets_ctrl_shift_v(self):
        app = App(self.desktop, "paste-gnome-terminal", self.desktop.env, window_class="gnome-terminal-server")
        try:
            app.focus()
            with start_headless(self.desktop, self.dirs) as h:
                clip = copy_with_xclip(self.desktop, h, "for the terminal")
                self.paste(h, clip, app.proc.pid)
                h.wait_log(f"automatic paste completed: target_pid={app.proc.pid}, keystroke=Ctrl+Shift+V, "
                           "outcome=Pasted")
                self.desktop.wait(lambda: app.keys() != [], "keys recorded", timeout=5)
                self.assertEqual(app.keys(), ["ctrl+shift+v"])
        finally:
            app.stop()


if __name__ == "__main__":
    unittest.main()
