"""Automatic paste driven from outside: the seven outcomes' main paths, the
busy claim, and the stability wait, with the desktop played by the fakes."""

import threading
import time
import unittest

from jorvabel_headless import Headless

TARGET = 4242
OTHER = 5151


def show_over(h, pid):
    """Hides the panels, puts `pid` in front and shows the main panel, which
    takes `pid` as the paste target."""
    h.call("hide_panel", window="main")
    h.ctl("frontmost", pid=pid, window=77)
    h.ctl("hotkey", chord="Control+Command+C", state="pressed")
    assert h.inspect()["windows"]["main"]["visible"]


def written_text(h):
    written = h.ctl("pasteboard_written").value
    return [c for c in written if c["kind"] == "text"]


class Outcomes(unittest.TestCase):
    def test_target_in_front_is_pasted(self):
        with Headless() as h:
            clip = h.copy("hello paste")
            show_over(h, TARGET)
            self.assertEqual(h.call("paste_clip", {"id": clip}).value, "pasted")
            self.assertEqual(h.ctl("keys_posted").value, ["ctrl+v"])
            self.assertFalse(h.inspect()["windows"]["main"]["visible"])
            h.wait_log(f"automatic paste completed: target_pid={TARGET}, keystroke=Ctrl+V, outcome=Pasted, elapsed_ms=")

    def test_activation_from_our_own_process_in_front(self):
        with Headless() as h:
            clip = h.copy("via activation")
            show_over(h, TARGET)
            own = h.proc.pid
            h.ctl("frontmost", pid=own)  # our panel's process in front: activation is requested
            h.ctl("activation", after=4)
            # stable=true: the target was seen in front before the wait's limit.
            self.assertEqual(h.call("paste_clip", {"id": clip}).value, "pasted")
            h.wait_log(f"automatic paste activation result: target_pid={TARGET}, requested=true, stable=true")

    def test_third_application_fails_only_after_the_full_wait(self):
        with Headless() as h:
            clip = h.copy("stolen focus")
            show_over(h, TARGET)
            h.ctl("frontmost", pid=h.proc.pid)
            h.ctl("activation", third=OTHER)
            start = time.monotonic()
            self.assertEqual(h.call("paste_clip", {"id": clip}).value, "copied_focus_failed")
            self.assertGreaterEqual(time.monotonic() - start, 0.5)
            self.assertEqual(h.ctl("keys_posted").value, [])
            self.assertEqual(written_text(h)[0]["text"], "stolen focus")

    def test_activation_numbers_out_of_range_are_refused_not_cut(self):
        # Cut to 32 bits, 2**32 + OTHER would script OTHER and 2**32 + 4 four polls.
        with Headless() as h:
            for fields in ({"third": 2**32 + OTHER}, {"third": 2**31}, {"after": 2**32 + 4}):
                with self.subTest(fields=fields):
                    reply = h.ctl("activation", **fields)
                    self.assertFalse(reply.ok, reply)
            self.assertTrue(h.ctl("activation", third=2**31 - 1).ok)

    def test_front_change_during_the_pause_posts_no_key(self):
        with Headless() as h:
            clip = h.copy("pause")
            show_over(h, TARGET)
            # Reads of the frontmost window: the log line, the activation job,
            # three stable polls; the one after the 60 ms pause sees OTHER.
            h.ctl("front_change", after=5, pid=OTHER)
            self.assertEqual(h.call("paste_clip", {"id": clip}).value, "copied_focus_failed")
            self.assertEqual(h.ctl("keys_posted").value, [])
            h.wait_log(f"automatic paste target changed before injection: target_pid={TARGET}, "
                       f"frontmost_pid=Some({OTHER})")

    def test_without_permission_the_clip_is_copied_and_the_panel_stays(self):
        with Headless() as h:
            clip = h.copy("no permission")
            other = h.copy("newer")
            before = h.call("get_clip", {"id": clip}).value["last_used_at"]
            show_over(h, TARGET)
            h.ctl("permission", permission="permission_required")
            self.assertEqual(h.call("paste_clip", {"id": clip}).value, "copied_permission_required")
            self.assertEqual(written_text(h)[0]["text"], "no permission")
            self.assertGreater(h.call("get_clip", {"id": clip}).value["last_used_at"], before)
            self.assertTrue(h.inspect()["windows"]["main"]["visible"])
            self.assertNotEqual(other, clip)

    def test_unsupported_session_copies_and_keeps_the_panel(self):
        with Headless() as h:
            clip = h.copy("wayland")
            h.copy("newer")
            before = h.call("get_clip", {"id": clip}).value["last_used_at"]
            show_over(h, TARGET)
            h.ctl("permission", permission="unsupported")
            self.assertEqual(h.call("paste_clip", {"id": clip}).value, "copied_unsupported_platform")
            self.assertTrue(h.inspect()["windows"]["main"]["visible"])
            self.assertEqual(written_text(h)[0]["text"], "wayland")
            self.assertGreater(h.call("get_clip", {"id": clip}).value["last_used_at"], before)
            self.assertEqual(h.ctl("keys_posted").value, [])

    def test_target_gone_keeps_the_clip_on_the_clipboard(self):
        with Headless() as h:
            clip = h.copy("target quit")
            show_over(h, TARGET)
            h.ctl("process_exit", pid=TARGET)
            self.assertEqual(h.call("paste_clip", {"id": clip}).value, "copied_target_lost")
            self.assertEqual(written_text(h)[0]["text"], "target quit")
            h.wait_log("automatic paste degraded to clipboard-only: CopiedTargetLost")

    def test_no_target_when_shown_over_ourselves(self):
        with Headless() as h:
            clip = h.copy("first start")
            # The start-up show happened with nothing in front: no target.
            self.assertEqual(h.call("paste_clip", {"id": clip}).value, "copied_target_lost")
            self.assertFalse(h.inspect()["windows"]["main"]["visible"])


class Stability(unittest.TestCase):
    def test_what_the_probe_sees_in_front(self):
        # With the target in front when the paste starts, the frontmost
        # window is read once for the log line and once by the activation
        # job; the changes below then come at the first polls of the probe,
        # each one call after the one before.
        cases = [
            ("another application once", [OTHER, TARGET], "copied_focus_failed", 0.5),
            ("our own process twice", ["own", "own", TARGET], "pasted", 0),
            ("no window twice", [0, 0, TARGET], "pasted", 0),
        ]
        with Headless() as h:
            clip = h.copy("probe")
            for name, fronts, outcome, at_least in cases:
                with self.subTest(name):
                    show_over(h, TARGET)
                    keys_before = len(h.ctl("keys_posted").value)
                    for i, pid in enumerate(fronts):
                        h.ctl("front_change", after=2 if i == 0 else 0, pid=h.proc.pid if pid == "own" else pid)
                    start = time.monotonic()
                    self.assertEqual(h.call("paste_clip", {"id": clip}).value, outcome)
                    self.assertGreaterEqual(time.monotonic() - start, at_least)
                    posted = h.ctl("keys_posted").value[keys_before:]
                    self.assertEqual(posted, ["ctrl+v"] if outcome == "pasted" else [])


class Claim(unittest.TestCase):
    def test_one_paste_at_a_time_and_errors_release_the_claim(self):
        with Headless() as h:
            clip = h.copy("busy")
            show_over(h, TARGET)
            h.ctl("frontmost", pid=h.proc.pid)
            h.ctl("activation", never=True)  # the first paste waits its full 500 ms for the target
            first = h.send_call("paste_clip", {"id": clip})
            second = h.send_call("paste_clip", {"id": clip})
            # Either call may claim the controller first; the other finds it busy.
            self.assertEqual(sorted([h.answer(first).value, h.answer(second).value]),
                             ["already_in_progress", "copied_focus_failed"])

            unknown = h.call("paste_clip", {"id": "no-such-clip"})
            self.assertFalse(unknown.ok)
            self.assertEqual(unknown.value, {"code": "CLIPBOARD_ERROR"})
            show_over(h, TARGET)
            self.assertEqual(h.call("paste_clip", {"id": clip, "plainText": True}).value, "pasted")
            self.assertEqual(h.ctl("keys_posted").value, ["ctrl+v"])


if __name__ == "__main__":
    unittest.main()
