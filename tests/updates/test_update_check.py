"""The page's own update calls ("plugin:updater|check", "plugin:resources|close",
"plugin:app|version") through a test-hooks jorvabel-headless against the
loopback update server, with the grants and texts a page meets."""

import fcntl
import os
import time
import unittest

from update_world import MANIFEST, SharedWorld, UpdateWorld

CHECK = "plugin:updater|check"
CLOSE = "plugin:resources|close"
TIMEOUT = {"timeout": 30000}


class Check(SharedWorld):
    def handles(self):
        return self.h.inspect()["update_handles"]

    def test_version_and_what_a_check_answers(self):
        self.assertEqual(self.h.call("plugin:app|version").value, "0.13.0")
        offered = {"version": "0.13.1", "currentVersion": "0.13.0", "date": "2025-06-01T00:00:00Z",
                   "body": "Fixes"}
        cases = [
            # (manifest version, serve options, ok, answer without "rid", or None)
            ("0.13.1", {}, True, offered),
            ("0.13.1", {"notes": None, "pub_date": None}, True, {**offered, "date": None, "body": None}),
            ("0.13.0", {}, True, None),
            ("0.12.9", {}, True, None),
            ("0.13.1", {"manifest_route": {"statuses": (503,)}}, False,
             "HTTP status server error (503 Service Unavailable)"),
            # Five redirects are followed; a sixth is not, and no final answer came.
            ("0.13.1", {"manifest_hops": 5}, True, offered),
            ("0.13.1", {"manifest_hops": 6}, False,
             f"error sending request for url ({self.world.server.url(MANIFEST)}): Maximum (5) redirects followed"),
        ]
        for version, options, ok, answer in cases:
            with self.subTest(version=version, options=options):
                self.world.serve(version, **options)
                before = len(self.world.server.log())
                reply = self.h.call(CHECK, TIMEOUT, timeout=40)
                self.assertEqual(reply.ok, ok, reply)
                value = reply.value
                if isinstance(value, dict):
                    self.assertIsInstance(value.pop("rid"), int)
                self.assertEqual(value, answer)
                self.world.server.wait_idle()
                # One request and the redirects followed (five at most), no retry.
                self.assertEqual(len(self.world.server.log()) - before, 1 + min(options.get("manifest_hops", 0), 5))

    def test_close_gives_back_a_handle_and_other_windows_are_refused(self):
        self.world.serve("0.13.1")
        first = self.h.call(CHECK, TIMEOUT, timeout=40).value["rid"]
        second = self.h.call(CHECK, TIMEOUT, timeout=40).value["rid"]
        self.assertNotEqual(first, second)
        held = self.handles()
        for rid, left in ((first, held - 1), (first, held - 1), (987654, held - 1), (second, held - 2)):
            with self.subTest(rid=rid):
                self.assertEqual(self.h.call(CLOSE, {"rid": rid}).value, None)
                self.assertEqual(self.handles(), left)
        for window in ("quick", "permission-guide"):
            for key, args in ((CHECK, TIMEOUT), (CLOSE, {"rid": 1}), ("plugin:app|version", {})):
                with self.subTest(window=window, key=key):
                    reply = self.h.call(key, args, window=window)
                    self.assertEqual((reply.ok, reply.value), (False, f"Command {key} not allowed by ACL"))

class Stalled(unittest.TestCase):
    def test_a_stalled_manifest_times_out_at_the_page_limit(self):
        with UpdateWorld() as world:
            h = world.start()
            world.serve("0.13.1", manifest_route={"stall": True})
            started = time.monotonic()
            reply = h.call(CHECK, {"timeout": 2000}, timeout=40)
            elapsed = time.monotonic() - started
            self.assertFalse(reply.ok)
            self.assertIn("timed out", reply.value)
            self.assertTrue(reply.value.startswith("error sending request for url (https://127.0.0.1:"), reply.value)
            # The page's 2 s, not the 30 s a check waits by default (nor the
            # server's 60 s stall): half the default leaves a loaded machine
            # 13 s and still tells the two apart.
            self.assertLess(elapsed, 15.0)

class StartupFailureMode(unittest.TestCase):
    def test_the_download_commands_need_the_program_state_the_shell_commands_do_not(self):
        with UpdateWorld() as world:
            os.makedirs(world.dirs.data_dir)
            with open(os.path.join(world.dirs.data_dir, "jorvabel.db.lock"), "w") as lock:
                fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
                h = world.start()
                self.assertEqual(h.ready, {"ready": True, "mode": "startup_failure"})
                for command, args in (("start_update_download", {"expectedVersion": "0.13.1", "requestId": "r1"}),
                                      ("cancel_update_download", {}), ("discard_downloaded_update", {}),
                                      ("install_downloaded_update", {"expectedVersion": "0.13.1"})):
                    with self.subTest(command=command):
                        reply = h.call(command, args)
                        self.assertEqual((reply.ok, reply.value),
                                         (False, f"state not managed for field `state` on command `{command}`: "
                                                 "the state has not been registered"))
                self.assertEqual(h.call("plugin:app|version").value, "0.13.0")
                offered = h.call(CHECK, TIMEOUT, timeout=40).value
                self.assertEqual(offered["version"], "0.13.1")
                self.assertEqual(h.inspect()["update_handles"], 1)
                self.assertEqual(h.call(CLOSE, {"rid": offered["rid"]}).value, None)
                self.assertEqual(h.inspect()["update_handles"], 0)
                self.assertEqual(h.close(), 0)

if __name__ == "__main__":
    unittest.main()
