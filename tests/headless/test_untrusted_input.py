"""Input from outside the program that tries to get past its readers: NUL
bytes in lines, dot segments and relative entries in file clips, links in
the preview folder."""

import base64
import hashlib
import os
import unittest

from jorvabel_headless import Dirs, Headless
from test_assets_and_preview import EMPTY, Store


class LineReader(unittest.TestCase):
    def test_a_nul_byte_after_a_complete_call_refuses_the_line_at_its_position(self):
        with Headless() as h:
            h.send_raw('{"id":2,"cmd":"get_runtime_mode"}\0x')
            reply = h.answer(None)
            self.assertFalse(reply.ok)
            self.assertEqual(reply.value, "malformed line: unexpected NUL byte at line 1 column 34")
            # The call before the NUL never ran: id 2 has no answer, and the
            # next line is served as usual.
            self.assertTrue(h.call("get_runtime_mode").ok)
            self.assertNotIn("2", h._answers)


class FileEntries(unittest.TestCase):
    """A file clip's entries name files by absolute path; dot segments are
    resolved on the real file system and relative entries name nothing."""

    def setUp(self):
        self.dirs = Dirs()
        self.store = Store(self.dirs)
        root = self.dirs.root
        # root/a is a link to root/deep/inner: "root/a/../b.txt" is
        # root/deep/b.txt on disk, but root/b.txt to a reader of the text.
        os.makedirs(os.path.join(root, "deep", "inner"))
        os.symlink(os.path.join(root, "deep", "inner"), os.path.join(root, "a"))
        for path, body in (("deep/b.txt", b"real"), ("b.txt", b"lexical!"), ("outside/relative.txt", b"cwd"),
                           ("outside/bait.txt", b"bait")):
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), "wb") as f:
                f.write(body)

    def tearDown(self):
        self.dirs.cleanup()

    def test_dot_segments_name_the_file_they_reach_on_disk(self):
        root = self.dirs.root
        clip = self.store.files(os.path.join(root, "a", "..", "b.txt"))
        with Headless(self.dirs) as h:
            self.assertEqual(h.call("get_clip_file_asset", {"id": clip, "index": 0}).value, {**EMPTY, "byte_size": 4})
            self.assertTrue(h.call("copy_clip", {"id": clip}).ok)
            written = h.ctl("pasteboard_written").value
            self.assertEqual([c["paths"] for c in written if c["kind"] == "file_list"],
                             [[os.path.join(root, "deep", "b.txt")]])
            self.assertEqual(h.call("preview_clip", {"id": clip}).value, "native_opened")
            self.assertEqual(h.ctl("preview_window").value["log"][0],
                             "set_items file://" + os.path.join(root, "deep", "b.txt"))

    def test_relative_and_missing_dotted_entries_answer_as_missing_files(self):
        # The program runs in root: a relative entry would find these files.
        missing = self.store.files(os.path.join(self.dirs.root, "gone.txt"))
        cases = ["outside/relative.txt", "../" + os.path.basename(self.dirs.root) + "/outside/bait.txt",
                 os.path.join(self.dirs.root, "nowhere", "..", "b.txt")]
        clips = [self.store.files(entry) for entry in cases]
        with Headless(self.dirs) as h:
            as_missing = (h.call("get_clip_file_asset", {"id": missing, "index": 0}).value,
                          h.call("preview_clip", {"id": missing}).value)
            self.assertEqual(as_missing[0], EMPTY)
            for entry, clip in zip(cases, clips):
                with self.subTest(entry=entry):
                    self.assertEqual((h.call("get_clip_file_asset", {"id": clip, "index": 0}).value,
                                      h.call("preview_clip", {"id": clip}).value), as_missing)
                    copied = h.call("copy_clip", {"id": clip})
                    self.assertFalse(copied.ok)
                    self.assertIsNone(h.ctl("pasteboard_written").value)
                    self.assertFalse(h.call("paste_clip", {"id": clip}).ok)
                    self.assertIsNone(h.ctl("pasteboard_written").value)


def sha256(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


class PreviewFolderLinks(unittest.TestCase):
    """Links placed in the preview folder, or in its place, are never followed."""

    def setUp(self):
        self.dirs = Dirs()
        self.store = Store(self.dirs)
        self.cache = os.path.join(self.dirs.cache_dir, "external-preview")
        self.outside = os.path.join(self.dirs.root, "outside")
        os.makedirs(self.outside)

    def tearDown(self):
        self.dirs.cleanup()

    def outside_file(self, name, body=b"precious bytes"):
        path = os.path.join(self.outside, name)
        with open(path, "wb") as f:
            f.write(body)
        return path

    def listing(self):
        return {name: sha256(os.path.join(self.outside, name)) for name in sorted(os.listdir(self.outside))}

    def test_guide_examples_replace_a_link_and_keep_the_outside_file(self):
        os.makedirs(self.cache)
        for example, name in (("text", "onboarding-text.txt"), ("image", "onboarding-image.png")):
            os.symlink(self.outside_file(name), os.path.join(self.cache, name))
        before = self.listing()
        with Headless(self.dirs) as h:
            for example, name in (("text", "onboarding-text.txt"), ("image", "onboarding-image.png")):
                with self.subTest(example=example):
                    self.assertEqual(h.call("preview_onboarding_example", {"example": example, "open": True}).value,
                                     "native_opened")
                    self.assertFalse(os.path.islink(os.path.join(self.cache, name)))
                    h.call("preview_onboarding_example", {"example": example, "open": False})
            with open(os.path.join(self.cache, "onboarding-text.txt"), "rb") as f:
                self.assertEqual(f.read(), b"Jorvabel")
        self.assertEqual(self.listing(), before)

    def test_a_linked_preview_folder_gets_no_file_and_loses_none(self):
        clip, other = self.store.text("mine"), self.store.text("other")
        for ext in ("txt", "png"):
            self.outside_file(f"{clip}.{ext}")
        os.makedirs(os.path.dirname(self.cache), exist_ok=True)
        os.symlink(self.outside, self.cache)
        before = self.listing()
        with Headless(self.dirs) as h:
            self.assertEqual(h.call("delete_clip", {"id": other}).line["ok"], None)
            self.assertEqual(h.call("preview_clip", {"id": clip}).value, "native_opened")
            self.assertFalse(os.path.islink(self.cache))
            with open(os.path.join(self.cache, clip + ".txt"), "rb") as f:
                self.assertEqual(f.read(), b"mine")
            self.assertEqual(h.call("delete_clip", {"id": clip}).line["ok"], None)
        self.assertEqual(self.listing(), before)

    def test_a_linked_preview_file_shows_the_clips_own_text(self):
        clip = self.store.text("the clip's own text")
        target = self.outside_file("secret.txt")
        os.makedirs(self.cache)
        os.symlink(target, os.path.join(self.cache, clip + ".txt"))
        before = sha256(target)
        with Headless(self.dirs) as h:
            self.assertEqual(h.call("preview_clip", {"id": clip}).value, "native_opened")
            shown = h.ctl("preview_window").value["log"][0].removeprefix("set_items file://")
            self.assertEqual(shown, os.path.join(self.cache, clip + ".txt"))
            self.assertFalse(os.path.islink(shown))
            with open(shown, "rb") as f:
                self.assertEqual(f.read(), b"the clip's own text")
        self.assertEqual(sha256(target), before)


HOSTILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "images", "hostile")


def peak_rss_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    raise AssertionError("no VmHWM")


class HostileImages(unittest.TestCase):
    """Images made to break decoders, copied by another program: each is
    logged as undecodable and the capture goes on without it."""

    def test_each_is_undecodable_and_no_clip_holds_an_image(self):
        cases = [("undefined-huffman-table.jpg", "image/jpeg", "Huffman table 0x03 was not defined"),
                 ("dht-4080-codes.jpg", "image/jpeg", "Bogus Huffman table definition"),
                 ("idat-claims-2gib.png", "image/png", "PNG chunk IDAT declares 2147483632 bytes, 0 remain"),
                 ("zero-length-idat.png", "image/png", "Not enough image data")]
        with Headless() as h:
            h.copy("the watcher runs")  # a copy before the watcher first runs is no change
            for n, (name, mime, reason) in enumerate(cases, start=1):
                with self.subTest(name=name):
                    with open(os.path.join(HOSTILE, name), "rb") as f:
                        data = base64.b64encode(f.read()).decode()
                    # The text beside the image makes a clip, so the capture is seen to go on.
                    label = f"beside {name}"
                    self.assertTrue(h.ctl("pasteboard", contents=[
                        {"type": mime, "base64": data}, {"type": "UTF8_STRING", "text": label}]).ok)
                    latest = h.wait_event("history_changed", count=n + 1)[-1]["payload"]["latest_id"]
                    clip = h.call("get_clip", {"id": latest}).value
                    self.assertEqual((clip["content_type"], [f["format"] for f in clip["flavors"]]),
                                     ("text", ["text/plain"]))
                    h.wait_log(f"clipboard image skipped: undecodable image: {reason}")
                    # Decoded and logged once, though a PNG is read both as
                    # its own type and by the general image read.
                    skipped = [line for line in h.dirs.log_lines() if "clipboard image skipped" in line]
                    self.assertEqual(len(skipped), n, skipped)
                    if name == "idat-claims-2gib.png":
                        self.assertLess(peak_rss_kib(h.proc.pid), 100 * 1024)
            self.assertEqual(h.proc.poll(), None)
        self.assertEqual(h.proc.returncode, 0)


if __name__ == "__main__":
    unittest.main()
