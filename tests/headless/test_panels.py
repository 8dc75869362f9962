"""Panels driven from outside: blur debounce, hotkey and status item."""

import time
import unittest

from jorvabel_headless import Headless

DEFAULT_REQUEST = {"selectedId": None, "settings": False, "permissionGuide": False}
CHORD = "Control+Command+C"


def visible(h):
    w = h.inspect()["windows"]
    return w["main"]["visible"], w["quick"]["visible"]


class Blur(unittest.TestCase):
    def test_focus_loss_hides_after_the_debounce(self):
        with Headless() as h:
            self.assertEqual(h.inspect()["windows"]["main"]["phase"], "Focused")
            start = time.monotonic()
            self.assertTrue(h.ctl("focus", window="main", focused=False).ok)
            h.wait_log("[jorvabel_lib::window][INFO] main panel hidden (Blur)")
            self.assertGreaterEqual(time.monotonic() - start, 0.18)
            self.assertEqual(visible(h), (False, False))

    def test_focus_back_within_the_debounce_keeps_the_panel(self):
        with Headless() as h:
            h.ctl("focus", window="main", focused=False)
            time.sleep(0.05)  # the outside world's timing, not a wait for the program
            h.ctl("focus", window="main", focused=True)
            time.sleep(0.4)  # past the debounce: a hide, if any, would have happened
            self.assertEqual(visible(h), (True, False))
            h.close()
            self.assertFalse(any("main panel hidden" in l for l in h.dirs.log_lines()))


class Hotkey(unittest.TestCase):
    def test_press_expands_the_quick_panel_with_its_selection(self):
        with Headless(args=["--autostart"]) as h:
            self.assertEqual(h.ctl("tray", kind="click", button="left", state="up").value, True)
            self.assertEqual(visible(h), (False, True))
            h.call("set_quick_selection", {"id": "X"})
            self.assertTrue(h.ctl("hotkey", chord=CHORD, state="pressed").value)
            self.assertEqual(visible(h), (True, False))
            shown = h.events("main_panel_shown")
            self.assertEqual([e["payload"] for e in shown],
                             [{"selectedId": "X", "settings": False, "permissionGuide": False}])

    def test_releases_and_presses_while_recording_do_nothing(self):
        with Headless(args=["--autostart"]) as h:
            h.ctl("hotkey", chord=CHORD, state="released")
            self.assertEqual(visible(h), (False, False))
            self.assertEqual(h.call("set_hotkey_recording", {"recording": True}).value, None)
            self.assertTrue(h.inspect()["recording"])
            h.ctl("hotkey", chord=CHORD, state="pressed")
            self.assertEqual(visible(h), (False, False))
            self.assertEqual(h.call("set_hotkey_recording", {"recording": False}).value, None)
            self.assertEqual(h.inspect()["hotkeys"], [{"chord": CHORD, "kind": "toggle_on_press"}])
            h.ctl("hotkey", chord=CHORD, state="pressed")
            self.assertEqual(visible(h), (True, False))
            self.assertEqual(len(h.events("main_panel_shown")), 1)


class Tray(unittest.TestCase):
    def test_only_left_and_right_button_up_toggle(self):
        ignored = [dict(kind="click", button="middle", state="up"), dict(kind="click", button="left", state="down"),
                   dict(kind="double_click", button="left"), dict(kind="enter"), dict(kind="move"),
                   dict(kind="leave")]
        with Headless(args=["--autostart"]) as h:
            for event in ignored:
                h.ctl("tray", **event)
            self.assertEqual(visible(h), (False, False))
            for button in ("left", "right"):
                h.ctl("tray", kind="click", button=button, state="up")
                self.assertEqual(visible(h), (False, True), button)
                h.ctl("tray", kind="click", button=button, state="up")
                self.assertEqual(visible(h), (False, False), button)

    def test_the_history_action_toggles_the_main_panel(self):
        with Headless(args=["--autostart"]) as h:
            settings = h.call("get_settings").value
            self.assertTrue(h.call("update_settings", {"settings": {**settings, "tray_click_action": "history"}}).ok)
            for button in ("left", "right"):
                h.ctl("tray", kind="click", button=button, state="up", rect=dict(x=900, y=0, width=24, height=24))
                self.assertEqual(visible(h), (True, False), button)
                h.ctl("tray", kind="click", button=button, state="up")
                self.assertEqual(visible(h), (False, False), button)
            self.assertEqual([e["payload"] for e in h.events("main_panel_shown")], [DEFAULT_REQUEST] * 2)


if __name__ == "__main__":
    unittest.main()
