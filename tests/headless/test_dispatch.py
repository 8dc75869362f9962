"""The dispatcher as a page meets it: exact names, argument errors, error
forms, panics."""

import unittest

from jorvabel_headless import Headless

COMMANDS = [
    "query_history", "get_history_facets", "get_clip", "get_clip_page", "set_quick_selection", "delete_clip",
    "set_clip_favorite", "clear_history", "copy_clip", "paste_clip", "get_clip_asset", "get_clip_file_asset",
    "get_clip_thumbnail", "get_source_app_icon", "get_preview_capability", "preview_clip", "open_clip_link",
    "preview_onboarding_example", "hide_panel", "show_full_panel", "perform_pager_haptic", "set_hotkey_recording",
    "quit_app", "get_settings", "update_settings", "record_update_check", "skip_update_version",
    "open_file_preview_settings", "open_log_dir", "open_quicklook_install_page", "open_release_page",
    "open_repository", "open_website", "get_onboarding_state", "save_onboarding_state",
    "get_auto_paste_permission_status", "open_permission_guide", "close_permission_guide", "start_current_app_drag",
    "open_auto_paste_settings", "reveal_current_app", "set_language_preference", "start_update_download",
    "cancel_update_download", "discard_downloaded_update", "install_downloaded_update", "enter_demo_mode",
    "exit_demo_mode", "get_runtime_mode", "get_startup_failure",
]


class Dispatcher(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.h = Headless()

    @classmethod
    def tearDownClass(cls):
        cls.h.close()
        cls.h.dirs.cleanup()

    def log_size(self):
        self.h.call("get_preview_capability")  # every earlier line is answered and logged by now
        return len(self.h.dirs.log_lines())

    def test_names_match_exactly_and_unknown_names_log_nothing(self):
        self.assertEqual(len(COMMANDS), 50)
        before = self.log_size()
        sent = []
        for name in COMMANDS:
            for i, ch in enumerate(name):
                if ch.isalpha():
                    variant = name[:i] + ch.swapcase() + name[i + 1:]
                    sent.append((variant, self.h.send_call(variant, {})))
            sent.append((name + " ", self.h.send_call(name + " ", {})))
        for variant, ident in sent:
            reply = self.h.answer(ident)
            self.assertFalse(reply.ok, variant)
            self.assertEqual(reply.value, f"Command {variant} not found")
        self.assertEqual(self.log_size(), before)

    def test_argument_errors(self):
        cases = [
            ("get_clip", {}, False,
             "invalid args `id` for command `get_clip`: command get_clip missing required key id"),
            ("get_clip_page", {"id": "x", "pageSize": 4294967296}, False,
             "invalid args `pageSize` for command `get_clip_page`: "
             "invalid value: integer `4294967296`, expected u32"),
            ("get_clip_page", {"id": "x", "pageSize": -1}, False,
             "invalid args `pageSize` for command `get_clip_page`: invalid value: integer `-1`, expected u32"),
        ]
        for cmd, args, ok, value in cases:
            with self.subTest(cmd=cmd, args=args):
                reply = self.h.call(cmd, args)
                self.assertEqual((reply.ok, reply.value), (ok, value))
        # The largest u32 passes extraction and reaches the body, which
        # judges the page size itself.
        accepted = self.h.call("get_clip_page", {"id": "x", "pageSize": 4294967295})
        self.assertNotIsInstance(accepted.value, str)

    def test_an_app_error_answers_its_code_and_writes_one_line(self):
        def ipc_lines():
            self.log_size()
            return [l for l in self.h.dirs.log_lines() if "IPC error NOT_FOUND" in l]

        before = len(ipc_lines())
        reply = self.h.call("get_clip", {"id": "no-such-clip"})
        self.assertEqual((reply.ok, reply.value), (False, {"code": "NOT_FOUND"}))
        self.assertEqual(len(ipc_lines()), before + 1)

    def test_optional_arguments_and_constant_answers(self):
        self.assertEqual(self.h.call("set_quick_selection", {}).value, None)
        self.assertEqual(self.h.call("set_quick_selection", {"id": "X"}).value, None)
        self.assertEqual(self.h.inspect()["quick_selection"], "X")
        self.assertEqual(self.h.call("set_quick_selection", {"id": None}).value, None)
        self.assertEqual(self.h.inspect()["quick_selection"], None)
        for _ in range(2):
            self.assertEqual(self.h.call("get_preview_capability").value,
                             {"provider": "macos_quicklook", "reason": None, "version": None})

    def test_a_panicking_job_answers_platform_error_and_the_process_goes_on(self):
        reply = self.h.ctl("panic_in_job")
        self.assertEqual((reply.ok, reply.value), (False, {"code": "PLATFORM_ERROR"}))
        self.assertTrue(self.h.call("get_preview_capability").ok)
        self.h.wait_log("[jorvabel_lib][ERROR] panic at ")

    def test_system_settings_addresses_fail_honestly(self):
        reply = self.h.call("open_file_preview_settings")
        self.assertEqual(reply.value, {"code": "PLATFORM_ERROR"})
        self.h.wait_log("x-apple.systempreferences:com.apple.preference.security?Privacy_AllFiles")
        self.assertNotIn("x-apple.systempreferences:com.apple.preference.security?Privacy_AllFiles",
                         self.h.inspect()["opened"])

    def test_log_dir_and_pages_open(self):
        self.assertEqual(self.h.call("open_log_dir").value, None)
        self.assertEqual(self.h.call("open_website").value, None)
        self.assertEqual(self.h.inspect()["opened"][-2:], [self.h.dirs.log_dir, "https://jorvabel.app"])
        self.h.wait_log(f"[jorvabel_lib::commands::settings][INFO] opening log directory: {self.h.dirs.log_dir}")


if __name__ == "__main__":
    unittest.main()
