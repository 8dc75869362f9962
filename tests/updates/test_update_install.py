"""install_downloaded_update's failures, each with its own install target:
the package stays stored, and a retry once the cause is gone succeeds."""

import os
import shutil
import unittest

from update_world import UpdateWorld, finished


class InstallFailures(unittest.TestCase):
    def install(self, h, version="0.13.1"):
        return h.call("install_downloaded_update", {"expectedVersion": version})

    def test_each_failure_keeps_the_package(self):
        cases = ["missing folder", "target a folder", "system package manager", "text file"]
        for name in cases:
            with self.subTest(name), UpdateWorld() as world:
                if name == "missing folder":
                    shutil.rmtree(world.install_dir)
                elif name == "target a folder":
                    os.makedirs(os.path.join(world.target, "inside"))
                elif name == "system package manager":
                    world.target = "/usr/bin/jorvabel-test"
                    world.dirs.extra_env["JORVABEL_TEST_INSTALL_TARGET"] = world.target
                else:
                    text = os.path.join(world.folder, "notes.txt")
                    with open(text, "w") as f:
                        f.write("not a program\n" * 100)
                    world.serve("0.13.1", package=None, signature=world.keys.sign(text))
                    with open(text, "rb") as f:
                        world.server.routes["/jorvabel-package"].body = f.read()
                h = world.start()
                self.assertEqual(world.download("r1"), finished("r1"))
                reply = self.install(h)
                self.assertFalse(reply.ok)
                if name == "missing folder":
                    self.assertEqual(reply.value, f"install location is not writable: {world.install_dir}: "
                                                  "No such file or directory")
                    os.makedirs(world.install_dir)
                elif name == "target a folder":
                    self.assertIsInstance(reply.value, str)
                    self.assertEqual(os.listdir(world.install_dir), ["jorvabel"])
                    self.assertEqual(os.listdir(world.target), ["inside"])
                    shutil.rmtree(world.target)
                elif name == "system package manager":
                    self.assertEqual(reply.value, "install location is managed by the system package manager: "
                                                  "/usr/bin/jorvabel-test")
                    self.assertFalse(os.path.exists("/usr/bin/jorvabel-test"))
                    self.assertEqual([n for n in os.listdir("/usr/bin") if "jorvabel-test" in n], [])
                else:
                    self.assertEqual(reply.value, "update package is not a Linux x86-64 executable")
                    self.assertEqual(os.listdir(world.install_dir), [])
                if name in ("missing folder", "target a folder"):
                    self.assertIsNone(self.install(h).value)  # the package was kept
                    self.assertEqual(os.listdir(world.install_dir), ["jorvabel"])
                else:
                    self.assertEqual(self.install(h).value, reply.value)  # still stored, still refused
                self.assertFalse([l for l in h.stderr_lines if "IPC error" in l])


if __name__ == "__main__":
    unittest.main()
