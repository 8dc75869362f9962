"""The settings view, the global shortcut's recorder and the title bar of the
real `jorvabel`, under Xvfb with openbox, driven from outside: keys and the
pointer through xdotool, the pages through WebKitWebDriver, the stored record
read from `jorvabel.db` with sqlite3. Each journey ends with a screenshot.

Run one journey: settings_journeys_test.py SettingsJourneys.test_<name> (DISPLAY set)."""

import json
import os
import sqlite3
import time
import unittest

from desktop_world import HOTKEY, key, screenshot, wait_for, x
from journeys_test import Journeys

AUTOSTART = os.path.join("autostart", "com.jorvabel.app.desktop")


class SettingsJourneys(unittest.TestCase):
    setUp = Journeys.setUp
    tearDown = Journeys.tearDown
    start = Journeys.start
    restart = Journeys.restart

    # Helpers -----------------------------------------------------------

    def history_page(self, program):
        """The main page with its history list (the first-start guide passed), holding the keyboard."""
        page = Journeys.history_page(self, program)
        wait_for(lambda: page.run("return document.hasFocus()"), "the main panel to take the keyboard")
        return page

    def stored(self):
        """The stored settings record, as the program wrote it."""
        with sqlite3.connect(os.path.join(self.home.data_dir, "jorvabel.db")) as db:
            row = db.execute("select value_json from settings where key='app'").fetchone()
        return json.loads(row[0]) if row else None

    def open_settings(self, page):
        key("ctrl+comma")
        wait_for(lambda: page.find("[data-view=settings] #settings-section-title"), "Ctrl+, to open the settings view")

    @staticmethod
    def category(page, name):
        page.click(page.find(f"#settings-tab-{name}"))
        wait_for(lambda: page.run(f"return document.querySelector('#settings-tab-{name}').getAttribute('aria-selected')")
                 == "true", f"the {name} category")

    @staticmethod
    def switch(page, title):
        return page.run("""return [...document.querySelectorAll('.setting-row')]
            .find((row) => row.querySelector('.title').textContent.trim() === arguments[0])
            .querySelector('input[role=switch]')""", title)

    @staticmethod
    def checked(page, title):
        return page.run("""return [...document.querySelectorAll('.setting-row')]
            .find((row) => row.querySelector('.title').textContent.trim() === arguments[0])
            .querySelector('input[role=switch]').getAttribute('aria-checked')""", title)

    @staticmethod
    def choose(page, label, entry):
        page.click(page.find(f'.settings-select-trigger[aria-label="{label}"]'))
        item = wait_for(lambda: page.run("""return [...document.querySelectorAll('.settings-select-item')]
            .find((item) => item.textContent.trim() === arguments[0]) || null""", entry), f"the choice {entry}")
        page.click(item)

    @staticmethod
    def theme(page):
        return page.run("return document.documentElement.getAttribute('data-theme')")

    @staticmethod
    def active_window():
        """The focused window's id and its position on the screen."""
        window = x("xdotool", "getactivewindow").strip()
        geometry = dict(line.strip().split(": ", 1) for line in x("xdotool", "getwindowgeometry", window).splitlines()[1:])
        left, top = geometry["Position"].split(" ")[0].split(",")
        return window, int(left), int(top)

    def on_screen(self, page, css):
        """The screen point at the centre of the element css in the focused window."""
        rect = page.run("const r = document.querySelector(arguments[0]).getBoundingClientRect();"
                        "return [r.left + r.width / 2, r.top + r.height / 2]", css)
        _, left, top = self.active_window()
        return int(left + rect[0]), int(top + rect[1])

    # Journeys ----------------------------------------------------------

    def test_settings(self):
        """Ctrl+, opens the settings; two switches change exactly their keys; Dark darkens both panels and
        survives a restart; Open at login writes and removes the autostart entry."""
        program = self.start()
        page = self.history_page(program)
        self.open_settings(page)
        before = wait_for(lambda: self.stored() or page.run_async("return await window.__JORVABEL_BRIDGE__.invoke('get_settings')"),
                          "the stored settings")

        self.category(page, "history")
        expected = dict(before, move_used_to_top=not before["move_used_to_top"], trim_whitespace=not before["trim_whitespace"])
        page.click(self.switch(page, "Move used items to the top"))
        page.click(self.switch(page, "Trim whitespace"))
        after = wait_for(lambda: (lambda s: s if s == expected else None)(self.stored()), "both flips stored")
        self.assertEqual({k for k in after if after[k] != before.get(k)}, {"move_used_to_top", "trim_whitespace"})

        self.category(page, "appearance")
        self.choose(page, "Theme", "Dark")
        quick = program.page("quick")
        wait_for(lambda: self.theme(quick) == "dark", "the quick page to turn dark")
        page = program.page("main")
        self.assertEqual(self.theme(page), "dark")
        wait_for(lambda: self.stored()["theme"] == "dark", "Dark stored")

        autostart = os.path.join(self.home.env["XDG_CONFIG_HOME"], AUTOSTART)
        self.category(page, "general")
        page.click(self.switch(page, "Open at login"))
        wait_for(lambda: os.path.exists(autostart), "the autostart entry")
        with open(autostart) as entry:
            exec_line = next(line for line in entry if line.startswith("Exec="))
        self.assertIn("--autostart", exec_line)
        wait_for(lambda: self.checked(page, "Open at login") == "true" and self.stored()["launch_at_login"], "launch stored")
        screenshot("settings-1-general-dark")
        page.click(self.switch(page, "Open at login"))
        wait_for(lambda: not os.path.exists(autostart), "the autostart entry removed")

        program = self.restart(program)
        for label in ("main", "quick"):
            wait_for(lambda: self.theme(program.page(label)) is not None, f"the {label} page to apply its theme")
            self.assertEqual(self.theme(program.page(label)), "dark", f"the {label} page after the restart")
        self.history_page(program)
        screenshot("settings-1-restarted-dark")

    def test_hotkey(self):
        """The recorder takes Ctrl+Super+C while it is open, stores Ctrl+Super+J, and the new chord is the one
        that works afterwards."""
        program = self.start()
        page = self.history_page(program)
        self.open_settings(page)
        self.category(page, "shortcuts")
        page.click(page.find(".hotkey-trigger"))
        wait_for(lambda: page.run("return document.activeElement?.classList.contains('capture')"), "the recording dialog")
        caps = "return [...document.querySelectorAll('.recorder-dialog .key-area .glyph')].map((g) => g.textContent).join(' ')"

        key(HOTKEY)
        wait_for(lambda: page.run(caps) == "Ctrl Super C", "the key area to show Ctrl Super C")
        self.assertTrue(program.shown("main"), "the recorded hotkey left the panel shown")
        screenshot("settings-2-recorder-ctrl-super-c")

        key("ctrl+super+j")
        wait_for(lambda: page.run(caps) == "Ctrl Super J", "the key area to show Ctrl Super J")
        page.click(page.find(".recorder-dialog .toolbar-button.primary"))
        wait_for(lambda: not page.find(".recorder-dialog"), "the dialog to close")
        wait_for(lambda: (self.stored() or {}).get("hotkey") == "Control+Command+J", "the new chord stored")

        page.click(page.find(".settings-header .back"))
        wait_for(lambda: page.find("main[data-view=history]"), "the history again")
        key("ctrl+super+j")
        wait_for(lambda: not program.shown("main"), "Ctrl+Super+J to hide the panel")
        key(HOTKEY)
        deadline = time.monotonic() + 1.0
        while time.monotonic() < deadline:
            self.assertFalse(program.shown("main"), "the old chord showed the panel")
        key("ctrl+super+j")
        wait_for(lambda: program.shown("main"), "Ctrl+Super+J to show the panel")
        self.history_page(program)
        screenshot("settings-2-new-hotkey")

    def test_title_bar(self):
        """A real click opens the application menu and a second one closes it; a press moved away opens
        nothing; dragging the menu button does not move the window."""
        program = self.start()
        page = self.history_page(program)
        menu_open = "return document.querySelector('.app-menu') !== null"

        button = self.on_screen(page, ".app-menu-trigger")
        x("xdotool", "mousemove", str(button[0]), str(button[1]), "mousedown", "1")
        x("xdotool", "mousemove", str(button[0] + 150), str(button[1] + 150), "mouseup", "1")
        self.assertFalse(page.run(menu_open), "a press moved away opened the menu")
        x("xdotool", "mousemove", str(button[0]), str(button[1]), "click", "1")
        wait_for(lambda: page.run(menu_open), "a click to open the menu")
        caps = """return [...document.querySelectorAll('.app-menu [role=menuitem] kbd')]
            .map((k) => [...k.querySelectorAll('.glyph')].map((g) => g.textContent).join(' '))"""
        self.assertEqual(page.run(caps), ["Ctrl ,", "Ctrl Q"], "the menu's key caps")
        screenshot("settings-3-menu-open")
        x("xdotool", "click", "1")
        wait_for(lambda: not page.run(menu_open), "a second click to close the menu")
        wait_for(lambda: page.run("return document.activeElement?.classList.contains('app-menu-trigger')"),
                 "the focus back on the menu button")

        _, left, top = self.active_window()
        x("xdotool", "mousemove", str(button[0]), str(button[1]), "mousedown", "1")
        for step in range(1, 7):
            x("xdotool", "mousemove", str(button[0] + 20 * step), str(button[1]))
        x("xdotool", "mouseup", "1")
        self.assertEqual(self.active_window()[1:], (left, top), "dragging the menu button moved the window")
        self.assertTrue(program.shown("main"))
        screenshot("settings-3-menu-button-dragged")

    def test_title_bar_drag(self):
        """Dragging the strip's empty area 120 px moves the window 120 px and it stays shown: the window
        manager's move takes the keyboard for its length, which is no loss of focus."""
        program = self.start()
        page = self.history_page(program)
        window, left, top = self.active_window()
        strip = self.on_screen(page, ".titlebar-drag")
        x("xdotool", "mousemove", str(strip[0]), str(strip[1]), "mousedown", "1")
        for step in range(1, 7):
            x("xdotool", "mousemove", str(strip[0] + 20 * step), str(strip[1]))
        x("xdotool", "mouseup", "1")
        moved = wait_for(lambda: (lambda w: w if w[1] == left + 120 else None)(self.active_window()),
                         "the window to move 120 px")
        self.assertEqual((moved[0], moved[2]), (window, top))
        self.assertTrue(program.shown("main"), "the drag hid the panel")
        screenshot("settings-3-moved")


if __name__ == "__main__":
    unittest.main()
