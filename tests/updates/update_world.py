"""A test-hooks jorvabel-headless wired to a loopback update server.

`UpdateWorld` makes the keys, a signed ELF package and the server, and starts
the program with the JORVABEL_TEST_* variables pointing at them. `download`
starts one request and waits for its outcome event.
"""

import os
import shutil
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "headless"))
sys.path.insert(0, os.path.dirname(__file__))

from jorvabel_headless import Dirs, Headless  # noqa: E402
from update_server import Keys, Route, UpdateServer  # noqa: E402

EVENT = "jorvabel://update-download"
MANIFEST = "/latest.json"
PACKAGE = "/jorvabel-package"


def elf_package(path, size=1_000_000):
    """An x86-64 ELF file of `size` bytes (a real executable, padded)."""
    with open("/bin/true", "rb") as f:
        data = f.read()
    data += b"\0" * max(0, size - len(data))
    with open(path, "wb") as f:
        f.write(data)
    return data


class UpdateWorld:
    def __init__(self, ca=True, package_size=1_000_000, lifetime=300, package_program=None):
        self.server = UpdateServer(lifetime=lifetime)
        self.folder = self.server.folder
        self.keys = Keys(self.folder)
        self.other_keys = Keys(self.folder, "other")
        self.package_path = os.path.join(self.folder, "package.bin")
        if package_program is None:
            self.package = elf_package(self.package_path, package_size)
        else:  # a real program as the package
            shutil.copy(package_program, self.package_path)
            with open(self.package_path, "rb") as f:
                self.package = f.read()
        self.signature = self.keys.sign(self.package_path)
        self.install_dir = os.path.join(self.folder, "install")
        os.makedirs(self.install_dir)
        self.target = os.path.join(self.install_dir, "jorvabel")
        self.dirs = Dirs()
        self.dirs.extra_env.update(
            JORVABEL_TEST_UPDATE_ENDPOINT=self.server.url(MANIFEST),
            JORVABEL_TEST_UPDATE_PUBKEY=self.keys.public_base64,
            JORVABEL_TEST_INSTALL_TARGET=self.target)
        if ca:
            self.dirs.extra_env["JORVABEL_TEST_UPDATE_CA_FILE"] = self.server.cert
        self.headless = None
        self.serve("0.13.1")

    def start(self, args=(), program=None):
        self.headless = Headless(self.dirs, args=args, program=program)
        return self.headless

    def serve(self, version, package=None, signature=None, url=None, manifest_route=None, notes="Fixes",
              pub_date="2025-06-01T00:00:00Z", manifest_hops=0, package_hops=0):
        """The manifest offers `version`; the package path plays `package` (a Route). Either is
        reached through that many redirects."""
        self.server.routes[PACKAGE] = package or Route(self.package)
        self.server.manifest(MANIFEST, version, url or self.server.url(PACKAGE),
                             self.signature if signature is None else signature, notes=notes,
                             pub_date=pub_date, **(manifest_route or {}))
        self.server.routes[MANIFEST].attempts = 0
        if manifest_hops:
            self.server.redirect(MANIFEST, manifest_hops)
        if package_hops:
            self.server.redirect(PACKAGE, package_hops)

    def events(self, rid):
        return [e["payload"] for e in self.headless.events(EVENT) if e["payload"]["requestId"] == rid]

    def outcome(self, rid, timeout=15):
        """Waits for `rid`'s outcome event (not "progress"); answers it."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            for e in self.events(rid):
                if e["kind"] != "progress":
                    return e
            try:
                count = len(self.headless.events(EVENT)) + 1
                self.headless.wait_event(EVENT, count=count, timeout=max(0.05, deadline - time.monotonic()))
            except TimeoutError:
                break
        raise AssertionError(f"no outcome for {rid}: {self.events(rid)}")

    def download(self, rid, version="0.13.1", timeout=15):
        reply = self.headless.call("start_update_download", {"expectedVersion": version, "requestId": rid})
        assert reply.ok and reply.value is None, reply
        return self.outcome(rid, timeout)

    def requests(self, path):
        return self.server.log(path)

    def close(self):
        if self.headless is not None:
            self.headless.close()
        self.server.cleanup()
        self.dirs.cleanup()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


class SharedWorld(unittest.TestCase):
    """Cases that share one world and one running program (`world`, `h`)."""

    @classmethod
    def setUpClass(cls):
        cls.world = UpdateWorld()
        cls.h = cls.world.start()

    @classmethod
    def tearDownClass(cls):
        cls.world.close()


def finished(rid):
    return {"requestId": rid, "kind": "finished", "percent": 100, "error": None}


def error(rid, text):
    return {"requestId": rid, "kind": "error", "percent": None, "error": text}


__all__ = ["UpdateWorld", "SharedWorld", "Route", "Keys", "EVENT", "MANIFEST", "PACKAGE", "finished", "error", "elf_package",
           "shutil"]
