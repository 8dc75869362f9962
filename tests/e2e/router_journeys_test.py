"""A real page's bridge message reaches the program's one router: a message
with a repeated key, posted by the page exactly as text, is refused as
jorvabel-headless and --control-stdin refuse it (tests/x11/router_test.py)."""

import json
import unittest

from desktop_world import Home, Jorvabel, screenshot, wait_for

DUPLICATE_PAGE = "invalid args `request` for command `query_history`: duplicate field `page`"

# Posts `text` through the page's own message handler, as the bridge does,
# and answers the reply's text.
POST = "return await window.webkit.messageHandlers.bridge.postMessage(args[0]);"


class RouterJourneys(unittest.TestCase):
    def setUp(self):
        self.home = Home()
        self.addCleanup(self.home.remove)

    def test_1_a_page_message_with_a_repeated_key_is_refused(self):
        program = Jorvabel(self.home, "router-repeated-key")
        try:
            page = program.page("main")
            wait_for(lambda: page.run("return !!window.__JORVABEL_BRIDGE__"), "the bridge in the page")
            cases = [
                ('{"cmd":"query_history","args":{"request":{"query":"","page":1,"page":1,"page_size":10}}}',
                 {"err": DUPLICATE_PAGE}),
                ('{"cmd":"get_settings","cmd":"quit_app","args":{}}',
                 {"err": "invalid args for bridge message: duplicate field `cmd` at line 1 column 29"}),
                ('{"cmd":"plugin:app|version","args":{}}', {"ok": "0.13.0"}),
            ]
            for text, expected in cases:
                with self.subTest(message=text):
                    self.assertEqual(json.loads(page.run_async(POST, text)), expected)
            # The program is still there and the page still answers through its bridge.
            self.assertEqual(page.run_async("return await window.__JORVABEL_BRIDGE__.invoke('plugin:app|version', {});"),
                             "0.13.0")
            screenshot("router_repeated_key")
        finally:
            program.stop()
            self.home.keep_logs(self._testMethodName)


if __name__ == "__main__":
    unittest.main()
