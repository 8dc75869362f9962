"""The permission guide and demo mode with the real `jorvabel` under Xvfb
and openbox, driven through WebKitWebDriver and X clients: the guide
window as the window manager sees it, and the demo history in the main
list.

Run one journey: onboarding_journeys_test.py OnboardingJourneys.test_<name> (DISPLAY set)."""

import re
import unittest

from desktop_world import Home, Jorvabel, screenshot, visible_windows, wait_for, x

REPOSITORY = "https://github.com/jorvabel/jorvabel"
GUIDE_HEADING = "Enable Jorvabel in System Settings"


def invoke(page, command, args=None):
    answer = page.run_async("return await window.__JORVABEL_BRIDGE__.invoke(args[0], args[1]);", command, args or {})
    if isinstance(answer, dict) and "__error" in answer:
        raise AssertionError(f"{command} failed: {answer['__error']}")
    return answer


def geometry(window):
    out = x("xwininfo", "-id", window)
    return int(re.search(r"Width: (\d+)", out).group(1)), int(re.search(r"Height: (\d+)", out).group(1))


def prop(window, name):
    return x("xprop", "-id", window, name, check=False).strip()


class OnboardingJourneys(unittest.TestCase):
    def setUp(self):
        self.home = Home()
        self.addCleanup(self.home.remove)
        self.program = Jorvabel(self.home, self._testMethodName)
        self.addCleanup(self.program.stop)

    def tearDown(self):
        self.home.keep_logs(self._testMethodName)

    def main_page(self):
        page = self.program.page("main")
        skip = wait_for(lambda: page.find("section.onboarding-guide button.skip") or page.find("[role=listbox]"),
                        "the guide or the history list")
        if page.find("section.onboarding-guide"):
            page.click(skip)
        wait_for(lambda: page.find("[role=listbox]"), "the history list")
        return page

    def open_guide(self, page):
        before = set(visible_windows("Jorvabel"))
        self.assertIsNone(invoke(page, "open_permission_guide", {"kind": "accessibility"}))
        return wait_for(lambda: next(iter(set(visible_windows("Jorvabel")) - before), None), "the guide window")

    def test_permission_guide_window(self):
        page = self.main_page()
        settings = invoke(page, "get_settings")
        for theme, variant in [("dark", '"dark"'), ("light", '"light"'), ("system", None)]:
            with self.subTest(theme=theme):
                invoke(self.program.page("main"), "update_settings", {"settings": {**settings, "theme": theme}})
                window = self.open_guide(page)
                try:
                    self.check_guide_window(window, variant)
                    if theme == "dark":
                        self.check_guide_page()
                        screenshot("onboarding-permission-guide")
                finally:
                    self.assertIsNone(invoke(self.program.page("main"), "close_permission_guide", {"restart": False}))
                    wait_for(lambda: window not in visible_windows("Jorvabel"), "the guide to close")

    def check_guide_window(self, window, variant):
        self.assertEqual(geometry(window), (430, 360))
        self.assertIn("_NET_WM_STATE_ABOVE", prop(window, "_NET_WM_STATE"))
        hints = prop(window, "WM_NORMAL_HINTS")
        self.assertIn("minimum size: 430 by 360", hints)
        self.assertIn("maximum size: 430 by 360", hints)
        extents = prop(window, "_NET_FRAME_EXTENTS")
        self.assertTrue(any(int(n) > 0 for n in re.findall(r"\d+", extents)), f"a frame: {extents}")
        shown = prop(window, "_GTK_THEME_VARIANT")
        if variant:
            self.assertIn(variant, shown)
        else:
            self.assertNotRegex(shown, '"(light|dark)"')

    def check_guide_page(self):
        session = self.program.session
        handles = session.window_handles()
        guide = wait_for(lambda: next((h for h in session.window_handles()
                                       if h not in self.program.handles.values()), None), "the guide's page")
        session.switch_to(guide)
        self.program.current = "permission-guide"
        path = wait_for(lambda: session.run("return location.protocol === 'jorvabel:' && location.pathname"),
                        "the guide's page to load")
        self.assertEqual(path, "/permissions")
        self.assertEqual(session.run("return window.__JORVABEL_BRIDGE__.windowLabel"), "permission-guide")
        heading = session.run("const h = document.querySelector('h1'); return h && h.textContent.trim()")
        if heading is not None:
            self.assertEqual(heading, GUIDE_HEADING)
        self.assertGreaterEqual(len(handles), 2)

    def test_demo_mode_in_the_main_list(self):
        page = self.main_page()
        self.assertEqual(invoke(page, "enter_demo_mode"), "demo")
        texts = lambda: page.run("return [...document.querySelectorAll('[role=listbox] [role=option] .snippet')]"
                                 ".map((s) => s.textContent.trim())")
        rows = wait_for(lambda: (lambda r: r if len(r) == 10 else None)(texts()), "ten demo rows")
        self.assertIn(rows[0], (REPOSITORY, REPOSITORY.removeprefix("https://")))
        screenshot("onboarding-demo-history")
        self.assertEqual(invoke(page, "exit_demo_mode"), "real")
        wait_for(lambda: texts() == [], "the real, empty history")


if __name__ == "__main__":
    unittest.main()
