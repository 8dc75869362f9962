"""The onboarding guide and the permission restart with the real `jorvabel`:
a new user's first start through the guide (its progress read back from
the database file with sqlite3), and the restart that the permission rows
ask for, which replaces the running process and comes back on the
Permissions settings. Each journey ends with a screenshot.

Run one journey: onboarding_ui_journeys_test.py OnboardingJourneys.test_<name> (DISPLAY set)."""

import json
import os
import sqlite3
import sys
import unittest

from desktop_world import (HOTKEY, Clipboard, Home, Jorvabel, attach, inspector_address, key, restart_from, screenshot,
                           wait_for)

DEFAULT = '{"completed_revision":null,"current_step":"overview","visited_steps":["overview"],"selected_example":"image"}'
PRACTICE = '{"completed_revision":null,"current_step":"practice","visited_steps":["overview","practice"],"selected_example":"image"}'
FINISHED = '{"completed_revision":1,"current_step":null,"visited_steps":[],"selected_example":null}'
RESTART_KEY = "permission-restart-return"
ACL_REFUSAL = "Command plugin:process|restart not allowed by ACL"


def compact(record):
    return json.dumps(record, separators=(",", ":"))


class OnboardingJourneys(unittest.TestCase):
    def setUp(self):
        self.home = Home()
        self.programs = []
        self.clipboard = Clipboard(self.home)
        self.addCleanup(self.home.remove)
        self.addCleanup(self.clipboard.stop)

    def tearDown(self):
        for program in self.programs:
            program.stop()
        self.home.keep_logs(self._testMethodName)

    def start(self, name, args=("--automation",)):
        program = Jorvabel(self.home, f"{self._testMethodName}-{name}", args=args)
        self.programs.append(program)
        return program

    def stop(self, program):
        program.stop()
        self.programs.remove(program)

    def stored(self):
        """The onboarding record as the program stored it, compact, read as another process reads the file."""
        path = os.path.join(self.home.data_dir, "jorvabel.db")
        with sqlite3.connect(f"file:{path}?mode=ro", uri=True, timeout=5) as db:
            row = db.execute("select value_json from settings where key='onboarding'").fetchone()
        return compact(json.loads(row[0])) if row else None

    def clip_count(self):
        path = os.path.join(self.home.data_dir, "jorvabel.db")
        with sqlite3.connect(f"file:{path}?mode=ro", uri=True, timeout=5) as db:
            return db.execute("select count(*) from clips").fetchone()[0]

    def wait_stored(self, expected, what):
        return wait_for(lambda: self.stored() == expected, f"the stored record {what}")

    @staticmethod
    def guide_step(page):
        return page.run("return document.querySelector('section.onboarding-guide')?.dataset.step ?? null")

    def filter_total(self, page):
        """The count the open filter popover gives to "All"."""
        page.click(wait_for(lambda: page.find("button.filter-trigger"), "the filter button"))
        return wait_for(lambda: page.run("""const all = [...document.querySelectorAll('.filter-popover button')]
            .find((b) => b.textContent.trim().startsWith('All'));
            return all ? all.textContent.replace('All', '').trim() : null"""), "the filter's All choice")

    def history_shown(self, page):
        wait_for(lambda: not page.find("section.onboarding-guide") and page.find(".history-list [role=listbox]") and page.run(
            "return document.querySelector('.history-list [role=listbox]').getAttribute('aria-busy') === 'false'"),
                 "the history list after the guide")

    def test_first_run(self):
        """A new user's first start: the guide, its saved progress across a restart, Finish, and no guide after."""
        program = self.start("first")
        page = program.page("main")
        wait_for(lambda: self.guide_step(page) == "overview", "the guide on its first step")
        self.assertEqual(page.text(page.find(".guide-footer .progress")), "1 / 3")
        self.assertEqual(self.stored(), DEFAULT, "nothing is saved when the guide shows")
        # Two copies while the guide is shown: the history counts them once the guide ends.
        for text in ("Copied before the guide ended", "Another early copy"):
            self.clipboard.copy_text(text)
            count = self.clip_count() + 1
            wait_for(lambda: self.clip_count() >= count, "the copy to be captured")

        page.click(page.find("button.next"))
        self.wait_stored(PRACTICE, "after Next")
        wait_for(lambda: page.run("return document.activeElement?.getAttribute('role') === 'listbox'"),
                 "the sandbox list to take the keyboard")
        wait_for(lambda: page.run("return document.hasFocus()"), "the main panel to have the keyboard")
        for selected in ("text", "link"):
            key("Down")
            self.wait_stored(PRACTICE.replace('"image"', f'"{selected}"'), f"after ArrowDown selecting {selected}")
            self.assertEqual(page.run("return document.querySelector('[role=listbox]').getAttribute('aria-activedescendant')"),
                             f"sandbox-{selected}")
        screenshot("onboarding-first-run-practice")

        self.stop(program)
        program = self.start("second")
        page = program.page("main")
        wait_for(lambda: self.guide_step(page) == "practice", "the guide to reopen on practice")
        page.click(page.find("button.next"))
        page.click(wait_for(lambda: page.find("button.finish"), "the finish button"))
        self.wait_stored(FINISHED, "after Finish")
        self.history_shown(page)
        self.assertEqual(self.filter_total(page), "2", "the filters count the clips copied during the guide")
        screenshot("onboarding-first-run-finished")

        self.stop(program)
        program = self.start("third")
        page = program.page("main")
        self.history_shown(page)
        self.assertIsNone(page.find("section.onboarding-guide"), "no guide after it was finished")
        self.assertEqual(self.stored(), FINISHED)
        screenshot("onboarding-first-run-no-guide")

    def test_skip_counts_clips(self):
        """Skip on the first step: the history's filters count the clips copied while the guide showed."""
        program = self.start("first")
        page = program.page("main")
        wait_for(lambda: self.guide_step(page) == "overview", "the guide on its first step")
        for text in ("One", "Two", "Three"):
            self.clipboard.copy_text(text)
            count = self.clip_count() + 1
            wait_for(lambda: self.clip_count() >= count, "the copy to be captured")
        page.click(page.find("button.skip"))
        self.wait_stored(FINISHED, "after Skip")
        self.history_shown(page)
        self.assertEqual(self.filter_total(page), "3")
        screenshot("onboarding-skip-filters")

    def test_permission_restart(self):
        """The rows' restart: the same process starts again without --autostart and comes back on Permissions."""
        program = self.start("autostart", args=("--automation", "--autostart"))
        page = program.page("main")
        key(HOTKEY)
        wait_for(lambda: program.shown("main"), "the hotkey to show the main panel")
        page.click(wait_for(lambda: page.find("section.onboarding-guide button.skip"), "the guide's Skip"))
        self.history_shown(page)
        page.run_async("await window.__JORVABEL_BRIDGE__.invoke('show_full_panel', "
                       "{selectedId: null, settings: false, permissionGuide: true}); return true")
        wait_for(lambda: page.find("main[data-view=settings]"), "the settings view")
        pid = program.pid
        address = inspector_address(pid)

        # The rows' two steps, as "Restart App" runs them.
        page.run(f"localStorage.setItem('{RESTART_KEY}', 'settings')")
        restart_from(page)

        def restarted():
            with open(f"/proc/{pid}/cmdline", "rb") as cmdline:
                args = cmdline.read().split(b"\0")
            return args if b"--automation" in args else None

        args = wait_for(restarted, "the program to start again in the same process")
        self.assertNotIn(b"--autostart", args)

        session, handles = attach(self, self.home, address)
        session.switch_to(handles["main"])
        wait_for(lambda: session.find("main[data-view=settings] [data-section=permissions]"),
                 "the settings view on Permissions after the restart")
        self.assertEqual(session.run("return document.querySelector('[role=tab][aria-selected=true]').id"),
                         "settings-tab-permissions")
        self.assertIsNone(session.find("main.startup-failure"), "the running instance, not the failure page")
        self.assertIsNone(session.run(f"return localStorage.getItem('{RESTART_KEY}')"))
        screenshot("onboarding-permission-restart")

        session.switch_to(handles["quick"])
        refusal = session.run_async("try { await window.__JORVABEL_BRIDGE__.invoke('plugin:process|restart'); "
                                    "return 'allowed' } catch (error) { return String(error) }")
        self.assertEqual(refusal, ACL_REFUSAL)


if __name__ == "__main__":
    sys.exit(unittest.main())
