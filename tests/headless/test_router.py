"""The shell's own page commands through jorvabel-headless, with the grants
and texts of the desktop (the same router serves both)."""

import json
import unittest

from jorvabel_headless import Headless


class ShellCommands(unittest.TestCase):
    def test_shell_commands_act_and_answer_as_on_the_desktop(self):
        with Headless() as h:
            cases = [
                # (window, command, args, ok, value)
                ("main", "plugin:event|emit", {"event": "from_page", "payload": {"b": 1, "a": [True, None]}},
                 True, None),
                ("permission-guide", "plugin:event|emit", {"event": "from_guide"}, True, None),
                ("main", "plugin:event|emit", {"payload": 1}, False,
                 "invalid args `event` for command `plugin:event|emit`: "
                 "command plugin:event|emit missing required key event"),
                ("main", "plugin:log|log", {"level": 4, "message": "page says hello"}, True, None),
                ("main", "plugin:log|log", {"level": 9, "note": "no message"}, True, None),
                ("main", "plugin:window|start_dragging", {}, True, None),
                ("quick", "plugin:window|start_dragging", {}, False,
                 "Command plugin:window|start_dragging not allowed by ACL"),
                ("main", "plugin:resources|close", {"rid": 1}, True, None),
                ("quick", "plugin:event|unlisten", {"event": "x", "id": 3}, True, None),
                ("permission-guide", "plugin:app|version", {}, False, "Command plugin:app|version not allowed by ACL"),
            ]
            for window, cmd, args, ok, value in cases:
                with self.subTest(window=window, cmd=cmd, args=args):
                    reply = h.call(cmd, args, window=window)
                    self.assertEqual((reply.ok, reply.value), (ok, value))
            # The page's event reaches every window with its payload as sent.
            self.assertEqual(h.wait_event("from_page")[-1]["payload"], {"b": 1, "a": [True, None]})
            self.assertIsNone(h.wait_event("from_guide")[-1]["payload"])
            h.wait_log("[jorvabel_frontend][WARN] page says hello")
            h.wait_log('[jorvabel_frontend][INFO] {"level":9,"note":"no message"}')

    def test_a_line_may_carry_the_message_as_the_page_posts_it(self):
        with Headless() as h:
            ident = h._send({"window": "main", "message": json.dumps({"cmd": "plugin:app|version"})})
            self.assertEqual(h.answer(ident).value, "0.13.0")
            # The message's own members decide; a "window" inside it is no label.
            text = json.dumps({"cmd": "plugin:app|version", "args": {}, "window": "main"})
            ident = h._send({"window": "quick", "message": text})
            self.assertEqual(h.answer(ident).value, "Command plugin:app|version not allowed by ACL")


if __name__ == "__main__":
    unittest.main()
