"""Saving settings as the settings page does: refusals leave the hotkey, the
login item and the stored record as they were; a lower history limit
removes clips and says so before it announces the new settings."""

import unittest

from jorvabel_headless import Dirs, Headless

from test_assets_and_preview import Store

CHORD = "Control+Command+C"
NEW_CHORD = "Control+Alt+K"
START_HOTKEYS = [{"chord": CHORD, "kind": "panel_hotkey"}]


class Refusals(unittest.TestCase):
    def test_a_refused_save_changes_nothing(self):
        cases = [
            ("retention_days 14", {"retention_days": 14}, None, "VALIDATION_ERROR"),
            ("chord held by another program", {"hotkey": NEW_CHORD, "launch_at_login": True},
             ("hotkeys", f"register:{NEW_CHORD}", "held by another program"), "HOTKEY_UNAVAILABLE"),
            ("login item refuses", {"hotkey": NEW_CHORD, "launch_at_login": True},
             ("login_item", "enable", "no autostart directory"), "PLATFORM_ERROR"),
        ]
        with Headless() as h:
            before = h.call("get_settings").value
            for name, change, failure, code in cases:
                with self.subTest(name):
                    if failure:
                        service, operation, text = failure
                        self.assertTrue(h.ctl("fail", service=service, operation=operation, text=text).ok)
                    reply = h.call("update_settings", {"settings": {**before, **change}})
                    if failure:
                        h.ctl("unfail", service=service, operation=operation)
                    self.assertEqual((reply.ok, reply.value), (False, {"code": code}))
                    state = h.inspect()
                    # A chord registered for the save is let go again; the
                    # start-up chord stays with its handler.
                    self.assertEqual(state["hotkeys"], START_HOTKEYS)
                    self.assertFalse(state["login_item"])
                    self.assertEqual(h.call("get_settings").value, before)
            self.assertEqual(h.events("settings_changed"), [])
            self.assertEqual(h.events("history_changed"), [])
            # Nothing of the refusals sticks: the same save goes through once
            # the outside world allows it.
            saved = h.call("update_settings", {"settings": {**before, "hotkey": NEW_CHORD, "launch_at_login": True}})
            self.assertTrue(saved.ok, saved)
            state = h.inspect()
            self.assertEqual(state["hotkeys"], [{"chord": NEW_CHORD, "kind": "toggle_on_press"}])
            self.assertTrue(state["login_item"])


class HistoryLimit(unittest.TestCase):
    def test_lowering_the_limit_removes_clips_before_the_settings_event(self):
        dirs = Dirs()
        try:
            store = Store(dirs)
            ids = [store.text(f"clip {i}") for i in range(101)]
            with Headless(dirs) as h:
                before = h.call("get_settings").value
                self.assertEqual(before["history_limit"], 500)
                reply = h.call("update_settings", {"settings": {**before, "history_limit": 100}})
                self.assertTrue(reply.ok, reply)
                self.assertEqual(reply.value["history_limit"], 100)
                # Events are written before the answer of the call that sent them.
                self.assertEqual([(e["event"], e["payload"]) for e in h.events()
                                  if e["event"] in ("history_changed", "settings_changed")],
                                 [("history_changed", {"latest_id": None}),
                                  ("settings_changed", {"theme": "system", "language": "system"})])
                self.assertEqual(h.call("get_clip", {"id": ids[0]}).value, {"code": "NOT_FOUND"})
                self.assertTrue(h.call("get_clip", {"id": ids[1]}).ok)
                # A save that removes nothing announces only the settings.
                again = h.call("update_settings", {"settings": {**before, "history_limit": 100, "theme": "dark"}})
                self.assertTrue(again.ok, again)
                self.assertEqual([e["event"] for e in h.events()
                                  if e["event"] in ("history_changed", "settings_changed")],
                                 ["history_changed", "settings_changed", "settings_changed"])
        finally:
            dirs.cleanup()


if __name__ == "__main__":
    unittest.main()
