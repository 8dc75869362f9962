"""Input from outside the program that tries to get past its readers: NUL
bytes in lines, dot segments and relative entries in file clips, links in
the preview folder."""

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


if __name__ == "__main__":
    unittest.main()
