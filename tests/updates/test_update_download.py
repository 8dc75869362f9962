"""start/cancel/discard/install_update_download through a test-hooks
jorvabel-headless against the loopback update server."""

import base64
import hashlib
import os
import stat
import time
import unittest

from update_world import MANIFEST, PACKAGE, Route, SharedWorld, error, finished


class Downloads(SharedWorld):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.n = 0

    def rid(self):
        Downloads.n += 1
        return f"r{Downloads.n}"

    def fresh(self, version="0.13.1", **kw):
        self.world.serve(version, **kw)
        self.world.server.routes[PACKAGE].attempts = 0
        return len(self.world.requests(MANIFEST)), len(self.world.requests(PACKAGE))

    def new_requests(self, before):
        self.world.server.wait_idle()
        m, p = before
        return self.world.requests(MANIFEST)[m:], self.world.requests(PACKAGE)[p:]

    def test_progress_with_a_length_chunked_and_redirected(self):
        # (chunked, redirects on the way to the package: five are followed)
        for chunked, hops in ((False, 0), (True, 0), (False, 5)):
            before = self.fresh(package=Route(self.world.package, chunked=chunked, trickle=(100_000, 0.005)),
                                package_hops=hops)
            rid = self.rid()
            self.assertEqual(self.world.download(rid), finished(rid))
            events = self.world.events(rid)
            self.assertEqual(events[-1], finished(rid))
            progress = [e["percent"] for e in events[:-1]]
            self.assertTrue(all(e["kind"] == "progress" and e["error"] is None for e in events[:-1]))
            self.assertIsNone(progress[0])
            if chunked:
                self.assertTrue(all(p is None for p in progress), progress)
            else:
                numbers = progress[1:]
                self.assertGreater(len(numbers), 3)
                self.assertEqual(numbers, sorted(numbers))
                self.assertTrue(all(isinstance(p, int) and 0 <= p <= 99 for p in numbers), numbers)
                self.assertEqual(numbers[-1], 99)
            manifests, packages = self.new_requests(before)
            self.assertEqual(len(manifests), 1)
            self.assertEqual(len(packages), 1)
            served = self.world.requests(f"{PACKAGE}.hop{hops}")[-1] if hops else packages[0]
            headers = {k.lower(): v for k, v in served["headers"].items()}
            self.assertEqual(headers.get("accept"), "application/octet-stream")
            self.assertNotIn("accept-encoding", headers)

    def test_bad_signatures_fail_once_and_store_nothing(self):
        flipped = bytearray(self.world.package)
        flipped[5000] ^= 1
        comment_path = os.path.join(self.world.folder, "package-comment.bin")
        with open(comment_path, "wb") as f:
            f.write(self.world.package)
        changed = base64.b64decode(self.world.keys.sign(comment_path, trusted_comment="jorvabel update")).decode()
        changed = changed.replace("trusted comment: jorvabel update", "trusted comment: jorvabel updatE")
        other_path = os.path.join(self.world.folder, "package-other.bin")
        with open(other_path, "wb") as f:
            f.write(self.world.package)
        cases = {
            "byte flipped": dict(package=Route(bytes(flipped))),
            "other key": dict(signature=self.world.other_keys.sign(other_path)),
            "trusted comment changed": dict(signature=base64.b64encode(changed.encode()).decode()),
        }
        for name, serve in cases.items():
            with self.subTest(name):
                before = self.fresh(**serve)
                rid = self.rid()
                outcome = self.world.download(rid)
                self.assertEqual(outcome["kind"], "error")
                self.assertTrue(outcome["error"].startswith("signature verification failed"), outcome)
                self.assertEqual(len([e for e in self.world.events(rid) if e["kind"] != "progress"]), 1)
                self.assertEqual(self.h.call("install_downloaded_update", {"expectedVersion": "0.13.1"}).value,
                                 "UPDATE_NOT_DOWNLOADED")
                manifests, packages = self.new_requests(before)
                self.assertEqual((len(manifests), len(packages)), (1, 1))

    def test_another_version_offered_is_a_change(self):
        for version in ("0.13.2", "0.13.0"):
            before = self.fresh(version)
            rid = self.rid()
            self.assertEqual(self.world.download(rid), error(rid, "UPDATE_CHANGED"))
            manifests, packages = self.new_requests(before)
            self.assertEqual((len(manifests), len(packages)), (1, 0))

    def test_refusals_are_not_retried(self):
        world = self.world
        big = 300 * 1024 * 1024
        cases = [
            ("503", dict(package=Route(world.package, statuses=[503])),
             "HTTP status server error (503 Service Unavailable)"),
            ("http url", dict(url=f"http://127.0.0.1:{world.server.port}{PACKAGE}"), "update address is not https"),
            ("redirect to http", dict(package=Route(redirect=f"http://127.0.0.1:{world.server.port}/x")),
             "update address is not https"),
            ("300 MiB", dict(package=Route(world.package, length=big)),
             "update package is larger than 268435456 bytes"),
            ("2 MiB manifest", dict(manifest_route=dict(length=None)), "update manifest is larger than 1048576 bytes"),
        ]
        for name, serve, text in cases:
            with self.subTest(name):
                before = self.fresh(**serve)
                if name == "2 MiB manifest":
                    doc = world.server.routes[MANIFEST].body
                    world.server.routes[MANIFEST].body = doc[:-1] + b',"pad":"' + b"x" * (2 * 1024 * 1024) + b'"}'
                rid = self.rid()
                self.assertEqual(self.world.download(rid), error(rid, text))
                manifests, packages = self.new_requests(before)
                self.assertEqual(len(manifests), 1)
                world.server.wait_log(lambda log: all("end" in e for e in log))
                self.assertLessEqual(len(packages), 1)
                self.assertTrue(all(p["sent"] < 1024 * 1024 for p in packages), packages)
        # The manifest whose body is larger than the cap without a length.
        before = self.fresh()
        route = world.server.routes[MANIFEST]
        route.chunked = True
        route.body = route.body[:-1] + b',"pad":"' + b"x" * (2 * 1024 * 1024) + b'"}'
        rid = self.rid()
        self.assertEqual(self.world.download(rid), error(rid, "update manifest is larger than 1048576 bytes"))
        self.assertEqual(len(self.new_requests(before)[0]), 1)

    def test_a_second_start_cancels_a_trickling_first(self):
        before = self.fresh(package=Route(self.world.package, trickle=(2000, 0.05)))
        r1, r2 = self.rid(), self.rid()
        self.h.call("start_update_download", {"expectedVersion": "0.13.1", "requestId": r1})
        # Wait until r1's package transfer is under way.
        deadline = time.monotonic() + 10
        while not [e for e in self.world.events(r1) if e["percent"] is not None]:
            self.assertLess(time.monotonic(), deadline)
            self.h.wait_event("jorvabel://update-download", count=len(self.h.events()) + 1, timeout=10)
        self.world.server.routes[PACKAGE] = Route(self.world.package)
        self.h.call("start_update_download", {"expectedVersion": "0.13.1", "requestId": r2})
        self.assertEqual(self.world.outcome(r2), finished(r2))
        all_events = [e["payload"] for e in self.h.events("jorvabel://update-download")]
        first_r2 = next(i for i, e in enumerate(all_events) if e["requestId"] == r2)
        self.assertIn(error(r1, "UPDATE_CANCELLED"), all_events[:first_r2])
        self.assertNotIn(finished(r1), all_events)
        # The trickle paces a whole package over 25 s at the least: r1's
        # request ending short of it is the program closing it, however
        # loaded the machine.
        self.world.server.wait_log(lambda log: len([e for e in log if e["path"] == PACKAGE]) >= before[1] + 2,
                                   timeout=60)
        first = min(self.world.requests(PACKAGE)[before[1]:], key=lambda e: e["start"])
        self.assertTrue(first["closed_early"] or first["sent"] < len(self.world.package))

    def test_cancel_in_a_trickle_discard_and_idle(self):
        before = self.fresh(package=Route(self.world.package, trickle=(2000, 0.05)))
        rid = self.rid()
        self.h.call("start_update_download", {"expectedVersion": "0.13.1", "requestId": rid})
        deadline = time.monotonic() + 10
        while not [e for e in self.world.events(rid) if e["percent"] is not None]:
            self.assertLess(time.monotonic(), deadline)
            self.h.wait_event("jorvabel://update-download", count=len(self.h.events()) + 1, timeout=10)
        self.assertIsNone(self.h.call("cancel_update_download").value)
        self.assertEqual(self.world.outcome(rid), error(rid, "UPDATE_CANCELLED"))
        # Ended short of the whole package, which the trickle takes 25 s to send: the cancel closed it.
        self.world.server.wait_log(lambda log: len([e for e in log if e["path"] == PACKAGE]) > before[1],
                                   timeout=60)
        self.assertLess(self.world.requests(PACKAGE)[before[1]]["sent"], len(self.world.package))
        self.assertEqual(self.h.call("install_downloaded_update", {"expectedVersion": "0.13.1"}).value,
                         "UPDATE_NOT_DOWNLOADED")
        self.assertEqual([e for e in self.world.events(rid) if e["kind"] != "progress"],
                         [error(rid, "UPDATE_CANCELLED")])

        # A discard during a trickle leaves the download be.
        self.fresh(package=Route(self.world.package, trickle=(100_000, 0.05)))
        rid = self.rid()
        self.h.call("start_update_download", {"expectedVersion": "0.13.1", "requestId": rid})
        self.assertIsNone(self.h.call("discard_downloaded_update").value)
        self.assertEqual(self.world.outcome(rid), finished(rid))
        # Idle with a package stored: a cancel sends nothing and keeps it, and it installs.
        count = len(self.h.events("jorvabel://update-download"))
        self.assertIsNone(self.h.call("cancel_update_download").value)
        self.assertEqual(len(self.h.events("jorvabel://update-download")), count)
        self.assertIsNone(self.h.call("install_downloaded_update", {"expectedVersion": "0.13.1"}).value)
        with open(self.world.target, "rb") as f:
            self.assertEqual(f.read(), self.world.package)

        # A package discarded when idle is gone.
        self.fresh()
        rid = self.rid()
        self.assertEqual(self.world.download(rid), finished(rid))
        self.assertIsNone(self.h.call("discard_downloaded_update").value)
        self.assertEqual(self.h.call("install_downloaded_update", {"expectedVersion": "0.13.1"}).value,
                         "UPDATE_NOT_DOWNLOADED")

    def test_install(self):
        world = self.world
        rid = self.rid()
        self.fresh()
        self.assertEqual(world.download(rid), finished(rid))
        self.assertEqual(self.h.call("install_downloaded_update", {"expectedVersion": "0.13.2"}).value,
                         "UPDATE_CHANGED")
        self.assertIsNone(self.h.call("install_downloaded_update", {"expectedVersion": "0.13.1"}).value)
        with open(world.target, "rb") as f:
            self.assertEqual(hashlib.sha256(f.read()).hexdigest(), hashlib.sha256(world.package).hexdigest())
        self.assertEqual(stat.S_IMODE(os.stat(world.target).st_mode), 0o755)
        self.assertEqual(os.listdir(world.install_dir), ["jorvabel"])
        self.assertEqual(self.h.call("install_downloaded_update", {"expectedVersion": "0.13.1"}).value,
                         "UPDATE_NOT_DOWNLOADED")
        self.assertFalse([l for l in self.h.stderr_lines if "IPC error" in l])


if __name__ == "__main__":
    unittest.main()
