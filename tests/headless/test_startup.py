"""Start-up through jorvabel-headless: log lines, launch arguments, the
start-up failure mode, log rotation and the start-up hotkey."""

import fcntl
import json
import os
import re
import sqlite3
import unittest

from jorvabel_headless import Dirs, Headless

LINE = re.compile(r"^\[\d{4}-\d{2}-\d{2}\]\[\d{2}:\d{2}:\d{2}\]\[([^\]]+)\]\[(ERROR|WARN|INFO|DEBUG|TRACE)\] (.*)$")
STATES = ["updater::UpdaterPlugin", "state::AppState", "window::lifecycle::PanelLifecycleState", "window::QuickSelectionState",
          "window::PreviewState", "commands::settings::HotkeyRecordingState",
          "commands::updater::UpdaterDownloadState"]


def messages(dirs, target="jorvabel_lib"):
    out = []
    for line in dirs.log_lines():
        m = LINE.match(line)
        assert m, f"malformed log line: {line!r}"
        if m.group(1) == target:
            out.append((m.group(2), m.group(3)))
    return out


def in_order(wanted, seen):
    it = iter(seen)
    return all(any(w == s for s in it) for w in wanted)


def stored_settings(dirs):
    """The stored settings record, or None when none is stored."""
    with sqlite3.connect(dirs.database_path) as db:
        row = db.execute("SELECT value_json FROM settings WHERE key = 'app'").fetchone()
    return json.loads(row[0]) if row else None


def store_hotkey(dirs, hotkey):
    """Leaves a settings record with `hotkey` in the database of `dirs`."""
    settings = {"retention_days": 30, "history_limit": 500, "move_used_to_top": True,
                "restore_browse_position": False, "preserve_search_conditions": False,
                "trim_whitespace": False, "file_preview_enabled": False, "launch_at_login": False,
                "hotkey": hotkey, "theme": "system", "language": "system", "tray_click_action": "recent",
                "check_updates": True, "last_update_check": None, "skipped_update_version": None}
    with sqlite3.connect(dirs.database_path) as db:
        db.execute("INSERT OR REPLACE INTO settings (key, value_json) VALUES ('app', ?)", (json.dumps(settings),))


class FreshStart(unittest.TestCase):
    def test_ready_log_and_state(self):
        with Headless() as h:
            self.assertEqual(h.ready, {"ready": True, "mode": "normal"})
            state = h.inspect()
            self.assertEqual(state["states"], STATES)
            self.assertTrue(state["windows"]["main"]["visible"])
            self.assertEqual(state["hotkeys"], [{"chord": "Control+Command+C", "kind": "panel_hotkey"}])
            self.assertEqual(state["activation_policy"], "accessory")
            self.assertEqual(h.call("get_startup_failure").value, None)
            self.assertEqual(h.close(), 0)
            db = os.path.join(h.dirs.data_dir, "jorvabel.db")
            wanted = [("INFO", "Jorvabel session start: version=0.13.0 os=linux arch=x86_64"),
                      ("INFO", f"opening database at {db}"),
                      ("INFO", "starting clipboard watcher"),
                      ("INFO", "registering global shortcut: Control+Command+C"),
                      ("INFO", "interactive launch: showing panel"),
                      ("INFO", "setup complete")]
            seen = messages(h.dirs)
            self.assertEqual(seen[0], wanted[0], "the session line comes first")
            self.assertTrue(in_order(wanted, seen), seen)

    def test_quit_app_ends_with_status_zero(self):
        with Headless() as h:
            h.send_call("quit_app", {"extra": 1})
            self.assertEqual(h.wait_exit(), 0)


class LaunchArguments(unittest.TestCase):
    def test_only_the_exact_marker_is_an_autostart_launch(self):
        cases = [("--autostart", False), ("--Autostart", True), ("-autostart", True),
                 ("--autostart=1", True), ("--autostartx", True)]
        for arg, shown in cases:
            with self.subTest(arg=arg), Headless(args=[arg]) as h:
                self.assertEqual(h.inspect()["windows"]["main"]["visible"], shown)
                h.close()
                seen = [m for _, m in messages(h.dirs)]
                if shown:
                    self.assertIn("interactive launch: showing panel", seen)
                else:
                    self.assertIn("autostart launch: keeping panel hidden", seen)
                    self.assertNotIn("interactive launch: showing panel", seen)


class StartupFailure(unittest.TestCase):
    def test_database_held_by_another_process(self):
        dirs = Dirs()
        try:
            os.makedirs(dirs.data_dir)
            with open(os.path.join(dirs.data_dir, "jorvabel.db.lock"), "w") as lock:
                fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
                with Headless(dirs) as h:
                    self.assertEqual(h.ready, {"ready": True, "mode": "startup_failure"})
                    self.assertEqual(h.call("get_startup_failure").value,
                                     {"kind": "in_use", "app_version": "0.13.0", "database_version": None,
                                      "required_version": None})
                    reply = h.call("query_history", {})
                    self.assertEqual((reply.ok, reply.value),
                                     (False, "state not managed for field `state` on command `query_history`: "
                                             "the state has not been registered"))
                    self.assertEqual(h.call("get_preview_capability").value,
                                     {"provider": "macos_quicklook", "reason": None, "version": None})
                    # Panels in failure mode: show does nothing, hide is refused.
                    self.assertEqual(h.call("show_full_panel", {}).value, None)
                    self.assertEqual(h.call("hide_panel", {}).value, {"code": "PLATFORM_ERROR"})
                    state = h.inspect()
                    self.assertEqual(state["states"], ["updater::UpdaterPlugin", "startup::StartupFailure"])
                    self.assertEqual(state["activation_policy"], "regular")
                    self.assertTrue(state["windows"]["main"]["decorated"])
                    self.assertTrue(state["windows"]["main"]["visible"])
                    self.assertIsNone(state["tray"])
                    self.assertEqual(state["hotkeys"], [])
                    self.assertEqual(h.close(), 0)
                lines = dirs.log_lines()
                self.assertTrue(any(l.endswith(
                    "[jorvabel_lib::startup][ERROR] database startup failed: The database is in use by another "
                    "Jorvabel instance. Close it and try again.") for l in lines), lines)
        finally:
            dirs.cleanup()


class FatalStartup(unittest.TestCase):
    def test_a_fatal_setup_error_logs_it_and_exits_with_status_one(self):
        cases = [("status_item/install/no status area", "no status area"),
                 ("quick/make_panel/cannot become a panel", "cannot become a panel")]
        for failure, text in cases:
            with self.subTest(failure=failure):
                dirs = Dirs()
                os.environ["JORVABEL_HEADLESS_FAIL"] = failure
                try:
                    h = Headless(dirs, wait_ready=False)
                    self.assertEqual(h.wait_exit(), 1)
                    self.assertTrue(any(l.endswith(f"[jorvabel_lib][ERROR] Platform integration failed: {text}")
                                        for l in dirs.log_lines()), dirs.log_lines())
                    self.assertNotIn(("INFO", "setup complete"), messages(dirs))
                finally:
                    del os.environ["JORVABEL_HEADLESS_FAIL"]
                    dirs.cleanup()


class Rotation(unittest.TestCase):
    def test_keep_one_rotation_at_start(self):
        for size, replaced in [(5_242_880, True), (5_242_879, False)]:
            with self.subTest(size=size):
                dirs = Dirs()
                try:
                    os.makedirs(dirs.log_dir)
                    with open(dirs.log_path, "wb") as f:
                        f.write(b"x" * (size - 1) + b"\n")
                    with Headless(dirs) as h:
                        h.close()
                    with open(dirs.log_path, "rb") as f:
                        head = f.read(16)
                    if replaced:
                        self.assertTrue(head.startswith(b"["), head)
                    else:
                        self.assertEqual(head, b"x" * 16)
                        self.assertGreater(os.path.getsize(dirs.log_path), size)
                finally:
                    dirs.cleanup()


class StartupHotkey(unittest.TestCase):
    def first_run(self, dirs):
        with Headless(dirs) as h:
            self.assertEqual(h.close(), 0)

    def test_invalid_stored_hotkey_is_restored_before_anything_starts(self):
        dirs = Dirs()
        try:
            self.first_run(dirs)
            store_hotkey(dirs, "Ctrl+C")
            os.remove(dirs.log_path)
            with Headless(dirs) as h:
                self.assertEqual(h.inspect()["hotkeys"][0]["chord"], "Control+Command+C")
                h.close()
            self.assertEqual(stored_settings(dirs)["hotkey"], "Control+Command+C")
            seen = messages(dirs)
            warn = ("WARN", "stored global shortcut is invalid; restoring the platform default: DuplicateModifier")
            self.assertEqual(seen.count(warn), 1)
            self.assertLess(seen.index(warn), seen.index(("INFO", "starting clipboard watcher")))
        finally:
            dirs.cleanup()

    def test_refused_stored_hotkey_falls_back_to_the_default(self):
        dirs = Dirs()
        try:
            self.first_run(dirs)
            store_hotkey(dirs, "Control+Alt+K")
            os.environ["JORVABEL_HEADLESS_FAIL"] = "hotkeys/register:Control+Alt+K/held by another program"
            try:
                with Headless(dirs) as h:
                    self.assertEqual(h.inspect()["hotkeys"],
                                     [{"chord": "Control+Command+C", "kind": "panel_hotkey"}])
                    h.close()
            finally:
                del os.environ["JORVABEL_HEADLESS_FAIL"]
            self.assertEqual(stored_settings(dirs)["hotkey"], "Control+Command+C")
            self.assertIn(("ERROR", "failed to register stored global shortcut: held by another program"),
                          messages(dirs))
        finally:
            dirs.cleanup()

    def test_unavailable_default_is_tried_once_and_nothing_stored(self):
        dirs = Dirs()
        try:
            self.first_run(dirs)
            before = stored_settings(dirs)
            os.environ["JORVABEL_HEADLESS_FAIL"] = "hotkeys/register/taken"
            try:
                with Headless(dirs) as h:
                    self.assertEqual(h.inspect()["hotkeys"], [])
                    h.close()
            finally:
                del os.environ["JORVABEL_HEADLESS_FAIL"]
            errors = [m for level, m in messages(dirs) if level == "ERROR"]
            self.assertEqual(errors, ["failed to register stored global shortcut: taken"])
            self.assertEqual(stored_settings(dirs), before)
        finally:
            dirs.cleanup()


if __name__ == "__main__":
    unittest.main()
