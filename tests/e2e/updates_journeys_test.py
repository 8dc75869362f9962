"""Into a newer self with the real `jorvabel`: a copy of the program checks
for an update on the loopback server, downloads jorvabel-next (0.13.1) with
its progress reaching the page, installs it over itself and restarts into
it in the same process; the page's localStorage survives the restart.

Run one journey: updates_journeys_test.py UpdateJourneys.test_<name> (DISPLAY set)."""

import os
import shutil
import stat
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "updates"))

from desktop_world import (IDENTIFIER, Home, Jorvabel, attach, inspector_address, restart_from,  # noqa: E402
                           screenshot, visible_windows, wait_for)
from update_server import Keys, Route, UpdateServer  # noqa: E402

NEXT = os.environ["JORVABEL_DESKTOP_NEXT"]
KEPT = "jorvabel.e2e-kept-across-restart"

DOWNLOAD = """
const bridge = window.__JORVABEL_BRIDGE__;
window.__updateEvents = [];
await bridge.listen('jorvabel://update-download', (event) => window.__updateEvents.push(event.payload));
const offered = await bridge.invoke('plugin:updater|check', {timeout: 30000});
await bridge.invoke('plugin:resources|close', {rid: offered.rid});
await bridge.invoke('start_update_download', {expectedVersion: offered.version, requestId: 'r1'});
return offered;
"""


class UpdateJourneys(unittest.TestCase):
    def setUp(self):
        self.home = Home()
        self.addCleanup(self.home.remove)
        self.server = UpdateServer()
        self.addCleanup(self.server.cleanup)
        self.program = None

    def tearDown(self):
        if self.program is not None:
            self.program.stop()
        self.home.keep_logs(self._testMethodName)

    def log_lines(self):
        path = os.path.join(self.home.env["XDG_STATE_HOME"], IDENTIFIER, "logs", "Jorvabel.log")
        with open(path, encoding="utf-8", errors="replace") as log:
            return log.read().splitlines()

    def test_into_a_newer_self(self):
        """Check, download with progress, install, restart: the same process runs 0.13.1."""
        keys = Keys(self.server.folder)
        package = os.path.join(self.server.folder, "jorvabel-next")
        shutil.copy(NEXT, package)
        with open(package, "rb") as f:
            body = f.read()
        self.server.routes["/jorvabel-next"] = Route(body, trickle=(2_000_000, 0.02))
        self.server.manifest("/latest.json", "0.13.1", self.server.url("/jorvabel-next"), keys.sign(package),
                             notes="Faster search", pub_date="2025-06-01T00:00:00Z")
        folder = self.home.path("opt")
        os.makedirs(folder)
        target = os.path.join(folder, "jorvabel")
        shutil.copy(os.environ["JORVABEL_DESKTOP"], target)
        os.chmod(target, stat.S_IRWXU)
        env = {"JORVABEL_TEST_UPDATE_ENDPOINT": self.server.url("/latest.json"),
               "JORVABEL_TEST_UPDATE_CA_FILE": self.server.cert,
               "JORVABEL_TEST_UPDATE_PUBKEY": keys.public_base64,
               "JORVABEL_TEST_INSTALL_TARGET": target}
        self.program = Jorvabel(self.home, f"{self._testMethodName}-copy", env, binary=target)
        pid = self.program.pid
        page = self.program.page("main")
        self.assertEqual(page.run_async("return await window.__JORVABEL_BRIDGE__.invoke('plugin:app|version')"),
                         "0.13.0")

        offered = page.run_async(DOWNLOAD)
        self.assertEqual({k: offered[k] for k in ("version", "currentVersion", "date", "body")},
                         {"version": "0.13.1", "currentVersion": "0.13.0", "date": "2025-06-01T00:00:00Z",
                          "body": "Faster search"})
        outcome = wait_for(lambda: page.run(
            "return window.__updateEvents.find((e) => e.kind !== 'progress') || null"), "the download's outcome",
            deadline=60)
        self.assertEqual(outcome, {"requestId": "r1", "kind": "finished", "percent": 100, "error": None})
        percents = page.run("return window.__updateEvents.filter((e) => e.kind === 'progress').map((e) => e.percent)")
        self.assertIsNone(percents[0])
        self.assertEqual(percents[-1], 99, percents)
        self.assertEqual(page.run_async(
            "return await window.__JORVABEL_BRIDGE__.invoke('install_downloaded_update', {expectedVersion: '0.13.1'})"),
            None)
        with open(target, "rb") as installed:
            self.assertEqual(installed.read(), body)

        address = inspector_address(pid)
        page.run(f"localStorage.setItem('{KEPT}', 'before the restart')")
        restart_from(page)

        def restarted():
            lines = self.log_lines()
            sessions = [i for i, line in enumerate(lines) if "Jorvabel session start" in line]
            return len(sessions) == 2 and any("setup complete" in line for line in lines[sessions[-1]:])

        wait_for(restarted, "the new image's set-up", deadline=30)
        self.assertTrue(os.path.exists(f"/proc/{pid}"), "the same process")
        self.assertEqual(os.readlink(f"/proc/{pid}/exe"), target)
        lines = self.log_lines()
        last = [line for line in lines if "Jorvabel session start" in line][-1]
        self.assertIn("version=0.13.1", last)
        self.assertFalse([line for line in lines if "database startup failed" in line])
        wait_for(lambda: visible_windows("Jorvabel"), "the main window on screen")

        session, handles = attach(self, self.home, address)
        session.switch_to(handles["main"])
        self.assertEqual(session.run_async("return await window.__JORVABEL_BRIDGE__.invoke('plugin:app|version')"),
                         "0.13.1")
        self.assertEqual(session.run(f"return localStorage.getItem('{KEPT}')"), "before the restart")
        self.assertEqual(os.listdir(folder), ["jorvabel"])
        # The page on screen, painted: visible, and two frames drawn since.
        wait_for(lambda: session.run("return document.visibilityState") == "visible", "the main page visible")
        session.run_async("await new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)))")
        screenshot("updates-into-a-newer-self")


if __name__ == "__main__":
    sys.exit(unittest.main())
