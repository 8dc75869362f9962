"""Where the keys go in the main panel of the real `jorvabel`, under Xvfb with
openbox: after the filter popover closes and after a click on the scope
switch, the history list has the keyboard again. Keys and clicks are real
(xdotool); the pages are read through WebKitWebDriver. Each journey ends with
a screenshot.

Run one journey: list_focus_journeys_test.py ListFocusJourneys.test_<name> (DISPLAY set)."""

import sys
import unittest

from desktop_world import HOTKEY, click_at, key, screenshot, type_text, wait_for, x
from journeys_test import Journeys
from settings_journeys_test import SettingsJourneys

TEXTS = ["Invoice numbers for March", "Train times to the coast", "Recipe: lentil soup"]


class ListFocusJourneys(unittest.TestCase):
    setUp = Journeys.setUp
    tearDown = Journeys.tearDown
    start = Journeys.start
    restart = Journeys.restart
    rows = staticmethod(Journeys.rows)
    wait_rows = Journeys.wait_rows
    hide_main = Journeys.hide_main
    history_page = SettingsJourneys.history_page
    active_window = staticmethod(SettingsJourneys.active_window)
    on_screen = SettingsJourneys.on_screen

    # Helpers -----------------------------------------------------------

    def shown_with_clips(self):
        """The program with the three texts copied, its main panel shown by the hotkey and holding the keyboard."""
        program = self.start()
        page = self.history_page(program)
        self.hide_main(program)
        for count, text in enumerate(TEXTS, start=1):
            self.clipboard.copy_text(text)
            self.wait_rows(page, count)
        key(HOTKEY)
        wait_for(lambda: program.shown("main"), "the hotkey to show the main panel")
        wait_for(lambda: page.run("return document.hasFocus()"), "the main panel to take the keyboard")
        return program, page

    @staticmethod
    def program_windows(program):
        """The program's windows mapped on screen."""
        return set(x("xdotool", "search", "--onlyvisible", "--pid", str(program.pid), check=False).split())

    @staticmethod
    def selected(page):
        return page.run("return document.querySelector('[role=listbox]').getAttribute('aria-activedescendant')")

    @staticmethod
    def search_field(page):
        """The search field's text and whether it has the keyboard."""
        return page.run("const field = document.querySelector('input.search');"
                        "return [field.value, document.activeElement === field]")

    def typed_into_search(self, page, when):
        """Slash and a word typed as soon as the panel has the keyboard and its list is drawn: all of it
        in the search field, which keeps the keyboard after the page's own loads (the list filtered to
        the one match)."""
        wait_for(lambda: page.run("return document.hasFocus() && document.querySelectorAll('[role=option]').length"),
                 f"the main panel to take the keyboard with its list drawn ({when})")
        type_text("/invoice")
        wait_for(lambda: [text for _, text in self.rows(page)] == [TEXTS[0]] and page.run(
            "return document.querySelector('[role=listbox]').getAttribute('aria-busy')") == "false",
                 f"the list filtered by the typed word ({when})")
        self.assertEqual(self.search_field(page), ["invoice", True], when)

    @staticmethod
    def list_has_focus(page):
        return page.run("return document.activeElement === document.querySelector('.history-list [role=listbox]')")

    # Journeys ----------------------------------------------------------

    def test_space_previews_after_filter_popover(self):
        """The filter popover closed by Escape or by its button: the list has the keys, Space opens the preview."""
        program, page = self.shown_with_clips()
        wait_for(lambda: self.selected(page), "a selected row")
        for closing in ("Escape", "the filter button"):
            with self.subTest(closing=closing):
                click_at(self.on_screen(page, "button.filter-trigger"))
                wait_for(lambda: page.find(".filter-popover"), "the filter popover to open")
                if closing == "Escape":
                    key("Escape")
                else:
                    click_at(self.on_screen(page, "button.filter-trigger"))
                wait_for(lambda: not page.find(".filter-popover"), "the filter popover to close")
                wait_for(lambda: self.list_has_focus(page), "the list to take the keyboard back")
                before = self.program_windows(program)
                key("space")
                opened = wait_for(lambda: self.program_windows(program) - before, "Space to open the preview window")
                self.assertIsNone(page.find(".filter-popover"), "Space must not reopen the filter popover")
                screenshot(f"list-focus-preview-after-popover-{'escape' if closing == 'Escape' else 'button'}")
                key("space")
                wait_for(lambda: not (self.program_windows(program) & opened), "Space to close the preview window")
                wait_for(lambda: page.run("return document.hasFocus()"), "the main panel to have the keyboard again")

    def test_arrows_move_after_scope_click(self):
        """A click on Favorites, then on All: after each, ArrowDown moves the selection."""
        program, page = self.shown_with_clips()
        for index in range(2):
            # The first row whose star is off: a list reloaded after the first
            # favourite need not keep its order, so a row's place names no clip.
            page.run("""[...document.querySelectorAll('[role=listbox] [role=option] .star')]
                .find((star) => !star.classList.contains('on')).click()""")
            wait_for(lambda: len(page.find_all("[role=listbox] .star.on")) == index + 1, f"{index + 1} favourites")
        for scope, count in (("Favorites", 2), ("All", 3)):
            with self.subTest(scope=scope):
                button = page.run("""return [...document.querySelectorAll('.scope .scope-button')]
                    .findIndex((button) => button.textContent.trim() === arguments[0]) + 1""", scope)
                click_at(self.on_screen(page, f".scope .scope-button:nth-child({button})"))
                wait_for(lambda: page.run("return document.querySelectorAll('[role=listbox] [role=option]').length")
                         == count, f"the {scope} scope's {count} rows")
                wait_for(lambda: self.list_has_focus(page), "the list to take the keyboard back")
                wait_for(lambda: page.run("return document.querySelector('[role=listbox]').getAttribute('aria-busy')")
                         == "false", f"the {scope} scope loaded")
                ids = page.run("return [...document.querySelectorAll('[role=listbox] [role=option]')].map((row) => row.id)")
                before = self.selected(page)
                self.assertNotEqual(before, ids[-1], "the selection has a row below it")
                expected = ids[ids.index(before) + 1] if before in ids else ids[0]
                key("Down")
                wait_for(lambda: self.selected(page) == expected,
                         f"ArrowDown to move the selection in {scope} from {before} to {expected}")
                screenshot(f"list-focus-arrows-after-{scope.lower()}")

    def test_typing_right_after_the_show(self):
        """The user types "/invoice" the moment the panel has the keyboard and shows its list, after hotkey
        shows and after a start: the page's loads that follow never take the keyboard back to the list,
        nor clear what was typed."""
        program, page = self.shown_with_clips()
        for show in range(5):
            self.typed_into_search(page, f"show {show}")
            self.hide_main(program)
            key(HOTKEY)
        screenshot("list-focus-typed-after-show")
        program = self.restart(program)
        self.typed_into_search(program.page("main"), "the start")
        screenshot("list-focus-typed-after-start")


if __name__ == "__main__":
    sys.exit(unittest.main())
