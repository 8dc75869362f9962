"""The panel windows of the real `jorvabel` as a user sees them on X11, under
Xvfb with openbox: with a compositing manager (xcompmgr, started before the
program and after it) the page's margin and rounded corners show the desktop
and the panel's shadow; without one the window is the panel's own size with
its corners cut, never a black frame; a show paints the page, never a flat
grey or black panel; and the focus check does not cry wolf over many shows.
The desktop is painted one colour (DESKTOP) so that what the window lets
through can be told from black. Each journey keeps a screenshot.

Run one journey: panels_journeys_test.py PanelJourneys.test_<name> (DISPLAY set)."""

import os
import subprocess
import sys
import threading
import time
import unittest

from desktop_journeys_test import DesktopJourneys
from desktop_world import HOTKEY, Jorvabel, key, screenshot, wait_for, x
from journeys_test import Journeys
from screen_pixels import Screen

DESKTOP = (58, 110, 165)
BLACK = (0, 0, 0)
RADIUS = 14  # the panel's corner radius in the page (--radius-xl)
MARGIN = 20  # the main page's margin around the panel when a compositor blends it
NEAR = 24    # a blended pixel (the shadow over the desktop) stays this close to the desktop per channel
FOCUS_WARNING = "native panel did not acquire keyboard focus"


def near(pixel, colour, within=NEAR):
    return all(abs(a - b) <= within for a, b in zip(pixel, colour))


def outside_corner(px, py, width, height):
    """Whether the pixel (px, py) of a width x height rounded rectangle has its centre outside the
    rounded corners, by at least one pixel (the page's anti-aliased edge is left alone)."""
    cx = RADIUS if px < RADIUS else width - RADIUS if px >= width - RADIUS else None
    cy = RADIUS if py < RADIUS else height - RADIUS if py >= height - RADIUS else None
    if cx is None or cy is None:
        return False
    return ((px + 0.5 - cx) ** 2 + (py + 0.5 - cy) ** 2) ** 0.5 > RADIUS + 1


class Compositor:
    """xcompmgr (no shadows of its own: the page draws the panel's), started and stopped by process id."""

    def __init__(self, screen):
        self.screen = screen
        self.proc = subprocess.Popen(["xcompmgr"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for(screen.compositing, "xcompmgr to take the compositing selection")

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
        self.proc.wait()
        wait_for(lambda: not self.screen.compositing(), "xcompmgr to leave the compositing selection")


class PanelJourneys(unittest.TestCase):
    start = Journeys.start
    history_page = Journeys.history_page
    log_text = DesktopJourneys.log_text
    rows = staticmethod(Journeys.rows)
    wait_rows = Journeys.wait_rows

    def setUp(self):
        Journeys.setUp(self)
        self.screen = Screen()
        self.addCleanup(self.screen.close)
        self.assertFalse(self.screen.compositing(), "a compositing manager was left running on the display")
        self.screen.set_desktop_colour(DESKTOP)
        self.addCleanup(self.screen.set_desktop_colour, BLACK)

    tearDown = Journeys.tearDown

    # Helpers -----------------------------------------------------------

    def compositor(self):
        compositor = Compositor(self.screen)
        self.addCleanup(compositor.stop)
        return compositor

    @staticmethod
    def window_box(window):
        """The window's (left, top, width, height) on the screen, from xwininfo."""
        info = dict(line.strip().split(":", 1) for line in x("xwininfo", "-id", window).splitlines() if ":" in line)
        return tuple(int(info[k]) for k in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))

    def main_panel(self, page):
        """The main window and the panel's rectangle on the screen (left, top, width, height)."""
        window = wait_for(lambda: x("xdotool", "getactivewindow", check=False).strip() or None, "an active window")
        left, top, _, _ = self.window_box(window)
        rect = page.run("const r = document.querySelector('.main-panel').getBoundingClientRect();"
                        "return [r.left, r.top, r.width, r.height]")
        return window, (left + round(rect[0]), top + round(rect[1]), round(rect[2]), round(rect[3]))

    def show_again(self, program):
        key(HOTKEY)
        wait_for(lambda: not program.shown("main"), "the hotkey to hide the main panel")
        key(HOTKEY)
        wait_for(lambda: program.shown("main"), "the hotkey to show the main panel")

    def assert_blended(self, page, name):
        """With a compositor: the window holds the margin, and a pixel just outside the rounded corner and
        one in the margin show the desktop (or the shadow over it), never black."""
        window, (left, top, width, height) = self.main_panel(page)
        screenshot(name)
        self.assertEqual(self.window_box(window), (left - MARGIN, top - MARGIN, width + 2 * MARGIN, height + 2 * MARGIN))
        frame = self.screen.grab(left - MARGIN, top - MARGIN, width + 2 * MARGIN, height + 2 * MARGIN)
        samples = {"outside the top-left corner": (MARGIN + 1, MARGIN + 1),
                   "outside the top-right corner": (MARGIN + width - 2, MARGIN + 1),
                   "in the left margin": (MARGIN // 2, MARGIN + height // 2),
                   "in the top margin": (MARGIN + width // 2, MARGIN // 2)}
        for where, (px, py) in samples.items():
            self.assertTrue(near(frame.pixel(px, py), DESKTOP), f"{where}: {frame.pixel(px, py)} is not the desktop")

    # Journeys ----------------------------------------------------------

    def test_without_compositor(self):
        """No margin and no black: the window is the panel's size; outside its rounded corners the desktop shows."""
        program = self.start()
        page = self.history_page(program)
        window, (left, top, width, height) = self.main_panel(page)
        self.assertEqual(self.window_box(window), (left, top, width, height), "the window is not the panel's size")
        screenshot("panels-without-compositor")
        frame = self.screen.grab(left, top, width, height)
        corners = [(px, py) for py in list(range(RADIUS)) + list(range(height - RADIUS, height))
                   for px in list(range(RADIUS)) + list(range(width - RADIUS, width))
                   if outside_corner(px, py, width, height)]
        self.assertGreater(len(corners), 4 * 20)
        wrong = [(p, frame.pixel(*p)) for p in corners if not near(frame.pixel(*p), DESKTOP, 0)]
        self.assertEqual(wrong, [], "pixels outside the rounded corners that are not the desktop")
        # The page reaches the window's edges: no band of another colour around it.
        edge = [frame.pixel(width // 2, 0), frame.pixel(0, height // 2), frame.pixel(width - 1, height // 2)]
        self.assertFalse(any(near(p, BLACK, 8) or near(p, DESKTOP, 8) for p in edge), f"the panel's edge: {edge}")

    def test_compositor_before_start(self):
        """xcompmgr running before the program: the margin and the corners show the desktop."""
        self.compositor()
        program = self.start()
        page = self.history_page(program)
        self.assert_blended(page, "panels-compositor-before-start")

    def test_compositor_after_start(self):
        """xcompmgr started while the program runs: from the next show on the margin shows the desktop,
        and without it again the window is the panel's size."""
        program = self.start()
        page = self.history_page(program)
        _, (left, top, width, height) = self.main_panel(page)
        compositor = self.compositor()
        key(HOTKEY)
        wait_for(lambda: not program.shown("main"), "the hotkey to hide the main panel")
        # The first show in a window of the new visual paints the page at once too.
        pressed = subprocess.Popen(["xdotool", "key", "--clearmodifiers", HOTKEY])
        area = (left + RADIUS, top + RADIUS, width - 2 * RADIUS, height - 2 * RADIUS)
        painted, flat = self.flat_frames(self.screen, area, threading.Event())
        pressed.wait()
        self.assertEqual((painted, flat), (True, []), "the show after the compositor started (painted, flat frames)")
        page = self.history_page(program)
        self.assert_blended(page, "panels-compositor-after-start")
        compositor.stop()
        self.show_again(program)
        page = self.history_page(program)
        window, box = self.main_panel(page)
        self.assertEqual(self.window_box(window), box, "the window kept the margin after the compositor stopped")
        screenshot("panels-compositor-stopped")

    @staticmethod
    def flat_frames(screen, area, stop, deadline=10):
        """Samples `area` every 20 ms until the page is painted there, `stop` is set or the deadline passes;
        answers whether it was painted and the frames that were one flat grey or black (frame, colour)."""
        flat, frames, end = [], 0, time.monotonic() + deadline
        while time.monotonic() < end and not stop.is_set():
            colours = screen.grab(*area).colours(step=8)
            frames += 1
            if len(colours) > 16:
                return True, flat
            if len(colours) == 1:
                (colour,) = colours
                if colour != DESKTOP and max(colour) - min(colour) <= 8:
                    flat.append((frames, colour))
            time.sleep(0.02)
        return False, flat

    def test_show_paints_the_page(self):
        """From the hotkey until the page is shown, frames every 20 ms: the panel area is never one flat grey
        or black."""
        program = self.start()
        page = self.history_page(program)
        _, (left, top, width, height) = self.main_panel(page)
        area = (left + RADIUS, top + RADIUS, width - 2 * RADIUS, height - 2 * RADIUS)
        flat = {}
        for show in range(5):
            key(HOTKEY)
            wait_for(lambda: not program.shown("main"), "the hotkey to hide the main panel")
            pressed = subprocess.Popen(["xdotool", "key", "--clearmodifiers", HOTKEY])
            painted, flat[f"show {show}"] = self.flat_frames(self.screen, area, threading.Event())
            pressed.wait()
            self.assertTrue(painted, f"show {show}: the page was not painted within 10 s")
        print(f"sampled every 20 ms: flat frames {flat}", file=sys.stderr)
        self.assertEqual({k: v for k, v in flat.items() if v}, {}, "frames with the panel one flat grey or black")
        screenshot("panels-show-painted")

    def test_first_show_paints_the_page(self):
        """The first show after a start at login (the panels never shown yet): frames taken in a tight loop
        from the hotkey on show the desktop until the page is there, never a grey, black or blank panel;
        and the first arrow key after it reaches the page."""
        program = Jorvabel(self.home, f"{self._testMethodName}-jorvabel", args=("--automation", "--autostart"))
        self.programs.append(program)
        page = program.page("main")
        # Both panels loaded and drawn once off the screens (the warm-up), then unmapped again.
        for label in ("main", "quick"):
            wait_for(lambda: program.page(label).run("return document.visibilityState") == "hidden",
                     f"the {label} panel's warm-up to end")
        wait_for(lambda: not x("xdotool", "search", "--onlyvisible", "--pid", str(program.pid), check=False).split(),
                 "no window of the program mapped")
        page = program.page("main")
        # The main panel's place without a compositor: 800 x 600, centred in the 1280 x 800 screen.
        area = (240 + RADIUS, 100 + RADIUS, 800 - 2 * RADIUS, 600 - 2 * RADIUS)
        pressed = subprocess.Popen(["xdotool", "key", "--clearmodifiers", HOTKEY])
        frames = []
        end = time.monotonic() + 15
        while time.monotonic() < end:
            colours = self.screen.grab(*area).colours(step=8)
            frames.append(colours)
            if len(colours) > 16:
                break
        pressed.wait()
        self.assertGreater(len(frames[-1]), 16, "the page was not painted within 15 s")
        unpainted = [(n, sorted(c)) for n, c in enumerate(frames) if len(c) <= 16 and c != {DESKTOP}]
        print(f"{len(frames)} frames until the page showed", file=sys.stderr)
        self.assertEqual(unpainted, [], "frames with the panel shown unpainted (frame, colours)")
        screenshot("panels-first-show")
        page.run("window.__keys = []; addEventListener('keydown', (e) => window.__keys.push(e.key), true)")
        wait_for(lambda: page.run("return document.hasFocus()"), "the main panel to take the keyboard")
        key("Down")
        wait_for(lambda: page.run("return window.__keys"), "the first arrow key to reach the page")
        self.assertEqual(page.run("return window.__keys"), ["ArrowDown"])

    def test_forty_shows_take_the_focus(self):
        """A session of 40 shows: each takes the keyboard, and the log never says it did not."""
        program = self.start()
        page = self.history_page(program)
        window, _ = self.main_panel(page)
        for show in range(40):
            key(HOTKEY)
            wait_for(lambda: not program.shown("main"), f"the hotkey to hide the main panel ({show})")
            key(HOTKEY)
            wait_for(lambda: program.shown("main") and x("xdotool", "getwindowfocus", check=False).strip() == window,
                     f"show {show} to take the keyboard")
        self.assertGreaterEqual(self.log_text().count("show_panel: label=main"), 40)
        self.assertNotIn(FOCUS_WARNING, self.log_text())
        screenshot("panels-forty-shows")

    def test_page_shortcut_caps(self):
        """The page's chords are served by Ctrl and their caps say so: Ctrl+K opens Actions under the cap
        "Ctrl K", Super+K opens it too, Ctrl+, opens the settings; the only cap that shows Super, in both
        panels, is the global chord's."""
        program = self.start()
        page = self.history_page(program)
        self.clipboard.copy_text("a clip for the actions menu")
        self.wait_rows(page, 1)
        page.click(page.find("[role=listbox] [role=option]"))  # the actions act on the selected clip
        glyphs = "return [...arguments[0].querySelectorAll('.glyph')].map((g) => g.textContent).join(' ')"
        self.assertEqual(page.run(glyphs, page.find(".history-actions .toolbar-button kbd")), "Ctrl K")
        for chord in ("ctrl+k", "super+k"):
            key(chord)
            wait_for(lambda: page.find(".action-menu"), f"{chord} to open the actions menu")
            screenshot(f"panels-actions-{chord.replace('+', '-')}")
            key("Escape")
            wait_for(lambda: not page.find(".action-menu"), "Escape to close the actions menu")
        with_super = """return [...document.querySelectorAll('kbd.key-caps')]
            .filter((k) => [...k.querySelectorAll('.glyph')].some((g) => g.textContent === 'Super'))
            .map((k) => k.getAttribute('aria-label'))"""
        self.assertEqual(page.run(with_super), [], "a cap of the history view shows Super")
        self.assertEqual(program.page("quick").run(with_super), [], "a cap of the quick panel shows Super")
        page = program.page("main")
        key("ctrl+comma")
        wait_for(lambda: page.find("[data-view=settings] #settings-section-title"), "Ctrl+, to open the settings")
        page.click(page.find("#settings-tab-shortcuts"))
        wait_for(lambda: page.find(".hotkey-trigger"), "the shortcuts category")
        caps = "return [...document.querySelectorAll('kbd.key-caps')].map((k) => [...k.querySelectorAll('.glyph')]" \
               ".map((g) => g.textContent).join(' ')).filter((caps) => caps.split(' ').includes('Super'))"
        self.assertEqual(set(page.run(caps)), {"Ctrl Super C"}, "a cap other than the global chord's shows Super")
        screenshot("panels-shortcut-caps")


if __name__ == "__main__":
    sys.exit(unittest.main())
