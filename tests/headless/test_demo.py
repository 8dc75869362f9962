"""Demo mode through jorvabel-headless: the seeded history row by row in
both languages, its files in the cache directory, entering again and
leaving, what demo mode does not touch, the preview, failed removals and
the start-up cleanup."""

import base64
import os
import re
import sqlite3
import unittest
from datetime import datetime

from jorvabel_headless import Dirs, Headless

HERE = os.path.dirname(os.path.abspath(__file__))
APP_ICON = os.path.join(HERE, "..", "..", "frontend", "static", "app-icon.png")
REPOSITORY = "https://github.com/jorvabel/jorvabel"
SESSION = re.compile(r"^demo-session-[0-9a-f]{8}-[0-9a-f]{4}-7[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$")
LANGUAGE_VARIABLES = ("LC_ALL", "LC_MESSAGES", "LANG")

ENGLISH = [
    ("link", REPOSITORY, "chrome", "Google Chrome", 36),
    ("text", "macOS  ⌃⌘C  Open\nWindows  Ctrl+Alt+C  Open\n↑ ↓  Select\n← →  Change page\n1–0  Quick select\n"
             "Space  Preview\nEnter  Paste\nShift+Enter  Paste plain text\nEsc  Close", "jorvabel", "Jorvabel", 158),
    ("text", 'console.log("Hello, Jorvabel");', "codex", "Codex", 31),
    ("link", REPOSITORY + "/releases/latest", "safari", "Safari", 52),
    ("image", "Jorvabel app icon", "preview", "Preview", None),
    ("file", "Jorvabel.dmg", "finder", "Finder", None),
    ("color", "#ECEEF0", "claude", "Claude", 7),
    ("text", "Save, search, preview, and paste—all on this device.", "edge", "Microsoft Edge", 52),
    ("text", "If direct paste is unavailable, your content stays on the system clipboard.", "chrome",
     "Google Chrome", 75),
    ("text", "Clipboard history retention\n1 / 7 / 30 / 90 days / 1 year / Forever\n\nClipboard history limit\n"
             "100 / 500 / 1,000 / 5,000 items / Unlimited", "jorvabel", "Jorvabel", 136),
]
# Rows of the Chinese table that differ from the English one.
CHINESE = {
    1: ("macOS  ⌃⌘C  呼出\nWindows  Ctrl+Alt+C  呼出\n↑ ↓  选择\n← →  翻页\n1–0  快速选择\nSpace  预览\nEnter  粘贴\n"
        "Shift+Enter  纯文本粘贴\nEsc  关闭", "Jorvabel", 111),
    4: ("Jorvabel 应用图标", "预览", None),
    5: ("Jorvabel.dmg", "访达", None),
    7: ("保存、搜索、预览与粘贴，都在这台设备上完成。", "Microsoft Edge", 22),
    8: ("无法自动粘贴时，内容仍会留在系统剪贴板。", "Google Chrome", 20),
    9: ("剪贴历史保留时间\n1 天 / 7 天 / 30 天 / 90 天 / 1 年 / 永久\n\n剪贴历史数量上限\n"
        "100 条 / 500 条 / 1,000 条 / 5,000 条 / 不限制", "Jorvabel", 93),
}


def dirs_with_language(**variables):
    dirs = Dirs()
    dirs.extra_env.update({name: variables.get(name, "") for name in LANGUAGE_VARIABLES})
    return dirs


def expected_rows(chinese):
    rows = []
    for i, (kind, content, key, name, count) in enumerate(ENGLISH):
        if chinese and i in CHINESE:
            content, name, count = CHINESE[i]
        rows.append((kind, content, key, name, count))
    return rows


def page(h):
    return h.call("query_history", {"request": {"page_size": 10}}).value["items"]


def sessions(dirs):
    try:
        return sorted(n for n in os.listdir(dirs.cache_dir) if n.startswith("demo-"))
    except FileNotFoundError:
        return []


def created(item):
    return datetime.fromisoformat(item["created_at"].replace("Z", "+00:00"))


class Enter(unittest.TestCase):
    def test_the_seeded_history(self):
        with Headless(dirs_with_language()) as h:
            self.assertEqual(h.call("enter_demo_mode").value, "demo")
            self.assertEqual([(e["event"], e["payload"]) for e in h.events() if e["event"] != "main_panel_shown"],
                             [("runtime_mode_changed", "demo"), ("history_changed", {"latest_id": None})])
            self.assertEqual(h.call("get_runtime_mode").value, "demo")

            (session,) = sessions(h.dirs)
            self.assertRegex(session, SESSION)
            demo_file = os.path.join(h.dirs.cache_dir, session, "Jorvabel.dmg")
            with open(demo_file, "rb") as f:
                self.assertEqual(f.read(), b"Jorvabel demo file\n")

            items = page(h)
            self.assertEqual(len(items), 10)
            for i, (item, (kind, content, key, name, count)) in enumerate(zip(items, expected_rows(False))):
                with self.subTest(row=i):
                    self.assertEqual((item["content_type"], item["preview"], item["source_app"]),
                                     (kind, content, {"id": f"demo:{key}", "name": name}))
                    if count is not None:
                        self.assertEqual(item["metadata"], {"char_count": count})
                    if i:
                        gap = (created(items[i - 1]) - created(item)).total_seconds()
                        self.assertAlmostEqual(gap, 60, delta=1)
            self.assertEqual(items[4]["metadata"], {"width": 256, "height": 256})
            self.assertEqual(items[5]["metadata"], {"files": [demo_file], "file_sizes": [19]})
            detail = h.call("get_clip", {"id": items[5]["id"]}).value
            self.assertEqual(detail["flavors"], [{"format": "text/uri-list", "byte_size": len(demo_file) + 4}])

            # The image row holds the front end's icon file; copying it writes
            # a PNG of that picture (the clipboard writer encodes it anew).
            self.assertEqual(h.call("get_clip", {"id": items[4]["id"]}).value["flavors"],
                             [{"format": "image/png", "byte_size": os.path.getsize(APP_ICON)}])
            self.assertTrue(h.call("copy_clip", {"id": items[4]["id"], "plainText": False}).ok)
            written = [base64.b64decode(w["base64"]) for w in h.ctl("pasteboard_written").value if w["kind"] == "png"]
            self.assertEqual([(png[:8], png[16:24]) for png in written],
                             [(b"\x89PNG\r\n\x1a\n", (256).to_bytes(4, "big") * 2)])
            for item in items:
                icon = h.call("get_source_app_icon", {"id": item["id"]})
                self.assertTrue(icon.ok, item["source_app"])
                self.assertTrue(icon.value["data_url"].startswith("data:image/"), item["source_app"])

    def test_the_language_of_the_seeds(self):
        cases = [
            ("system", {"LANG": "zh_CN.UTF-8"}, True),
            ("system", {"LC_ALL": "zh_TW.UTF-8", "LANG": "en_US.UTF-8"}, True),
            ("system", {"LANG": "en_GB.UTF-8"}, False),
            ("system", {"LANG": "C"}, False),
            ("system", {}, False),
            ("en", {"LANG": "zh_CN.UTF-8"}, False),
            ("zh-CN", {"LANG": "en_US.UTF-8"}, True),
        ]
        for language, variables, chinese in cases:
            with self.subTest(language=language, env=variables), Headless(dirs_with_language(**variables)) as h:
                self.assertTrue(h.call("set_language_preference", {"language": language}).ok)
                self.assertEqual(h.call("enter_demo_mode").value, "demo")
                got = [(i["content_type"], i["preview"], i["source_app"]["name"], i["metadata"].get("char_count"))
                       for i in page(h)]
                self.assertEqual(got, [(kind, content, name, count)
                                       for kind, content, _, name, count in expected_rows(chinese)])


class EnterAgainAndLeave(unittest.TestCase):
    def test_a_fresh_history_each_time_and_nothing_left(self):
        with Headless() as h:
            h.call("enter_demo_mode")
            first_ids = [i["id"] for i in page(h)]
            (first,) = sessions(h.dirs)
            self.assertEqual(h.call("enter_demo_mode").value, "demo")
            (second,) = sessions(h.dirs)
            self.assertNotEqual(first, second)
            second_ids = [i["id"] for i in page(h)]
            self.assertEqual((len(second_ids), set(first_ids) & set(second_ids)), (10, set()))
            self.assertEqual(len(h.events("runtime_mode_changed")), 2)
            self.assertEqual(len(h.events("history_changed")), 2)

            h.call("preview_clip", {"id": second_ids[1], "index": 0})
            self.assertIn("demo-external-preview", sessions(h.dirs))
            self.assertEqual(h.call("exit_demo_mode").value, "real")
            self.assertEqual([e["payload"] for e in h.events("runtime_mode_changed")], ["demo", "demo", "real"])
            self.assertEqual(len(h.events("history_changed")), 3)
            self.assertEqual(sessions(h.dirs), [])
            self.assertEqual(h.call("exit_demo_mode").value, "real")
            self.assertEqual(len(h.events("runtime_mode_changed")), 3)
            self.assertEqual(h.call("get_runtime_mode").value, "real")

    def test_what_demo_mode_leaves_alone(self):
        with Headless() as h:
            real_id = h.copy("kept in the real history")
            db = sqlite3.connect(h.dirs.database_path)
            count = db.execute("SELECT COUNT(*) FROM clips").fetchone()[0]
            h.call("enter_demo_mode")
            demo_id = h.copy("copied while in demo mode")
            self.assertEqual(page(h)[0]["id"], demo_id)
            self.assertEqual(db.execute("SELECT COUNT(*) FROM clips").fetchone()[0], count)
            settings = h.call("get_settings").value
            self.assertTrue(h.call("update_settings", {"settings": {**settings, "theme": "dark"}}).ok)
            h.call("exit_demo_mode")
            ids = [i["id"] for i in page(h)]
            self.assertEqual((real_id in ids, demo_id in ids), (True, False))
            self.assertEqual(db.execute("SELECT COUNT(*) FROM clips").fetchone()[0], count)
            self.assertEqual(h.call("get_settings").value["theme"], "dark")
            db.close()

    def test_an_open_preview_is_closed_first(self):
        with Headless() as h:
            h.call("enter_demo_mode")
            hides = h.ctl("preview_window").value["hides"]
            h.call("enter_demo_mode")
            self.assertEqual(h.ctl("preview_window").value["hides"], hides)
            h.call("preview_clip", {"id": page(h)[2]["id"], "index": 0})
            self.assertTrue(h.inspect()["preview"])
            h.call("enter_demo_mode")
            self.assertEqual(h.ctl("preview_window").value["hides"], hides + 1)
            self.assertFalse(h.inspect()["preview"])


class FailedRemoval(unittest.TestCase):
    def test_the_history_in_force_stays(self):
        with Headless() as h:
            h.call("enter_demo_mode")
            (old,) = sessions(h.dirs)
            ids = [i["id"] for i in page(h)]
            events = len(h.events())
            self.assertTrue(h.ctl("fail", service="files", operation=f"remove:{old}", text="busy").ok)
            self.assertEqual(h.call("enter_demo_mode").value, {"code": "PLATFORM_ERROR"})
            self.assertEqual(len(h.events()), events)
            self.assertEqual(sessions(h.dirs), [old])
            self.assertEqual([i["id"] for i in page(h)], ids)
            self.assertEqual(h.call("exit_demo_mode").value, {"code": "PLATFORM_ERROR"})
            self.assertEqual(h.call("get_runtime_mode").value, "demo")
            self.assertEqual([i["id"] for i in page(h)], ids)
            h.ctl("unfail", service="files", operation=f"remove:{old}")
            self.assertEqual(h.call("exit_demo_mode").value, "real")
            self.assertEqual(sessions(h.dirs), [])


class StartupCleanup(unittest.TestCase):
    def test_leftovers_go_and_nothing_else(self):
        dirs = Dirs()
        try:
            cache = dirs.cache_dir
            outside = os.path.join(dirs.root, "outside")
            for folder in ["demo-session-a/inner", "demo-session-", "demo-external-preview/x", "demo-sessio", "other",
                           "../../outside"]:
                os.makedirs(os.path.join(cache, folder), exist_ok=True)
            open(os.path.join(outside, "kept"), "w").close()
            open(os.path.join(cache, "demo-session-f"), "w").close()
            os.symlink(outside, os.path.join(cache, "demo-session-link"))
            with Headless(dirs) as h:
                self.assertEqual(sorted(os.listdir(cache)), ["demo-sessio", "other"])
                self.assertTrue(os.path.exists(os.path.join(outside, "kept")))
                self.assertTrue(h.call("get_runtime_mode").ok)
        finally:
            dirs.cleanup()


if __name__ == "__main__":
    unittest.main()
