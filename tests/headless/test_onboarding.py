"""The onboarding commands through jorvabel-headless: the automatic-paste
permission's status, where the program lies (copies of the driver in
installation prefixes, build trees and loose folders), the permission-guide
window, dragging and revealing the program, and the guide's language."""

import fcntl
import os
import shutil
import tempfile
import unittest

from jorvabel_headless import Dirs, Headless, binary

GUIDE = "permission-guide"
TARGET = "jorvabel_lib::commands::onboarding"
ACCESSIBILITY = "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility"
FILES = "x-apple.systempreferences:com.apple.preference.security?Privacy_AllFiles"


def messages(dirs):
    out = []
    for line in dirs.log_lines():
        if f"[{TARGET}][" in line:
            out.append(line.split(f"[{TARGET}]", 1)[1])
    return out


class Copies:
    """Copies of the driver in the folders a test names, under one temporary root."""

    def __init__(self):
        self._tmp = tempfile.TemporaryDirectory(prefix="jorvabel-copies-")
        self.root = self._tmp.name

    def place(self, *parts):
        path = os.path.join(self.root, *parts, "jorvabel-headless")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        try:
            os.link(binary(), path)
        except OSError:
            shutil.copy2(binary(), path)
        return path

    def mark_build_tree(self, *parts):
        folder = os.path.join(self.root, *parts)
        os.makedirs(folder, exist_ok=True)
        open(os.path.join(folder, "CMakeCache.txt"), "w").close()

    def cleanup(self):
        self._tmp.cleanup()


class PermissionStatus(unittest.TestCase):
    def test_status_follows_the_key_injector_and_never_says_unsupported(self):
        with Headless() as h:
            for permission, status in [("ready", "ready"), ("permission_required", "permission_required"),
                                       ("unsupported", "permission_required")]:
                with self.subTest(permission):
                    self.assertTrue(h.ctl("permission", permission=permission).ok)
                    reply = h.call("get_auto_paste_permission_status")
                    self.assertEqual(reply.value, {"status": status, "app_location": "development", "app_path": None})
            h.ctl("permission", permission="ready")
            h.call("get_auto_paste_permission_status")
            self.assertIn("[INFO] automatic paste permission checked: status=Ready version=0.13.0 "
                          "bundle_id=com.jorvabel.app app_location=development", messages(h.dirs))
            self.assertIn("[INFO] automatic paste permission checked: status=PermissionRequired version=0.13.0 "
                          "bundle_id=com.jorvabel.app app_location=development", messages(h.dirs))


class Location(unittest.TestCase):
    def test_where_the_program_lies(self):
        copies = Copies()
        try:
            copies.mark_build_tree("tree")
            # The location, and whether app_path names the program.
            cases = [
                ("the build's own", binary(), "development", False),
                ("inside a build tree", copies.place("tree", "src", "app"), "development", False),
                ("in a build tree's bin", copies.place("tree", "bin"), "development", False),
                ("PREFIX/bin", copies.place("prefix", "bin"), "applications", True),
                ("a loose copy", copies.place("loose"), "other_bundle", True),
                ("PREFIX/Bin", copies.place("other", "Bin"), "other_bundle", True),
            ]
            for name, program, location, named in cases:
                with self.subTest(name), Headless(program=program) as h:
                    reply = h.call("get_auto_paste_permission_status")
                    self.assertEqual(reply.value["app_location"], location)
                    self.assertEqual(reply.value["app_path"], program if named else None)
        finally:
            copies.cleanup()


class OpenGuide(unittest.TestCase):
    def guide(self, h):
        return h.inspect()["windows"][GUIDE]

    def test_files_and_accessibility_open_the_same_guide(self):
        with Headless() as h:
            self.assertIsNone(self.guide(h))
            reply = h.call("open_permission_guide", {"kind": "files"})
            self.assertEqual((reply.ok, reply.value), (True, None))
            self.assertEqual(self.guide(h), {
                "url": "permissions", "title": "Jorvabel", "width": 430, "height": 360, "resizable": False,
                "always_on_top": True, "appearance": None, "visible": True, "focused": True,
                "builds": 1, "shows": 1, "closes": 0})
            self.assertEqual(messages(h.dirs)[-2:], [
                "[INFO] permission guide opened: kind=Files app_location=development draggable=false",
                f"[INFO] System Settings pane not available on Linux: {FILES}"])
            self.assertEqual(h.inspect()["opened"], [])

            self.assertTrue(h.call("open_permission_guide", {"kind": "accessibility"}).ok)
            self.assertEqual(messages(h.dirs)[-3:], [
                "[INFO] permission guide opened: kind=Accessibility app_location=development draggable=false",
                "[INFO] automatic paste permission requested: app_location=development",
                f"[INFO] System Settings pane not available on Linux: {ACCESSIBILITY}"])
            self.assertEqual(h.inspect()["opened"], [])

    def test_theme_is_taken_when_the_window_is_built(self):
        with Headless() as h:
            settings = h.call("get_settings").value
            for theme, appearance in [("light", "light"), ("dark", "dark"), ("system", None)]:
                with self.subTest(theme):
                    self.assertTrue(h.call("update_settings", {"settings": {**settings, "theme": theme}}).ok)
                    self.assertTrue(h.call("open_permission_guide", {"kind": "files"}).ok)
                    self.assertEqual(self.guide(h)["appearance"], appearance)
                    self.assertEqual(h.ctl("guide_close").value, True)
                    self.assertIsNone(self.guide(h))
            # Opened again while it stands, the guide is only shown: a new
            # theme waits for the next build.
            h.call("update_settings", {"settings": {**settings, "theme": "dark"}})
            h.call("open_permission_guide", {"kind": "accessibility"})
            h.call("update_settings", {"settings": {**settings, "theme": "light"}})
            h.call("open_permission_guide", {"kind": "files"})
            guide = self.guide(h)
            self.assertEqual((guide["appearance"], guide["builds"] - guide["closes"], guide["shows"] - guide["builds"]),
                             ("dark", 1, 1))
            h.ctl("guide_close")
            h.call("open_permission_guide", {"kind": "files"})
            self.assertEqual(self.guide(h)["appearance"], "light")

    def test_refusals_and_failures(self):
        with Headless() as h:
            for args in [{"kind": "Files"}, {}]:
                with self.subTest(args=args):
                    reply = h.call("open_permission_guide", args)
                    self.assertFalse(reply.ok)
                    self.assertIsInstance(reply.value, str)
                    self.assertIn("invalid args `kind` for command `open_permission_guide`"
                                  if args else "missing required key kind", reply.value)
            self.assertIsNone(self.guide(h))

            h.ctl("fail", service=GUIDE, operation="build", text="no display")
            reply = h.call("open_permission_guide", {"kind": "files"})
            self.assertEqual(reply.value, {"code": "PLATFORM_ERROR"})
            self.assertIsNone(self.guide(h))
            self.assertFalse(any("permission guide opened" in m for m in messages(h.dirs)))
            h.ctl("unfail", service=GUIDE, operation="build")

            self.assertTrue(h.call("open_permission_guide", {"kind": "files"}).ok)
            before = len(messages(h.dirs))
            h.ctl("fail", service=GUIDE, operation="show")
            reply = h.call("open_permission_guide", {"kind": "accessibility"})
            self.assertEqual(reply.value, {"code": "PLATFORM_ERROR"})
            self.assertFalse(any("[INFO]" in m for m in messages(h.dirs)[before:]))


class CloseGuide(unittest.TestCase):
    def test_restart_brings_main_back_and_asks_once(self):
        with Headless(args=["--autostart"]) as h:
            self.assertTrue(h.call("open_permission_guide", {"kind": "accessibility"}).ok)
            before = h.inspect()
            shown = len(h.events("main_panel_shown"))
            reply = h.call("close_permission_guide", {"restart": True})
            self.assertEqual((reply.ok, reply.value), (True, None))
            after = h.inspect()
            self.assertIsNone(after["windows"][GUIDE])
            self.assertEqual((after["windows"]["main"]["visible"], after["windows"]["main"]["key"]), (True, True))
            self.assertEqual(after["paste"], before["paste"])
            self.assertEqual(h.events("permission_restart_requested"),
                             [{"event": "permission_restart_requested", "payload": None}])
            self.assertEqual(len(h.events("main_panel_shown")), shown)

    def test_no_restart_no_event(self):
        with Headless() as h:
            for args in [{"restart": False}, {"restart": None}, {}]:
                with self.subTest(args=args):
                    h.call("open_permission_guide", {"kind": "files"})
                    self.assertTrue(h.call("close_permission_guide", args).ok)
                    self.assertIsNone(h.inspect()["windows"][GUIDE])
            self.assertEqual(h.events("permission_restart_requested"), [])

    def test_main_show_and_focus_failures(self):
        with Headless(args=["--autostart"]) as h:
            h.ctl("fail", service="main", operation="show")
            reply = h.call("close_permission_guide", {"restart": True})
            self.assertEqual(reply.value, {"code": "PLATFORM_ERROR"})
            self.assertEqual(h.events("permission_restart_requested"), [])
            h.ctl("unfail", service="main", operation="show")
            h.ctl("fail", service="main", operation="focus")
            reply = h.call("close_permission_guide", {"restart": True})
            self.assertEqual(reply.value, {"code": "PLATFORM_ERROR"})
            self.assertEqual(len(h.events("permission_restart_requested")), 1)


class DragAndReveal(unittest.TestCase):
    def test_the_build_has_nothing_to_drag_or_reveal(self):
        with Headless() as h:
            h.call("open_permission_guide", {"kind": "files"})
            for command in ["start_current_app_drag", "reveal_current_app"]:
                with self.subTest(command):
                    self.assertEqual(h.call(command).value, {"code": "PLATFORM_ERROR"})
            self.assertEqual((h.ctl("drags").value, h.ctl("reveals").value), ([], []))

    def test_an_installed_copy_is_dragged_and_revealed(self):
        copies = Copies()
        try:
            program = copies.place("prefix", "bin")
            with Headless(program=program) as h:
                h.ctl("screens", screens=[{"frame": {"x": 0, "y": 0, "width": 1280, "height": 800}}],
                      pointer={"x": 500, "y": 300})
                self.assertEqual(h.call("start_current_app_drag").value, {"code": "PLATFORM_ERROR"})
                h.call("open_permission_guide", {"kind": "accessibility"})
                self.assertIn("[INFO] permission guide opened: kind=Accessibility app_location=applications "
                              "draggable=true", messages(h.dirs))
                square = {"window": GUIDE, "path": program, "x": 468, "y": 268, "width": 64, "height": 64}
                self.assertEqual(h.call("start_current_app_drag").value, None)
                self.assertEqual(h.call("start_current_app_drag", {"restart": False}).value, None)
                self.assertEqual(h.ctl("drags").value, [square, square])
                h.ctl("guide_close")
                self.assertEqual(h.call("start_current_app_drag").value, {"code": "PLATFORM_ERROR"})
                self.assertEqual(len(h.ctl("drags").value), 2)

                self.assertEqual(h.call("reveal_current_app").value, None)
                self.assertEqual(h.ctl("reveals").value, [program])
                self.assertIn("[INFO] revealing current app bundle: app_location=applications", messages(h.dirs))
                for operation in ["refuse", "start"]:
                    with self.subTest(operation):
                        h.ctl("fail", service="reveal", operation=operation, text="no session bus")
                        self.assertEqual(h.call("reveal_current_app").value, {"code": "PLATFORM_ERROR"})
                        h.ctl("unfail", service="reveal", operation=operation)
                self.assertEqual(h.ctl("reveals").value, [program])
        finally:
            copies.cleanup()

    def test_auto_paste_settings_log_then_fail(self):
        with Headless() as h:
            self.assertEqual(h.call("open_auto_paste_settings").value, {"code": "PLATFORM_ERROR"})
            lines = h.dirs.log_lines()
            requested = next(i for i, l in enumerate(lines) if "automatic paste permission requested" in l)
            self.assertTrue(any(ACCESSIBILITY in l and "[WARN]" in l for l in lines[requested + 1:]))


class Language(unittest.TestCase):
    def test_only_the_language_changes(self):
        with Headless() as h:
            before = h.call("get_settings").value
            reply = h.call("set_language_preference", {"language": "zh-CN"})
            self.assertEqual(reply.value, "zh-CN")
            self.assertEqual(h.call("get_settings").value, {**before, "language": "zh-CN"})
            self.assertEqual(h.events("settings_changed"), [])
            refused = h.call("set_language_preference", {"language": "fr"})
            self.assertFalse(refused.ok)
            self.assertIn("invalid args `language` for command `set_language_preference`", refused.value)
            self.assertEqual(h.call("get_settings").value["language"], "zh-CN")


class StartupFailure(unittest.TestCase):
    def test_commands_without_state_still_answer(self):
        dirs = Dirs()
        try:
            os.makedirs(dirs.data_dir, exist_ok=True)
            with open(os.path.join(dirs.data_dir, "jorvabel.db.lock"), "w") as lock:
                fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
                with Headless(dirs) as h:
                    self.assertEqual(h.ready["mode"], "startup_failure")
                    self.assertEqual(h.call("get_auto_paste_permission_status").value["app_location"], "development")
                    self.assertEqual(h.call("close_permission_guide", {"restart": False}).value, None)
                    for command in ["start_current_app_drag", "reveal_current_app", "open_auto_paste_settings"]:
                        self.assertEqual(h.call(command).value, {"code": "PLATFORM_ERROR"}, command)
                    for command, args in [("open_permission_guide", {"kind": "files"}),
                                          ("set_language_preference", {"language": "en"}),
                                          ("enter_demo_mode", {}), ("exit_demo_mode", {}), ("get_runtime_mode", {})]:
                        reply = h.call(command, args)
                        self.assertFalse(reply.ok, command)
                        self.assertIn(f"state not managed for field `state` on command `{command}`", reply.value)
        finally:
            dirs.cleanup()


if __name__ == "__main__":
    unittest.main()
