"""The status item as a user sees it in an XEmbed tray, under Xvfb with openbox: its mark reads on a dark
(#202020) and on a light (#F0F0F0) tray at every slot size trays use (16, 22, 24, 32 px), legible against the
tray (at least 3:1) and centred in its slot; and with no tray and no status notifier watcher the program says
once, in its log, where the quick panel is then reached. Each tray is kept as a magnified screenshot.

Run one journey: tray_journeys_test.py TrayJourneys.test_<name> (DISPLAY set)."""

import os
import subprocess
import sys
import time
import unittest

from desktop_world import ARTIFACTS, BINARY, TRAY_HOST, Home, wait_for, x
from screen_pixels import Screen

TRAYS = {"dark": (0x20, 0x20, 0x20), "light": (0xF0, 0xF0, 0xF0)}
SIZES = (16, 22, 24, 32)
NO_TRAY_WARNING = ("no status notifier watcher and no system tray: the status item is not shown; "
                   "the quick panel is reached through the main panel")


def luminance(rgb):
    def channel(value):
        value /= 255
        return value / 12.92 if value <= 0.03928 else ((value + 0.055) / 1.055) ** 2.4
    r, g, b = map(channel, rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    high, low = sorted((luminance(a), luminance(b)), reverse=True)
    return (high + 0.05) / (low + 0.05)


class TrayJourneys(unittest.TestCase):
    def setUp(self):
        self.home = Home()
        self.addCleanup(self.home.remove)
        self.screen = Screen()
        self.addCleanup(self.screen.close)
        self.log = self.home.path("jorvabel.stderr.log")

    def start(self):
        """The program at login (no panel shown), without a session bus; stopped by its process id."""
        with open(self.log, "a") as log:
            program = subprocess.Popen([BINARY, "--autostart"], env=self.home.env, stdout=subprocess.DEVNULL,
                                       stderr=log)
        self.addCleanup(self.stop, program)
        wait_for(lambda: "setup complete" in self.log_text(), "the program's start-up")
        return program

    @staticmethod
    def stop(program):
        program.terminate()
        program.wait()

    def log_text(self):
        with open(self.log) as log:
            return log.read()

    def tray(self, size, colour):
        """The test tray with SIZE slots of COLOUR; answers its process and the docked icon's window."""
        tray = subprocess.Popen([TRAY_HOST, "--size", str(size), "--background", "%02x%02x%02x" % colour],
                                stdout=subprocess.PIPE, text=True)
        self.assertEqual(tray.stdout.readline().strip(), "ready")
        return tray

    def slot(self, tray):
        """The docked icon's slot (left, top, width, height) once it is shown."""
        line = tray.stdout.readline().split()
        self.assertEqual(line[0], "docked")

        def shown():
            info = dict(l.strip().split(":", 1) for l in x("xwininfo", "-id", line[1], check=False).splitlines()
                        if ":" in l)
            if "IsViewable" not in info.get("Map State", ""):
                return None
            return tuple(int(info[k]) for k in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))
        return wait_for(shown, "the docked icon on screen")

    def settled(self, box, colour):
        """The slot's pixels once the mark is drawn and two grabs agree."""
        previous = [None]

        def grab():
            frame = self.screen.grab(*box)
            pixels = [frame.pixel(px, py) for py in range(box[3]) for px in range(box[2])]
            same, previous[0] = pixels == previous[0], pixels
            return same and any(p != colour for p in pixels) and frame
        return wait_for(grab, "the mark drawn in its slot")

    def keep(self, box, name):
        """A magnified screenshot of the tray strip around the slot."""
        os.makedirs(ARTIFACTS, exist_ok=True)
        whole = os.path.join(ARTIFACTS, f"{name}-screen.png")
        x("import", "-window", "root", whole)
        left, top, width, height = box
        x("convert", whole, "-crop", f"{width * 3}x{height}+{left - width}+{top}", "-scale", "1000%",
          os.path.join(ARTIFACTS, f"{name}.png"))
        os.remove(whole)

    def test_mark_reads_centred_on_dark_and_light_trays(self):
        """Each tray size and colour: the mark's pixels of at least 3:1 contrast against the tray make a shape
        (at least 15% of the slot) whose centre of mass is within 2 px of the slot's centre. The program starts
        with the first tray there; it docks again in each tray that follows."""
        program = None
        figures = {}
        for size in SIZES:
            for name, colour in TRAYS.items():
                with self.subTest(size=size, tray=name):
                    tray = self.tray(size, colour)
                    program = program or self.start()
                    try:
                        box = self.slot(tray)
                        self.assertEqual(box[2:], (size, size), "the slot the tray gave the icon")
                        frame = self.settled(box, colour)
                        self.keep(box, f"tray-{name}-{size}")
                    finally:
                        tray.kill()
                        tray.wait()
                        tray.stdout.close()
                    ink = [(px + 0.5, py + 0.5) for py in range(size) for px in range(size)
                           if contrast(frame.pixel(px, py), colour) >= 3]
                    self.assertGreaterEqual(len(ink), 0.15 * size * size, "too little of the mark reads")
                    centre = (sum(p[0] for p in ink) / len(ink), sum(p[1] for p in ink) / len(ink))
                    figures[(size, name)] = (len(ink), round(centre[0] - size / 2, 2), round(centre[1] - size / 2, 2))
                    self.assertLessEqual(abs(centre[0] - size / 2), 2, f"centre of mass {centre}")
                    self.assertLessEqual(abs(centre[1] - size / 2), 2, f"centre of mass {centre}")
        print(f"legible pixels and centre offsets: {figures}", file=sys.stderr)
        self.assertNotIn(NO_TRAY_WARNING, self.log_text(), "warned with a tray on the screen")

    def test_warns_once_without_any_tray(self):
        """No XEmbed tray and no session bus: one WARN names where the quick panel is reached."""
        self.start()
        self.assertEqual(self.log_text().count(NO_TRAY_WARNING), 1)
        self.assertIn("[WARN] " + NO_TRAY_WARNING, self.log_text())


if __name__ == "__main__":
    sys.exit(unittest.main())
