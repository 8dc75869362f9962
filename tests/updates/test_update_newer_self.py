"""Into a newer self: a copy of jorvabel-headless checks, downloads and
installs jorvabel-headless-next (version 0.13.1) over itself, then restarts
into it in the same process."""

import os
import stat
import shutil
import unittest

from update_world import UpdateWorld, finished


class NewerSelf(unittest.TestCase):
    def test_check_download_install_restart(self):
        with UpdateWorld(package_program=os.environ["JORVABEL_HEADLESS_NEXT"]) as world:
            shutil.copy(os.environ["JORVABEL_HEADLESS"], world.target)
            os.chmod(world.target, stat.S_IRWXU)
            h = world.start(program=world.target)
            pid = h.proc.pid
            self.assertEqual(h.call("plugin:app|version").value, "0.13.0")

            offered = h.call("plugin:updater|check", {"timeout": 30000}, timeout=40).value
            self.assertEqual(offered["version"], "0.13.1")
            self.assertEqual(h.call("plugin:resources|close", {"rid": offered["rid"]}).value, None)
            self.assertEqual(world.download("r1"), finished("r1"))
            self.assertEqual(h.call("install_downloaded_update", {"expectedVersion": "0.13.1"}).value, None)
            h.send_call("plugin:process|restart")

            self.assertEqual(h.wait_ready(count=2), {"ready": True, "mode": "normal"})
            self.assertEqual(h.proc.pid, pid)
            self.assertEqual(os.readlink(f"/proc/{pid}/exe"), world.target)
            self.assertEqual(h.call("plugin:app|version").value, "0.13.1")
            h.wait_log("setup complete")
            lines = world.dirs.log_lines()
            sessions = [i for i, line in enumerate(lines) if "Jorvabel session start" in line]
            self.assertEqual(len(sessions), 2)
            self.assertIn("version=0.13.1", lines[sessions[-1]])
            self.assertTrue(any("setup complete" in line for line in lines[sessions[-1]:]))
            self.assertFalse([line for line in lines if "database startup failed" in line])
            with open(world.target, "rb") as installed:
                self.assertEqual(installed.read(), world.package)
            self.assertEqual(os.listdir(world.install_dir), ["jorvabel"])


if __name__ == "__main__":
    unittest.main()
