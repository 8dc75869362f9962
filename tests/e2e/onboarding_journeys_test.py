"""The permission guide and demo mode with the real `jorvabel` under Xvfb
and openbox, driven through WebKitWebDriver and X clients: the guide
window as the window manager sees it, the program dragged out of it into
another application, and the demo history in the main list.

Run one journey: onboarding_journeys_test.py OnboardingJourneys.test_<name> (DISPLAY set)."""

import os
import re
import shutil
import subprocess
import threading
import unittest
import urllib.parse

from desktop_world import BINARY, Home, Jorvabel, click_at, screenshot, visible_windows, wait_for, x
import settings_journeys_test

DROP_TARGET = os.environ["JORVABEL_DROP_TARGET"]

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


def corner(window):
    """The window's content's upper-left corner on the screen."""
    out = x("xwininfo", "-id", window)
    return (int(re.search(r"Absolute upper-left X: +(-?\d+)", out).group(1)),
            int(re.search(r"Absolute upper-left Y: +(-?\d+)", out).group(1)))


class DropTarget:
    """Another application's window that takes file drags and keeps the
    bytes of the one dropped on it."""

    def __init__(self, home, title="Drop Target"):
        self.output = home.path("dropped.bin")
        self.proc = subprocess.Popen([DROP_TARGET, self.output, title], stdout=subprocess.PIPE, text=True)
        self.lines = []
        threading.Thread(target=self._read, daemon=True).start()
        wait_for(lambda: "ready" in self.lines, "the drop target's window")
        self.window = wait_for(lambda: next(iter(visible_windows(title)), None), "the drop target's window id")

    def _read(self):
        for line in self.proc.stdout:
            self.lines.append(line.strip())

    def dropped(self):
        if "dropped" not in self.lines:
            return None
        with open(self.output, "rb") as data:
            return data.read()

    def stop(self):
        self.proc.kill()
        self.proc.wait()
        self.proc.stdout.close()


class OnboardingJourneys(unittest.TestCase):
    def setUp(self):
        self.home = Home()
        self.addCleanup(self.home.remove)


    def tearDown(self):
        self.home.keep_logs(self._testMethodName)

    def main_page(self, binary=BINARY):
        """Starts `binary` and answers its main page, the first-run guide skipped."""
        self.program = Jorvabel(self.home, self._testMethodName, binary=binary)
        self.addCleanup(self.program.stop)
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

    def guide_page(self):
        """Turns the session to the guide's page once it has loaded."""
        session = self.program.session
        guide = wait_for(lambda: next((h for h in session.window_handles()
                                       if h not in self.program.handles.values()), None), "the guide's page")
        session.switch_to(guide)
        self.program.current = "permission-guide"
        wait_for(lambda: session.run("return location.protocol === 'jorvabel:' && location.pathname"),
                 "the guide's page to load")
        return session

    def check_guide_page(self):
        session = self.guide_page()
        self.assertEqual(session.run("return location.pathname"), "/permissions")
        self.assertEqual(session.run("return window.__JORVABEL_BRIDGE__.windowLabel"), "permission-guide")
        heading = wait_for(lambda: session.run("const h = document.querySelector('main.permission-guide h1');"
                                               "return h && h.textContent.trim()"), "the guide's heading")
        self.assertEqual(heading, GUIDE_HEADING)

    def test_drag_from_the_guide(self):
        # An installed copy: PREFIX/bin, the prefix's name needing escapes in a URI.
        program = self.home.path("opt ë", "bin", "jorvabel")
        os.makedirs(os.path.dirname(program))
        shutil.copy2(BINARY, program)
        page = self.main_page(binary=program)
        target = DropTarget(self.home)
        self.addCleanup(target.stop)
        window = self.open_guide(page)
        left, top = corner(window)
        x("xdotool", "windowmove", "--sync", target.window, str(left + 500), str(top))
        drop = corner(target.window)
        drop = (drop[0] + 150, drop[1] + 100)

        session = self.guide_page()
        tile = wait_for(lambda: session.run(
            "const t = document.querySelector('button.drag-tile'); if (!t) return null;"
            "const r = t.getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2];"),
            "the draggable program in the guide")
        x("xdotool", "mousemove", "--sync", str(left + int(tile[0])), str(top + int(tile[1])), "mousedown", "1")
        try:
            # The page starts the drag when the button goes down; the pointer
            # is moved onto the drop window until the drag reaches it there.
            moves = 0

            def over():
                nonlocal moves
                moves += 1
                x("xdotool", "mousemove", str(drop[0] + moves % 2), str(drop[1]))
                return "over" in target.lines

            wait_for(over, "the drag over the drop window")
            screenshot("onboarding-guide-drag")
        finally:
            x("xdotool", "mouseup", "1")
        dropped = wait_for(target.dropped, "the drop")
        self.assertEqual(dropped, b"file://" + urllib.parse.quote(program).encode() + b"\r\n")

    def point(self, page, script, *args):
        """The screen point at the centre of the element the script answers, in the focused window."""
        rect = wait_for(lambda: page.run(f"const e = (() => {{ {script} }})(); if (!e) return null;"
                                         "const r = e.getBoundingClientRect();"
                                         "return [r.left + r.width / 2, r.top + r.height / 2]", *args), script)
        _, left, top = settings_journeys_test.SettingsJourneys.active_window()
        return int(left + rect[0]), int(top + rect[1])

    def choose_in_app_menu(self, page, label):
        click_at(self.point(page, "return document.querySelector('button.app-menu-trigger')"))
        click_at(self.point(page, "return [...document.querySelectorAll('.app-menu [role=menuitem]')]"
                                  ".find((item) => item.textContent.trim().startsWith(arguments[0]))", label))

    def test_demo_mode_in_the_main_list(self):
        """Settings, "Try demo", "Enter demo mode": ten sample rows, the repository's address first, the badge;
        "Exit demo mode" in the application menu: the real list again."""
        page = self.main_page()
        wait_for(lambda: page.run("return document.hasFocus()"), "the main panel to take the keyboard")
        snippets = lambda: page.run("return [...document.querySelectorAll('[role=listbox] [role=option] .snippet')]"
                                    ".map((s) => s.textContent.trim())")
        badge = "return document.querySelector('.titlebar .demo-badge')?.textContent.trim() ?? null"
        self.assertEqual(snippets(), [])

        self.choose_in_app_menu(page, "Settings")
        click_at(self.point(page, "return [...document.querySelectorAll('[data-view=settings] button.row-button')]"
                                  ".find((b) => b.textContent.trim() === 'Try demo')"))
        click_at(self.point(page, "return [...document.querySelectorAll('.demo-dialog button')]"
                                  ".find((b) => b.textContent.trim() === 'Enter demo mode')"))
        rows = wait_for(lambda: (lambda r: r if len(r) == 10 else None)(snippets()), "ten demo rows")
        self.assertIn(rows[0], (REPOSITORY, REPOSITORY.removeprefix("https://")))
        self.assertEqual(page.run(badge), "Demo mode")
        x("xdotool", "mousemove", "0", "0")
        screenshot("onboarding-demo-history")

        self.choose_in_app_menu(page, "Exit demo mode")
        wait_for(lambda: snippets() == [] and page.run(badge) is None, "the real, empty history without the badge")
        self.assertEqual(invoke(page, "get_runtime_mode"), "real")

if __name__ == "__main__":
    unittest.main()
