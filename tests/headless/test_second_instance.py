"""A second launch with the same XDG_RUNTIME_DIR hands over and ends."""

import os
import subprocess
import time
import unittest

from jorvabel_headless import Dirs, Headless, binary

# A hand-over takes milliseconds; the bound only tells it from a launch that
# waits for a guard that never answers. It is loose because other builds and
# tests share the machine (2.15 s was seen at a load of 32).
HAND_OVER_BOUND = 5.0


class SecondLaunch(unittest.TestCase):
    def launch(self, h, *args):
        start = time.monotonic()
        status = subprocess.run([binary(), *args], env=h.dirs.env(), stdin=subprocess.DEVNULL,
                                capture_output=True, timeout=10).returncode
        return status, time.monotonic() - start

    def test_hand_over_shows_the_main_panel(self):
        with Headless(args=["--autostart"]) as h:
            self.assertEqual(h.events("main_panel_shown"), [])
            status, elapsed = self.launch(h)
            self.assertEqual(status, 0)
            self.assertLess(elapsed, HAND_OVER_BOUND)
            shown = h.wait_event("main_panel_shown")
            self.assertEqual(shown[0]["payload"], {"selectedId": None, "settings": False, "permissionGuide": False})
            self.assertTrue(h.inspect()["windows"]["main"]["visible"])
            self.assertEqual(len(h.events("main_panel_shown")), 1)

    def test_without_a_runtime_folder_a_private_one_still_hands_over(self):
        dirs = Dirs()
        try:
            env_root = os.path.join(dirs.root, "tmp")
            os.makedirs(env_root)
            dirs.extra_env["TMPDIR"] = env_root
            dirs.unset_env.append("XDG_RUNTIME_DIR")
            with Headless(dirs, args=["--autostart"]) as h:
                status, elapsed = self.launch(h)
                self.assertEqual(status, 0)
                self.assertLess(elapsed, HAND_OVER_BOUND)
                h.wait_event("main_panel_shown")
                self.assertTrue(h.inspect()["windows"]["main"]["visible"])
                private = os.path.join(env_root, f"com.jorvabel.app-{os.geteuid()}")
                self.assertEqual(os.stat(private).st_mode & 0o777, 0o700)
                self.assertFalse(any("without the single-instance guard" in line for line in dirs.log_lines()))
        finally:
            dirs.cleanup()

    def test_autostart_second_launch_changes_nothing(self):
        with Headless(args=["--autostart"]) as h:
            before = h.inspect()
            status, _ = self.launch(h, "--autostart")
            self.assertEqual(status, 0)
            # A later plain launch is handled after the ignored one.
            self.launch(h)
            h.wait_event("main_panel_shown")
            self.assertEqual(len(h.events("main_panel_shown")), 1)
            self.assertFalse(before["windows"]["main"]["visible"])


    def test_in_startup_failure_mode_the_main_window_is_shown_again(self):
        import fcntl
        import os
        dirs = Dirs()
        try:
            os.makedirs(dirs.data_dir)
            with open(os.path.join(dirs.data_dir, "jorvabel.db.lock"), "w") as lock:
                fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
                with Headless(dirs) as h:
                    self.assertEqual(h.ready["mode"], "startup_failure")
                    status, _ = self.launch(h)
                    self.assertEqual(status, 0)
                    state = h.inspect()
                    self.assertTrue(state["windows"]["main"]["visible"])
                    self.assertFalse(state["windows"]["main"]["panel"])
                    self.assertEqual(h.events("main_panel_shown"), [])
        finally:
            dirs.cleanup()


if __name__ == "__main__":
    unittest.main()
