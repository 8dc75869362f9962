"""Starting and installing the program as a new user does, on the shared
Xvfb and openbox display: the start command on a built tree asks nothing of
apt, the dependency installer waits for the package lock and runs apt only
for what is missing, and `cmake --install` puts a valid desktop entry and
the icon in place.

Run one journey: start_journeys_test.py StartJourneys.test_<name> (DISPLAY set)."""

import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

from desktop_world import ARTIFACTS, Home, screenshot, wait_for, x

SOURCE = os.environ["JORVABEL_SOURCE"]
BUILD = os.environ["JORVABEL_BUILD"]


def stub(folder, name, body):
    """An executable `name` in `folder` running the shell `body`."""
    path = os.path.join(folder, name)
    with open(path, "w") as f:
        f.write("#!/bin/sh\n" + body + "\n")
    os.chmod(path, 0o755)


class StartJourneys(unittest.TestCase):
    def setUp(self):
        self.home = Home()
        self.bin = self.home.path("stub-bin")
        os.makedirs(self.bin)
        self.apt_log = self.home.path("apt-get.calls")
        # apt-get traced: every call is recorded, none installs anything.
        stub(self.bin, "apt-get", f'echo "$*" >> {self.apt_log}')

    def tearDown(self):
        self.home.remove()

    def apt_calls(self):
        try:
            with open(self.apt_log) as f:
                return f.read().splitlines()
        except FileNotFoundError:
            return []

    def install_deps(self, *args, extra_env=None):
        env = dict(os.environ, PATH=self.bin + ":" + os.environ["PATH"], **(extra_env or {}))
        return subprocess.run(["bash", os.path.join(SOURCE, "scripts", "install-deps.sh"), *args], env=env,
                              capture_output=True, text=True, timeout=60)

    def test_install_deps_waits_for_the_lock(self):
        """Nothing missing: no apt at all; something missing: update and install wait for the lock."""
        installed = self.install_deps("--tests")
        self.assertEqual(installed.returncode, 0, installed.stderr)
        self.assertEqual(self.apt_calls(), [])
        # dpkg-query that knows no package: every one is missing.
        stub(self.bin, "dpkg-query", "exit 1")
        missing = self.install_deps()
        self.assertEqual(missing.returncode, 0, missing.stderr)
        calls = self.apt_calls()
        self.assertEqual(len(calls), 2, calls)
        self.assertTrue(calls[0].startswith("-o DPkg::Lock::Timeout=600 update"), calls[0])
        self.assertTrue(calls[1].startswith("-o DPkg::Lock::Timeout=600 install -y"), calls[1])
        self.assertIn(" cmake ", calls[1] + " ")
        self.assertNotIn("xvfb", calls[1].split(), "the start's set holds no test tool")
        self.install_deps("--tests")
        self.assertIn("xvfb", self.apt_calls()[-1].split())

    def test_warm_start_runs_no_apt(self):
        """scripts/start.sh on a built tree: no apt-get, and the main panel's page on screen."""
        env = dict(self.home.env, PATH=self.bin + ":" + os.environ["PATH"], JORVABEL_BUILD_DIR=BUILD)
        started = time.monotonic()
        with open(self.home.path("start.log"), "w") as log:
            program = subprocess.Popen(["bash", os.path.join(SOURCE, "scripts", "start.sh")], env=env,
                                       stdout=subprocess.DEVNULL, stderr=log)
        probe = self.home.path("probe.png")

        def painted():
            x("import", "-window", "root", probe)
            return int(x("convert", probe, "-format", "%k", "info:")) > 16

        try:
            # start.sh ends by exec'ing the program: same process id.
            wait_for(lambda: x("xdotool", "search", "--onlyvisible", "--pid", str(program.pid), check=False).split(),
                     "the main panel of the started program", deadline=120)
            wait_for(painted, "the main panel's page to paint", deadline=60, interval=0.05)
            shown = time.monotonic() - started
            path = screenshot("start-warm")
            # A measurement, never asserted: read from the journey's output or its artefact.
            figure = f"main panel's page painted {shown:.2f} s after scripts/start.sh began"
            print(figure, file=sys.stderr)
            with open(os.path.join(ARTIFACTS, "start-warm.txt"), "w") as f:
                f.write(figure + "\n")
            self.assertEqual(self.apt_calls(), [], "a warm start asked apt-get")
            self.assertTrue(os.path.exists(path))
        finally:
            program.terminate()
            program.wait(timeout=30)

    def test_install_puts_entry_and_icon(self):
        """cmake --install into a temporary prefix: a valid desktop entry naming the installed program, the icons."""
        prefix = self.home.path("prefix")
        done = subprocess.run(["cmake", "--install", BUILD, "--prefix", prefix], capture_output=True, text=True,
                              timeout=120)
        self.assertEqual(done.returncode, 0, done.stderr)
        entry = os.path.join(prefix, "share", "applications", "com.jorvabel.app.desktop")
        with open(entry) as f:
            text = f.read()
        self.assertIn(f"Exec={prefix}/bin/jorvabel\n", text)
        self.assertIn("Icon=com.jorvabel.app\n", text)
        self.assertTrue(os.access(os.path.join(prefix, "bin", "jorvabel"), os.X_OK))
        valid = subprocess.run(["desktop-file-validate", entry], capture_output=True, text=True)
        self.assertEqual(valid.returncode, 0, valid.stdout + valid.stderr)
        for icon in ("128x128/apps/com.jorvabel.app.png", "scalable/apps/com.jorvabel.app.svg"):
            self.assertTrue(os.path.isfile(os.path.join(prefix, "share", "icons", "hicolor", icon)), icon)


if __name__ == "__main__":
    unittest.main()
