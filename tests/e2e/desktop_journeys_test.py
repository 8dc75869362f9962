"""The desktop as a Linux user meets it, end to end with the real `jorvabel`
under Xvfb and openbox: what is kept from the clipboard, and how a second
launch finds the first.

Run one journey: desktop_journeys_test.py DesktopJourneys.test_<name> (DISPLAY set)."""

import os
import subprocess
import sys
import time
import unittest

from desktop_world import BINARY, HOTKEY, IDENTIFIER, key, screenshot, wait_for
from journeys_test import Journeys


class DesktopJourneys(unittest.TestCase):
    setUp = Journeys.setUp
    tearDown = Journeys.tearDown
    start = Journeys.start
    history_page = Journeys.history_page
    rows = staticmethod(Journeys.rows)
    wait_rows = Journeys.wait_rows
    hide_main = Journeys.hide_main

    def log_text(self):
        path = os.path.join(self.home.env["XDG_STATE_HOME"], IDENTIFIER, "logs", "Jorvabel.log")
        try:
            with open(path, encoding="utf-8", errors="replace") as log:
                return log.read()
        except FileNotFoundError:
            return ""

    def test_secret_not_kept(self):
        """A password manager's copy marked secret is left out of the history and the database."""
        program = self.start()
        page = self.history_page(program)
        self.hide_main(program)
        secret = b"correct-horse-battery-staple"
        skipped = "[INFO] clipboard item skipped: its owner marked it secret"
        self.clipboard.copy(("UTF8_STRING", secret), ("x-kde-passwordManagerHint", b"secret"))
        wait_for(lambda: skipped in self.log_text(), "the capture to skip the secret")
        self.clipboard.copy_text("copied after the secret")
        key(HOTKEY)
        wait_for(lambda: program.shown("main"), "the hotkey to show the main panel")
        self.assertEqual(self.wait_rows(page, 1), [["", "copied after the secret"]])
        log = self.log_text()
        self.assertEqual(log.count(skipped), 1)
        self.assertNotIn(secret.decode(), log)
        for name in ("jorvabel.db", "jorvabel.db-wal"):
            path = os.path.join(self.home.data_dir, name)
            if os.path.exists(path):
                with open(path, "rb") as stored:
                    self.assertNotIn(secret, stored.read(), name)
        screenshot("desktop-secret-not-kept")

    def test_second_launch_without_runtime_folder(self):
        """With no XDG_RUNTIME_DIR (a root shell, ssh) a second launch still hands over."""
        del self.home.env["XDG_RUNTIME_DIR"]
        tmp = self.home.path("tmp")
        os.makedirs(tmp, mode=0o700)
        self.home.env["TMPDIR"] = tmp
        program = self.start()
        self.history_page(program)
        self.hide_main(program)
        began = time.monotonic()
        second = subprocess.run([BINARY], env=program.env, capture_output=True, text=True, timeout=60)
        print(f"second launch ended after {time.monotonic() - began:.2f} s", file=sys.stderr)
        self.assertEqual(second.returncode, 0, second.stderr)
        wait_for(lambda: program.shown("main"), "the running program to show its main panel")
        private = os.path.join(tmp, f"{IDENTIFIER}-{os.geteuid()}")
        self.assertEqual(os.stat(private).st_mode & 0o777, 0o700)
        self.assertNotIn("without the single-instance guard", self.log_text())
        screenshot("desktop-second-launch-without-runtime-folder")


if __name__ == "__main__":
    sys.exit(unittest.main())
