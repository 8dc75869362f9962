"""Clip actions, assets, preview files and the preview window, driven as the
pages drive them. Clips are stored with store-tool before the program starts
(the database is locked while it runs)."""

import base64
import json
import os
import struct
import subprocess
import unittest
import zlib
from unittest import mock

from jorvabel_headless import Dirs, Headless

EMPTY = {"data_url": None, "byte_size": None, "access_denied": False, "is_directory": False}


def png(width, height):
    row = b"\x00" + b"\x80\x40\x20" * width
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(row * height, 1)) + chunk(b"IEND", b""))


def png_size(data_url):
    prefix = "data:image/png;base64,"
    assert data_url.startswith(prefix), data_url[:40]
    raw = base64.b64decode(data_url[len(prefix):])
    return struct.unpack(">II", raw[16:24])


def b64(data):
    return base64.b64encode(data).decode()


class Store:
    """Clips put into a test's database before the program opens it."""

    def __init__(self, dirs):
        self.dirs = dirs
        self.serial = 0

    def add(self, content_type, preview, flavors, plain_text=None, metadata=None, source=None, captured_at=None):
        self.serial += 1
        clip = {"content_type": content_type, "preview": preview,
                "flavors": [{"format": f, "data": b64(d)} for f, d in flavors],
                "plain_text": plain_text, "content_hash": f"hash-{self.serial}", "metadata": metadata or {},
                "source_app": source}
        if captured_at is not None:
            clip["captured_at"] = captured_at
        os.makedirs(os.path.dirname(self.dirs.database_path), exist_ok=True)
        out = subprocess.run([os.environ["JORVABEL_STORE_TOOL"], "capture", self.dirs.database_path],
                             input=json.dumps(clip).encode(), capture_output=True, check=True)
        return out.stdout.decode().strip()

    def text(self, text, content_type="text", source=None):
        return self.add(content_type, text[:64], [("text/plain", text.encode())], plain_text=text, source=source)

    def image(self, width, height):
        return self.add("image", "Image", [("image/png", png(width, height))],
                        metadata={"width": width, "height": height})

    def files(self, *paths):
        return self.add("file", paths[0], [("text/uri-list", json.dumps(list(paths)).encode())],
                        metadata={"files": list(paths), "file_sizes": [None] * len(paths)})


class Assets(unittest.TestCase):
    def test_images_fit_their_boxes_in_exact_integers(self):
        cases = [((1280, 720), None, (56, 32)), ((640, 360), None, (56, 32)), ((2560, 1440), None, (56, 32)),
                 ((1920, 1080), (960, 540), (56, 32)), ((28, 28), (640, 640), (56, 56)), ((1, 1000), None, (1, 56))]
        dirs = Dirs()
        store = Store(dirs)
        ids = [store.image(*size) for size, _, _ in cases]
        text = store.text("just text")
        with Headless(dirs) as h:
            for (size, preview, thumbnail), clip in zip(cases, ids):
                thumb = h.call("get_clip_thumbnail", {"id": clip})
                self.assertEqual(png_size(thumb.value["data_url"]), thumbnail, size)
                if preview:
                    self.assertEqual(png_size(h.call("get_clip_asset", {"id": clip}).value["data_url"]), preview)
            self.assertEqual(h.call("get_clip_asset", {"id": text}).line["ok"], EMPTY)
            self.assertEqual(h.call("get_clip_thumbnail", {"id": text}).line["ok"], EMPTY)
        dirs.cleanup()

    def test_file_assets_tell_the_file_facts(self):
        dirs = Dirs()
        folder = os.path.join(dirs.root, "folder")
        os.makedirs(folder)
        kib = os.path.join(dirs.root, "kib.bin")
        with open(kib, "wb") as f:
            f.write(b"k" * 1024)
        store = Store(dirs)
        folder_clip, kib_clip, text = store.files(folder), store.files(kib), store.text("t")
        with Headless(dirs) as h:
            self.assertEqual(h.call("get_clip_file_asset", {"id": folder_clip, "index": 0}).value,
                             {**EMPTY, "is_directory": True})
            self.assertEqual(h.call("get_clip_file_asset", {"id": kib_clip, "index": 0}).value,
                             {**EMPTY, "byte_size": 1024})
            self.assertEqual(h.call("get_clip_file_asset", {"id": kib_clip, "index": 5}).line["ok"], EMPTY)
            self.assertEqual(h.call("get_clip_file_asset", {"id": text, "index": 0}).value,
                             {"code": "VALIDATION_ERROR"})
        dirs.cleanup()

    def test_an_unreadable_file_is_access_denied_for_an_unprivileged_user(self):
        # Root reads any file, so the program runs as "nobody" here.
        dirs = Dirs()
        locked = os.path.join(dirs.root, "locked.bin")
        with open(locked, "wb") as f:
            f.write(b"secret")
        store = Store(dirs)
        clip = store.files(locked)
        os.chmod(locked, 0)
        for base, subdirs, files in os.walk(dirs.root):
            for name in subdirs + files:
                os.chown(os.path.join(base, name), 65534, 65534)
        os.chown(dirs.root, 65534, 65534)
        os.chmod(dirs.root, 0o755)
        real_popen = subprocess.Popen
        as_nobody = lambda *a, **k: real_popen(*a, user=65534, group=65534, extra_groups=[], **k)
        with mock.patch("subprocess.Popen", as_nobody):
            h = Headless(dirs)
        with h:
            self.assertEqual(h.call("get_clip_file_asset", {"id": clip, "index": 0}).value,
                             {**EMPTY, "byte_size": 6, "access_denied": True})
        dirs.cleanup()


class IconDirs(Dirs):
    """Dirs whose data directories hold a small icon theme and a desktop entry."""

    def __init__(self):
        super().__init__()
        self.share = os.path.join(self.root, "share")
        apps = os.path.join(self.share, "icons", "hicolor", "128x128", "apps")
        os.makedirs(apps)
        with open(os.path.join(self.share, "icons", "hicolor", "index.theme"), "w") as f:
            f.write("[Icon Theme]\nName=Hicolor\nDirectories=128x128/apps\n\n[128x128/apps]\nSize=128\nType=Fixed\n")
        with open(os.path.join(apps, "editor.png"), "wb") as f:
            f.write(png(128, 128))
        os.makedirs(os.path.join(self.share, "applications"))
        self.editor = os.path.join(self.share, "applications", "editor.desktop")
        with open(self.editor, "w") as f:
            f.write("[Desktop Entry]\nType=Application\nName=Editor\nIcon=editor\n")

    def env(self):
        return {**super().env(), "XDG_DATA_DIRS": self.share}


class SourceIcons(unittest.TestCase):
    def test_built_in_themed_and_missing_icons(self):
        dirs = IconDirs()
        store = Store(dirs)
        demo = store.text("a", source={"id": "demo:safari", "name": "Safari"})
        themed = store.text("b", source={"id": dirs.editor, "name": "Editor"})
        gone = store.text("c", source={"id": "/usr/share/applications/gone.desktop", "name": "Gone"})
        with Headless(dirs) as h:
            self.assertTrue(h.call("get_source_app_icon", {"id": demo}).value["data_url"]
                            .startswith("data:image/png;base64,"))
            self.assertEqual(png_size(h.call("get_source_app_icon", {"id": themed}).value["data_url"]), (128, 128))
            for _ in range(2):
                self.assertEqual(h.call("get_source_app_icon", {"id": gone}).line["ok"], EMPTY)
            h.close()
            warnings = [l for l in dirs.log_lines() if "source icon unavailable for" in l]
            self.assertEqual(warnings, [l for l in warnings if l.endswith(
                "[jorvabel_lib::assets][WARN] source icon unavailable for /usr/share/applications/gone.desktop")])
            self.assertEqual(len(warnings), 1)
        dirs.cleanup()


class Preview(unittest.TestCase):
    def setUp(self):
        self.dirs = Dirs()
        self.store = Store(self.dirs)
        self.cache = os.path.join(self.dirs.cache_dir, "external-preview")

    def tearDown(self):
        self.dirs.cleanup()

    def test_two_presses_open_then_close_with_the_whole_text(self):
        text = "x" * 200_000
        clip = self.store.text(text)
        gone = self.store.text("deleted before the preview")
        with Headless(self.dirs) as h:
            self.assertTrue(h.call("delete_clip", {"id": gone}).ok)
            self.assertEqual(h.call("preview_clip", {"id": clip}).value, "native_opened")
            self.assertEqual(h.call("preview_clip", {"id": clip}).value, "native_closed")
            path = os.path.join(self.cache, clip + ".txt")
            with open(path) as f:
                self.assertEqual(f.read(), text)
            log = h.ctl("preview_window").value["log"]
            self.assertEqual(log, ["set_items file://" + path, "reload", "show", "hide"])
            self.assertEqual(h.call("preview_clip", {"id": gone}).value, "not_previewable")
            self.assertEqual([n for n in os.listdir(self.cache) if n.endswith(".tmp")], [])

    def test_a_preview_closed_by_the_user_opens_again_on_the_next_press(self):
        clip = self.store.text("hello")
        with Headless(self.dirs) as h:
            self.assertEqual(h.call("preview_clip", {"id": clip}).value, "native_opened")
            self.assertFalse(h.ctl("preview_close").value["visible"])
            self.assertEqual(h.call("preview_clip", {"id": clip}).value, "native_opened")
            self.assertTrue(h.ctl("preview_window").value["visible"])

    def test_the_text_example_of_the_guide(self):
        with Headless(self.dirs) as h:
            self.assertEqual(h.call("preview_onboarding_example", {"example": "text", "open": True}).value,
                             "native_opened")
            with open(os.path.join(self.cache, "onboarding-text.txt"), "rb") as f:
                self.assertEqual(f.read(), b"Jorvabel")


class ClipActions(unittest.TestCase):
    def test_delete_removes_the_preview_files_and_never_a_file_outside(self):
        dirs = Dirs()
        store = Store(dirs)
        clip = store.text("bye")
        cache = os.path.join(dirs.cache_dir, "external-preview")
        os.makedirs(cache)
        for ext in ("txt", "png"):
            open(os.path.join(cache, f"{clip}.{ext}"), "w").close()
        outside = os.path.join(dirs.cache_home, "x.txt")  # where "../../x" would lead
        open(outside, "w").close()
        with Headless(dirs) as h:
            self.assertEqual(h.call("delete_clip", {"id": clip}).line["ok"], None)
            self.assertEqual(sorted(os.listdir(cache)), [])
            self.assertEqual(h.call("delete_clip", {"id": "../../x"}).value, {"code": "NOT_FOUND"})
            self.assertTrue(os.path.exists(outside))
        dirs.cleanup()

    def test_clear_with_only_favourites_removes_nothing_and_the_cache(self):
        dirs = Dirs()
        store = Store(dirs)
        star = store.text("star")
        with Headless(dirs) as h:
            self.assertEqual(h.call("set_clip_favorite", {"id": star, "favorite": True}).line["ok"], None)
            self.assertEqual(h.call("preview_clip", {"id": star}).value, "native_opened")
            self.assertTrue(os.path.isdir(os.path.join(dirs.cache_dir, "external-preview")))
            self.assertEqual(h.call("clear_history").value, 0)
            self.assertFalse(os.path.exists(os.path.join(dirs.cache_dir, "external-preview")))
        dirs.cleanup()

    def test_open_clip_link(self):
        dirs = Dirs()
        store = Store(dirs)
        link = store.text("  https://example.com:8443/p?q=1  ", content_type="link")
        ftp = store.text("ftp://example.com/file", content_type="link")
        with Headless(dirs) as h:
            self.assertTrue(h.call("open_clip_link", {"id": link, "originOnly": True}).ok)
            self.assertTrue(h.call("open_clip_link", {"id": link, "originOnly": False}).ok)
            self.assertEqual(h.call("open_clip_link", {"id": ftp}).value, {"code": "VALIDATION_ERROR"})
            self.assertEqual(h.inspect()["opened"], ["https://example.com:8443", "https://example.com:8443/p?q=1"])
        dirs.cleanup()


if __name__ == "__main__":
    unittest.main()
