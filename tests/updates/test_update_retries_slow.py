"""Retries and their back-off (1.5 s, then 3 s), a download cancelled in a
back-off, a transfer without the CA override, and a release build's update
addresses: the update scenarios that wait out real pauses."""

import os
import subprocess
import time
import unittest

from update_world import MANIFEST, PACKAGE, Route, SharedWorld, UpdateWorld, error, finished


class Retries(SharedWorld):
    def test_gateway_timeouts_are_retried_after_the_back_off(self):
        world = self.world
        world.serve("0.13.1", package=Route(world.package, statuses=[504, 504, 200]))
        before = len(world.requests(MANIFEST))
        self.assertEqual(world.download("g1", timeout=20), finished("g1"))
        world.server.wait_idle()
        manifests = world.requests(MANIFEST)[before:]
        self.assertEqual(len(manifests), 3)
        starts = sorted(m["start"] for m in manifests)
        self.assertTrue(1.5 <= starts[1] - starts[0] <= 2.5, starts)
        self.assertTrue(3.0 <= starts[2] - starts[1] <= 4.0, starts)

    def test_a_body_dropped_once_is_fetched_again(self):
        world = self.world
        world.serve("0.13.1", package=Route(world.package, drop_after=(1000, 1)))
        before = len(world.requests(PACKAGE))
        self.assertEqual(world.download("d1", timeout=20), finished("d1"))
        self.assertEqual([e for e in world.events("d1") if e["kind"] == "error"], [])
        world.server.wait_idle()
        self.assertEqual(len(world.requests(PACKAGE)[before:]), 2)

    def test_a_cancel_in_the_back_off_stops_the_retries(self):
        world = self.world
        world.serve("0.13.1", package=Route(world.package, statuses=[504]))
        before = len(world.requests(MANIFEST))
        self.h.call("start_update_download", {"expectedVersion": "0.13.1", "requestId": "c1"})
        # The second attempt fails, then the 3 s pause begins.
        world.server.wait_log(lambda log: len([e for e in log if e["path"] == PACKAGE and e["status"] == 504]) >= 2
                              and len([e for e in log if e["path"] == MANIFEST]) >= before + 2, timeout=10)
        # The task is in its 3 s pause now, or about to enter it: either
        # way the cancel ends it at once.
        self.assertIsNone(self.h.call("cancel_update_download").value)
        self.assertEqual(world.outcome("c1"), error("c1", "UPDATE_CANCELLED"))
        count = len(world.server.log())
        time.sleep(5)  # an observation window: no request may come in it
        self.assertEqual(len(world.server.log()), count)
        self.assertEqual([e for e in world.events("c1") if e["kind"] != "progress"], [error("c1", "UPDATE_CANCELLED")])


class WithoutTheCaOverride(unittest.TestCase):
    def test_the_certificate_is_not_trusted_and_the_attempts_are_spent(self):
        with UpdateWorld(ca=False) as world:
            world.start()
            started = time.monotonic()
            outcome = world.download("n1", timeout=20)
            took = time.monotonic() - started
            self.assertEqual(outcome["kind"], "error")
            self.assertTrue(outcome["error"].startswith("error sending request for url (https://127.0.0.1:"), outcome)
            self.assertGreaterEqual(took, 4.5)


class ReleaseBuild(unittest.TestCase):
    """The programs linked as a release links them read no test variable."""

    def test_no_test_variable_names_in_the_programs(self):
        for variable in ("JORVABEL_HEADLESS_RELEASE", "JORVABEL_DESKTOP_RELEASE"):
            strings = subprocess.run(["strings", os.environ[variable]], capture_output=True, check=True).stdout
            self.assertNotIn(b"JORVABEL_TEST_", strings, variable)

    def test_the_variables_change_nothing(self):
        with UpdateWorld() as world:
            world.dirs.extra_env["JORVABEL_TEST_FEED_ORIGIN"] = world.server.url("")
            # The built-in address is asked through a proxy that is not
            # there, so nothing leaves the machine.
            world.dirs.extra_env["HTTPS_PROXY"] = "http://127.0.0.1:9"
            world.dirs.extra_env["https_proxy"] = "http://127.0.0.1:9"
            os.environ["JORVABEL_HEADLESS_SAVED"] = os.environ["JORVABEL_HEADLESS"]
            os.environ["JORVABEL_HEADLESS"] = os.environ["JORVABEL_HEADLESS_RELEASE"]
            try:
                world.start()
            finally:
                os.environ["JORVABEL_HEADLESS"] = os.environ.pop("JORVABEL_HEADLESS_SAVED")
            outcome = world.download("x1", timeout=20)
            self.assertEqual(outcome["kind"], "error")
            self.assertIn("https://jorvabel.app/latest.json", outcome["error"])
            self.assertEqual(world.server.log(), [])


if __name__ == "__main__":
    unittest.main()
