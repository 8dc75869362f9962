"""A user's day with the real `jorvabel`, end to end: the program built with
its web front end, under Xvfb with openbox, in its own HOME and XDG folders,
driven only from outside (WebKitWebDriver for the pages; X clients, xdotool
and a small text-field application for the rest). Each journey ends with a
screenshot of the screen, kept under the build folder.

Run one journey: journeys_test.py Journeys.test_<name> (DISPLAY set)."""

import subprocess
import sys
import unittest

from desktop_world import (BINARY, HOTKEY, Clipboard, DatabaseLock, Home, Jorvabel, PasteTarget, Tray, click_at, key,
                           png, screenshot, visible_windows, wait_for, x)

TEXTS = ["Quarterly budget review for the design team",
         "Lunch order: two soups and a salad",
         "Design review notes: the budget is approved"]
LINK = "https://example.org/design/budget-handbook"
COLOR = "#2f80ed"
IMAGE_SIZE = (96, 64)


def stripes(px, py):
    """Four vertical bands: red, green, blue, white."""
    return [(220, 40, 40), (40, 180, 70), (40, 90, 220), (250, 250, 250)][px * 4 // IMAGE_SIZE[0]]


class Row:
    """One row of the history list."""

    def __init__(self, page, element):
        self.page, self.element = page, element

    def click(self):
        self.page.click(self.element)

    def find(self, css):
        found = self.page.run("return arguments[0].querySelector(arguments[1])", self.element, css)
        return found or None


class Journeys(unittest.TestCase):
    def setUp(self):
        self.home = Home()
        self.programs = []
        self.clipboard = Clipboard(self.home)
        self.addCleanup(self.home.remove)
        self.addCleanup(self.clipboard.stop)

    def tearDown(self):
        for program in self.programs:
            program.stop()
        self.home.keep_logs(self._testMethodName)

    # Helpers -----------------------------------------------------------

    def start(self, name="jorvabel", **env):
        program = Jorvabel(self.home, f"{self._testMethodName}-{name}", env)
        self.programs.append(program)
        return program

    def restart(self, program):
        program.stop()
        self.programs.remove(program)
        return self.start("restarted")

    def history_page(self, program):
        """The main page showing the history list: the first-start guide,
        when it shows, is passed with Skip."""
        page = program.page("main")
        shown = wait_for(lambda: page.find("section.onboarding-guide button.skip") or page.find(".history-list [role=listbox]"),
                         "the guide or the history list")
        if page.find("section.onboarding-guide"):
            page.click(shown)
        wait_for(lambda: not page.find("section.onboarding-guide") and page.find("[role=listbox]") and page.run(
            "return document.querySelector('[role=listbox]').getAttribute('aria-busy') === 'false'"),
                 "the history list to load")
        return page

    @staticmethod
    def rows(page):
        """The listed clips, top to bottom: (kind, text) where kind is what the
        row's lead shows: thumbnail, image-icon, swatch colour, or nothing."""
        return page.run("""return [...document.querySelectorAll('[role=listbox] [role=option]')].map((row) => {
            const lead = row.querySelector('.lead');
            const img = lead.querySelector('img'), swatch = lead.querySelector('.swatch');
            const kind = img ? (img.complete && img.naturalWidth > 0 ? 'thumbnail' : 'loading')
                : swatch ? 'swatch ' + getComputedStyle(swatch).backgroundColor
                : lead.querySelector('svg') ? 'icon' : '';
            return [kind, row.querySelector('.snippet').textContent.trim()];
        })""")

    def wait_rows(self, page, count):
        return wait_for(lambda: (lambda rows: rows if len(rows) == count else None)(self.rows(page)),
                        f"{count} rows in the history list")

    def hide_main(self, program):
        key(HOTKEY)
        wait_for(lambda: not program.shown("main"), "the hotkey to hide the main panel")

    def copy_all(self, program):
        """Three texts, a link, a colour and a PNG, each from another client,
        each one captured before the next copy."""
        page = program.page("main")
        copies = [lambda t=t: self.clipboard.copy_text(t) for t in TEXTS]
        copies.append(lambda: self.clipboard.copy_text(LINK))
        copies.append(lambda: self.clipboard.copy_text(COLOR))
        copies.append(lambda: self.clipboard.copy(("image/png", png(*IMAGE_SIZE, stripes))))
        for count, copy in enumerate(copies, start=1):
            copy()
            self.wait_rows(page, count)

    # Journeys ----------------------------------------------------------

    def test_1_first_start(self):
        """First start: the main panel shows an empty history, in English and in Chinese."""
        cases = [("en_US.UTF-8", "en", "No clipboard history", "Copied content will be saved here automatically."),
                 ("zh_CN.UTF-8", "zh-CN", "暂无剪贴板历史", "复制的内容会自动保存到这里。")]
        for locale, lang, title, help_text in cases:
            with self.subTest(locale=locale):
                program = self.start(locale, LANG=locale)
                self.assertTrue(program.shown("main"), "an interactive start shows the main panel")
                wait_for(lambda: program.page("main").run("return document.hasFocus()"),
                         "the main panel to take the keyboard")
                page = self.history_page(program)
                self.assertEqual(page.run("return document.documentElement.lang"), lang)
                self.assertEqual(self.rows(page), [])
                self.assertEqual(page.text(page.find(".state-title")), title)
                self.assertEqual(page.text(page.find(".state-help")), help_text)
                self.assertIsNone(page.find(".history-actions .status"), "no error message on a first start")
                screenshot(f"1-first-start-{lang}")
                program.stop()
                self.programs.remove(program)

    def test_2_copies_listed(self):
        """Six copies from other clients, listed newest first with previews and type marks."""
        program = self.start()
        page = self.history_page(program)
        self.hide_main(program)
        self.copy_all(program)
        key(HOTKEY)
        wait_for(lambda: program.shown("main"), "the hotkey to show the main panel")
        wait_for(lambda: page.run("return document.hasFocus()"), "the main panel to take the keyboard")
        rows = self.wait_rows(page, 6)
        rows = wait_for(lambda: (lambda r: r if r[0][0] == "thumbnail" else None)(self.rows(page)),
                        "the image row's thumbnail")
        self.assertEqual(rows, [["thumbnail", ""], ["swatch rgb(47, 128, 237)", COLOR],
                                ["", LINK.removeprefix("https://")] if rows[2][1] != LINK else ["", LINK],
                                ["", TEXTS[2]], ["", TEXTS[1]], ["", TEXTS[0]]])
        # Selecting the image shows it in the preview pane, fitted to the
        # 960 x 640 preview box, with its four bands in their places.
        page.click(page.find("[role=listbox] [role=option]"))
        shown = wait_for(lambda: page.run("""const img = document.querySelector('.preview-pane .image-preview img:not(.placeholder)');
            if (!img || !img.complete || !img.naturalWidth) return null;
            const canvas = document.createElement('canvas');
            canvas.width = img.naturalWidth; canvas.height = img.naturalHeight;
            const context = canvas.getContext('2d');
            context.drawImage(img, 0, 0);
            const bands = [1, 3, 5, 7].map((eighth) => [...context.getImageData(
                Math.floor(img.naturalWidth * eighth / 8), img.naturalHeight >> 1, 1, 1).data.slice(0, 3)]);
            return [img.naturalWidth, img.naturalHeight, bands, img.getBoundingClientRect().width > 0]"""),
                         "the image in the preview pane")
        self.assertEqual(shown, [960, 640, [list(stripes(band * IMAGE_SIZE[0] // 8, 0)) for band in (1, 3, 5, 7)],
                                 True])
        screenshot("2-six-clips-image-selected")

    def test_3_search_and_filter(self):
        """A two-word search, then a type filter, narrow the list; clearing brings all back."""
        program = self.start()
        page = self.history_page(program)
        self.copy_all(program)
        listed = lambda: sorted(text for _, text in self.rows(page))
        page.type_into(page.find("input.search"), "budget design")
        wait_for(lambda: listed() == sorted([TEXTS[0], TEXTS[2], self.link_text]),
                 "the clips holding both words: two texts and the link")
        page.click(page.find("button.filter-trigger"))
        page.click(wait_for(lambda: self.chip(page, "Text"), "the filter's Text choice"))
        wait_for(lambda: listed() == sorted([TEXTS[0], TEXTS[2]]), "the text filter leaving the two texts")
        self.assertEqual(page.run("return document.querySelector('button.filter-trigger').getAttribute('aria-label')"),
                         "History filters, 1 active")
        page.click(self.chip(page, "Clear filters"))
        wait_for(lambda: len(listed()) == 3, "clearing the filter bringing the link back")
        page.press("\ue00c")  # Escape closes the filter popover
        wait_for(lambda: not page.find(".filter-popover"), "the filter popover to close")
        page.type_into(page.find("input.search"), "\ue009a\ue000\ue003")  # Ctrl+A, Backspace
        wait_for(lambda: len(listed()) == 6, "clearing the search bringing all six back")
        screenshot("3-search-cleared")

    def test_4_quick_paste(self):
        """In another application, open the quick panel from the status item
        and press "2": the second clip lands in the application's text field."""
        tray = Tray()
        self.addCleanup(tray.stop)
        program = self.start()
        icon = tray.docked_icon()
        page = self.history_page(program)
        for count, text in enumerate(TEXTS, start=1):
            self.clipboard.copy_text(text)
            self.wait_rows(page, count)
        self.hide_main(program)
        target = PasteTarget(self.home)
        self.addCleanup(target.stop)
        target.focus()

        click_at(icon)
        quick = program.page("quick")
        wait_for(lambda: program.shown("quick"), "the status item to show the quick panel")
        wait_for(lambda: quick.run("return document.hasFocus()"), "the quick panel to take the keyboard")
        self.assertEqual(quick.run("""return [...document.querySelectorAll('[role=listbox] [role=option]')]
            .map((row) => row.textContent.replace(/\\s+/g, ' ').trim())"""),
                         [f"1 {TEXTS[2]}", f"2 {TEXTS[1]}", f"3 {TEXTS[0]}"])
        screenshot("4-quick-panel-open")
        key("2")
        wait_for(lambda: target.text() == TEXTS[1], "the second clip pasted into the text field")
        wait_for(lambda: not program.shown("quick"), "the quick panel to hide after the paste")
        self.assertEqual(x("xdotool", "getactivewindow").strip(), target.window, "the application is in front again")
        screenshot("4-quick-paste")

    def test_5_favorite_and_delete(self):
        """Star a clip, see it alone under Favorites; delete another through
        the dialog; both hold after a restart."""
        program = self.start()
        page = self.history_page(program)
        for count, text in enumerate(TEXTS, start=1):
            self.clipboard.copy_text(text)
            self.wait_rows(page, count)
        self.row(page, TEXTS[1]).click()
        page.click(wait_for(lambda: self.row(page, TEXTS[1]).find("button.star"), "the row's star"))
        wait_for(lambda: self.starred(page) == [TEXTS[1]], "the star on the clip")
        page.click(self.button(page, "Favorites"))
        wait_for(lambda: self.texts(page) == [TEXTS[1]], "the favourite alone in Favorites")
        page.click(self.button(page, "All"))
        wait_for(lambda: len(self.texts(page)) == 3, "all three clips again")
        # Delete the oldest through the action menu and its confirmation.
        self.row(page, TEXTS[0]).click()
        page.click(self.button(page, "Actions"))
        page.click(wait_for(lambda: page.run("""return [...document.querySelectorAll('[role=menuitem]')]
            .find((item) => item.textContent.includes('Delete from Jorvabel')) || null"""), "the delete entry"))
        dialog = wait_for(lambda: page.find(".confirm-dialog"), "the confirmation dialog")
        self.assertEqual(page.text(page.find(".confirm-title")), "Delete this item from Jorvabel?")
        page.click(self.button(page, "Delete", within=".confirm-dialog"))
        wait_for(lambda: not page.find(".confirm-dialog"), "the dialog to close")
        self.assertTrue(dialog)
        wait_for(lambda: self.texts(page) == [TEXTS[2], TEXTS[1]], "the deleted clip gone from the list")

        program = self.restart(program)
        page = self.history_page(program)
        self.assertEqual(self.texts(page), [TEXTS[2], TEXTS[1]])
        self.assertEqual(self.starred(page), [TEXTS[1]])
        page.click(self.button(page, "Favorites"))
        wait_for(lambda: self.texts(page) == [TEXTS[1]], "the favourite kept across the restart")
        screenshot("5-favorites-after-restart")

    def test_6_second_launch(self):
        """A second start hands over to the running program, which shows its main panel."""
        program = self.start()
        self.history_page(program)
        self.hide_main(program)
        second = subprocess.run([BINARY], env=program.env, capture_output=True, text=True, timeout=60)
        self.assertEqual(second.returncode, 0, second.stderr)
        wait_for(lambda: program.shown("main"), "the running program to show its main panel")
        main = program.page("main")
        wait_for(lambda: main.run("return document.hasFocus()"), "the main panel to take the keyboard")
        self.assertEqual(len(visible_windows("Jorvabel")), 1, "one main panel, no second program's window")
        screenshot("6-second-launch-shows-main")

    def test_7_database_in_use(self):
        """With the database held by another process, the start-up failure page says it is in use."""
        lock = DatabaseLock(self.home)
        self.addCleanup(lock.release)
        program = self.start()
        for label in ("main", "quick"):
            page = program.page(label)
            heading = wait_for(lambda: page.find(".startup-failure h1, [data-page=startup-failure] h1, h1"),
                               f"the failure page in {label}")
            self.assertEqual(page.run("return arguments[0].textContent", heading), "Jorvabel could not open your data")
            text = page.run("return document.body.textContent")
            self.assertIn("Another Jorvabel instance is using this database. Close it, then restart this app.", text)
            self.assertIn("Your data has not been deleted.", text)
        self.assertTrue(program.shown("main"))
        main = program.page("main")
        wait_for(lambda: main.run("return document.hasFocus()"), "the failure window to take the keyboard")
        # The main window turns into a normal framed window the user can find.
        window = visible_windows("Jorvabel")[0]
        frame = x("xprop", "-id", window, "_NET_FRAME_EXTENTS")
        self.assertRegex(frame, r"= \d+, \d+, [1-9]\d*, \d+", "a title bar above the page")
        screenshot("7-database-in-use")

    # Reading the main page ---------------------------------------------

    def row(self, page, text):
        return Row(page, wait_for(lambda: page.run("""return [...document.querySelectorAll('[role=listbox] [role=option]')]
            .find((row) => row.querySelector('.snippet').textContent.trim() === arguments[0]) || null""", text),
                                  f"the row of {text!r}"))

    def texts(self, page):
        return [text for _, text in self.rows(page)]

    @staticmethod
    def starred(page):
        return page.run("""return [...document.querySelectorAll('[role=listbox] [role=option]')]
            .filter((row) => row.querySelector('button.star').getAttribute('aria-pressed') === 'true')
            .map((row) => row.querySelector('.snippet').textContent.trim())""")

    @staticmethod
    def button(page, label, within="body"):
        return wait_for(lambda: page.run("""return [...document.querySelector(arguments[1]).querySelectorAll('button')]
            .find((b) => b.textContent.trim().endsWith(arguments[0])) || null""", label, within),
                        f"the button {label!r}")

    @property
    def link_text(self):
        return LINK

    @staticmethod
    def chip(page, label):
        """A button of the open filter popover, by the text it starts with."""
        return page.run("""return [...document.querySelectorAll('.filter-popover button')]
            .find((b) => b.textContent.trim().startsWith(arguments[0])) || null""", label)


if __name__ == "__main__":
    sys.exit(unittest.main())
