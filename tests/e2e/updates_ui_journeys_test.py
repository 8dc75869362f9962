"""The updates section of the real `jorvabel` (a build with JORVABEL_TEST_HOOKS)
under Xvfb with openbox: the update manifest and a test-signed package on the
loopback HTTPS server of tests/updates, the release-notes feed on a loopback
HTTP server (feed_server.py). The menu and the buttons are pressed with real
clicks (xdotool); the pages are read through WebKitWebDriver, the stored
record with sqlite3, the log from Jorvabel.log. Each journey ends with a
screenshot.

Run one journey: updates_ui_journeys_test.py UpdatesJourneys.test_<name> (DISPLAY set)."""

import json
import os
import sqlite3
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "updates"))

from desktop_journeys_test import DesktopJourneys  # noqa: E402
from desktop_world import click_at, key, screenshot as screen, wait_for, x  # noqa: E402
from feed_server import FeedServer, releases  # noqa: E402
from journeys_test import Journeys  # noqa: E402
from settings_journeys_test import SettingsJourneys  # noqa: E402
from update_server import Keys, Route, UpdateServer  # noqa: E402
from update_world import MANIFEST, PACKAGE, elf_package  # noqa: E402

LOCK_KEY = "jorvabel.update-check-lock"
SECTION = "[data-section=updates]"


def screenshot(name):
    """The screen with the pointer moved off the panel, so no tooltip covers the section."""
    x("xdotool", "mousemove", "0", "0")
    return screen(name)


class UpdatesJourneys(unittest.TestCase):
    start = Journeys.start
    history_page = SettingsJourneys.history_page
    active_window = staticmethod(SettingsJourneys.active_window)
    on_screen = SettingsJourneys.on_screen
    log_text = DesktopJourneys.log_text

    def setUp(self):
        Journeys.setUp(self)
        self.updates = UpdateServer(lifetime=170)
        self.addCleanup(self.updates.cleanup)
        self.feed = FeedServer()
        self.addCleanup(self.feed.stop)
        self.feed.serve(releases(25))
        keys = Keys(self.updates.folder)
        package = os.path.join(self.updates.folder, "package.bin")
        body = elf_package(package)
        # Sent in pieces with pauses, so the download shows its progress for a moment.
        self.updates.routes[PACKAGE] = Route(body, trickle=(64 * 1024, 0.08))
        self.updates.manifest(MANIFEST, "0.14.0", self.updates.url(PACKAGE), keys.sign(package), notes="Faster search")
        self.env = {
            "JORVABEL_TEST_UPDATE_ENDPOINT": self.updates.url(MANIFEST),
            "JORVABEL_TEST_UPDATE_CA_FILE": self.updates.cert,
            "JORVABEL_TEST_UPDATE_PUBKEY": keys.public_base64,
            "JORVABEL_TEST_INSTALL_TARGET": os.path.join(self.updates.folder, "installed-jorvabel"),
            "JORVABEL_TEST_FEED_ORIGIN": self.feed.origin,
        }

    tearDown = Journeys.tearDown

    # Helpers -----------------------------------------------------------

    def started(self):
        """The program on its history page; the automatic check kept away by a fresh lock."""
        program = self.start(**self.env)
        page = self.history_page(program)
        page.run(f"localStorage.setItem('{LOCK_KEY}', String(Date.now()))")
        return program, page

    def stored(self):
        with sqlite3.connect(os.path.join(self.home.data_dir, "jorvabel.db")) as db:
            row = db.execute("select value_json from settings where key='app'").fetchone()
        return json.loads(row[0]) if row else None

    def point(self, page, script, *args):
        """The screen point at the centre of the element the script answers, in the focused window."""
        rect = page.run(f"const e = (() => {{ {script} }})(); if (!e) return null; const r = e.getBoundingClientRect();"
                        "return [r.left + r.width / 2, r.top + r.height / 2]", *args)
        self.assertIsNotNone(rect, script)
        _, left, top = self.active_window()
        return int(left + rect[0]), int(top + rect[1])

    def choose_updates_in_menu(self, page):
        click_at(self.on_screen(page, "button.app-menu-trigger"))
        wait_for(lambda: page.find(".app-menu [role=menuitem]"), "the application menu to open")
        click_at(self.point(page, "return [...document.querySelectorAll('.app-menu [role=menuitem]')]"
                                  ".find((item) => item.textContent.trim().startsWith('Updates'))"))
        wait_for(lambda: page.find(SECTION), "the updates section")

    @staticmethod
    def status(page):
        return page.run(f"return document.querySelector('{SECTION} .rail .status')?.textContent.trim() ?? null")

    def wait_status(self, page, text):
        return wait_for(lambda: self.status(page) == text, f'the status "{text}" (now "{self.status(page)}")', deadline=30)

    @staticmethod
    def buttons(page):
        return page.run(f"return [...document.querySelectorAll('{SECTION} .rail .actions button')]"
                        ".map((button) => button.textContent.trim())")

    def click_button(self, page, label):
        click_at(self.point(page, f"return [...document.querySelectorAll('{SECTION} .rail .actions button')]"
                                  ".find((button) => button.textContent.trim() === arguments[0])", label))

    @staticmethod
    def options(page):
        return page.run("return document.querySelectorAll('.release-history [role=option]').length")

    def manifest_requests(self):
        return [entry for entry in self.updates.log(MANIFEST)]

    # Journeys ----------------------------------------------------------

    def test_update_found(self):
        """"Updates…" offers 0.14.0; the history pages by 10; notes links go nowhere; the download ends ready to install."""
        program, page = self.started()
        self.choose_updates_in_menu(page)
        self.wait_status(page, "New version 0.14.0")
        self.assertEqual(self.buttons(page), ["Skip this version", "Download"])
        self.assertEqual(len(self.manifest_requests()), 1)

        wait_for(lambda: self.options(page) == 10, "10 releases listed")
        page.run("const area = document.querySelector('.release-history .list-column');"
                 "area.scrollTop = area.scrollHeight; area.dispatchEvent(new Event('scroll'))")
        wait_for(lambda: self.options(page) == 20, "20 releases after a scroll to the end")
        self.assertTrue(all(request["origin"] == "jorvabel://localhost" for request in self.feed.requests))
        before = page.run("return location.href")
        link = wait_for(lambda: page.find(".release-history .notes a"), "a link in the notes")
        click_at(self.point(page, "return document.querySelector('.release-history .notes a')"))
        self.assertEqual(page.run("return location.href"), before, "a notes link leaves the page where it is")
        self.assertIsNotNone(link)
        self.assertRegex(page.run("return crypto.randomUUID()"), r"^[0-9a-f-]{36}$")
        screenshot("updates-offered")

        self.click_button(page, "Download")
        wait_for(lambda: page.find(f"{SECTION} [role=progressbar]"), "the download's progress")
        self.wait_status(page, "0.14.0 downloaded")
        self.assertIn("Install and restart", self.buttons(page))
        self.assertEqual(page.run(f"return document.querySelector('{SECTION} .rail .actions button.primary').textContent.trim()"),
                         "Install and restart")
        screenshot("updates-downloaded")

    def test_skip_version(self):
        """"Skip this version" stores 0.14.0 in the app record; the next check reads "Skipped version 0.14.0"."""
        program, page = self.started()
        self.choose_updates_in_menu(page)
        self.wait_status(page, "New version 0.14.0")
        self.click_button(page, "Skip this version")
        wait_for(lambda: (self.stored() or {}).get("skipped_update_version") == "0.14.0", "the skipped version stored")
        click_at(self.on_screen(page, f"{SECTION} button.refresh"))
        wait_for(lambda: len(self.manifest_requests()) == 2, "the second check")
        self.wait_status(page, "Skipped version 0.14.0")
        screenshot("updates-skipped")

    def test_retries_and_failures(self):
        """504, 504, 200: three requests 1.5 s then 3 s apart; 500: one request and one log line; the feed's 500 too."""
        self.updates.routes[MANIFEST].statuses = [504, 504, 200]
        self.feed.fail(500)
        program, page = self.started()
        self.choose_updates_in_menu(page)
        self.wait_status(page, "New version 0.14.0")
        starts = [entry["start"] for entry in self.manifest_requests()]
        self.assertEqual(len(starts), 3)
        gaps = [later - earlier for earlier, later in zip(starts, starts[1:])]
        print(f"pauses between the attempts: {gaps[0]:.2f} s, {gaps[1]:.2f} s", file=sys.stderr)
        self.assertAlmostEqual(gaps[0], 1.5, delta=0.5)
        self.assertAlmostEqual(gaps[1], 3.0, delta=0.5)

        unavailable = "Release notes are unavailable right now. Check your connection and try again."
        wait_for(lambda: page.find(".release-history .failure"), "the history's failure")
        self.assertEqual(page.run("return document.querySelector('.release-history .failure p').textContent.trim()"),
                         unavailable)
        wait_for(lambda: "updater release notes failed:" in self.log_text(), "the feed's failure in the log")
        self.assertEqual(self.log_text().count("updater release notes failed:"), len(self.feed.requests))

        self.updates.routes[MANIFEST].statuses = [500]
        self.updates.routes[MANIFEST].attempts = 0
        before = len(self.manifest_requests())
        click_at(self.on_screen(page, f"{SECTION} button.refresh"))
        self.wait_status(page, "Could not check for updates")
        self.updates.wait_idle()
        self.assertEqual(len(self.manifest_requests()) - before, 1)
        wait_for(lambda: "updater check failed:" in self.log_text(), "the check's failure in the log")
        self.assertEqual(self.log_text().count("updater check failed:"), 1)
        screenshot("updates-check-failed")

    def test_automatic_check(self):
        """A fresh HOME: one request at least 15 s after the start, the lock in both pages; settings show the offer without asking again."""
        began = time.time()  # before the start: the page may be ready before start() returns
        program = self.start(**self.env)
        page = program.page("main")
        requests = wait_for(lambda: self.manifest_requests() or None, "the automatic check", deadline=40)
        after = requests[0]["start"] - began
        print(f"automatic check {after:.1f} s after the start", file=sys.stderr)
        # 15 s after the page is ready, so at least 15 s after the start; how much
        # later depends on how long the page took to load, which the machine's load
        # decides: the deadline above bounds it.
        self.assertGreaterEqual(after, 15)
        lock = page.run(f"return localStorage.getItem('{LOCK_KEY}')")
        self.assertRegex(lock or "", r"^\d+$")
        self.assertEqual(program.page("quick").run(f"return localStorage.getItem('{LOCK_KEY}')"), lock)

        page = self.history_page(program)
        key("ctrl+comma")
        wait_for(lambda: page.find("[data-view=settings] #settings-tab-updates"), "Ctrl+, to open the settings")
        page.click(page.find("#settings-tab-updates"))
        self.wait_status(page, "New version 0.14.0")
        self.updates.wait_idle()
        self.assertEqual(len(self.manifest_requests()), 1, "the settings view asks no second time")
        screenshot("updates-automatic-check")


if __name__ == "__main__":
    sys.exit(unittest.main())
