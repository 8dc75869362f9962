"""The automatic-paste permission as the onboarding rows read it, on a real
X server: jorvabel-headless --x11 answers "ready" where XTEST is there and
"permission_required" on an Xvfb started without it. Each case starts and
stops its own Xvfb and openbox by process id."""

import unittest

from jorvabel_headless import Dirs
from paste_test import Desktop, start_headless


class PermissionStatus(unittest.TestCase):
    def test_status_follows_the_xtest_extension(self):
        cases = [
            ((), "ready", "Ready"),
            (("-extension", "XTEST"), "permission_required", "PermissionRequired"),
        ]
        for extra, status, logged in cases:
            with self.subTest(xvfb=extra):
                desktop = Desktop(extra=extra)
                dirs = Dirs()
                try:
                    with start_headless(desktop, dirs) as h:
                        answer = h.call("get_auto_paste_permission_status")
                        self.assertTrue(answer.ok, answer)
                        self.assertEqual(answer.value["status"], status)
                        h.wait_log(f"automatic paste permission checked: status={logged} version=")
                finally:
                    desktop.stop()
                    dirs.cleanup()


if __name__ == "__main__":
    unittest.main()
