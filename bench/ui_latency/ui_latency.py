#!/usr/bin/env python3
"""ui_latency: how long the user waits, measured on the real `jorvabel` under
Xvfb and openbox with a generated history.

    ui_latency.py --build DIR --history FILE.db [--runs 50] [--work DIR] [--out FILE.md]

Each run sends a synthetic event through XTEST and takes the moment it was
sent on CLOCK_MONOTONIC (the clock of the X server's event times). A probe
in each panel's page (probe.js, installed through the program's eval_js
control line) records the page's animation frames after every change; the
first frame that shows the expected answer ends the run. The page clock is
mapped to CLOCK_MONOTONIC once per page (WebKit's page clock is that clock
less the page's origin): the bench reads performance.now() between two of
its own readings, many times, and keeps the offset every reading allows.

Measured, each `--runs` times, interleaved so that load falls on all alike:
  hotkey -> main panel shown with its first page (the list at page 2 before the hide)
  tray click (release) -> quick panel shown with its newest clip
  last keystroke in the search field -> the results listed ("kumquat" from an
    unfiltered page, then "the" typed over it; the page's 120 ms debounce is included
    and reported apart)
  PageDown in the list -> the next page listed
  a new text copied by another client (it owns the CLIPBOARD) -> its row at the top of the
    open main panel (the program polls the clipboard every 500 ms)
Store times of the same queries on the same file come from `store_bench answers`.
"""

import argparse
import json
import os
import random
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from world import (Desktop, Helper, Home, Keyboard, Program, keep_smaps, load_average, memory_line, now_ms,  # noqa: E402
                   wait_for)

HOTKEY = ("Control_L", "Super_L", "c")
PAGE_SIZE = 10
DEBOUNCE_MS = 120
SEARCHES = ("kumquat", "the")
# Both panels hidden this long (s) before the second memory reading: the
# program gives its pages' memory back after a minute hidden, looked at every 5 s.
IDLE_S = 70
PROBE = open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "probe.js")).read()


def nearest_rank(values, fraction):
    ordered = sorted(values)
    return ordered[max(0, min(len(ordered) - 1, int(-(-fraction * len(ordered) // 1)) - 1))]


class PageClock:
    """CLOCK_MONOTONIC = page time + offset. performance.now() is floored to
    whole milliseconds by WebKit, so each reading v taken between a and b
    says a - v - 1 <= offset <= b - v; the bounds of all readings are kept."""

    def __init__(self, program, window, readings=40):
        low, high = float("-inf"), float("inf")
        for _ in range(readings):
            before = now_ms()
            value = program.script(window, "return performance.now()")
            after = now_ms()
            low, high = max(low, before - value - 1), min(high, after - value)
        if low > high:  # the floor assumption did not hold: keep the middle of the last reading
            low = high = (before + after) / 2 - value
        self.offset = (low + high) / 2
        self.uncertainty = (high - low) / 2

    def monotonic(self, page_time):
        return page_time + self.offset


class Bench:
    def __init__(self, program, keyboard, tray_point, selection_owner, env, work):
        self.program = program
        self.keys = keyboard
        self.tray_point = tray_point
        self.selection_owner = selection_owner
        self.env = env
        self.work = work
        self.owners = []
        self.clocks = {}
        self.samples = {}
        self.loads = {}
        self.misses = {}

    # --- the pages ---------------------------------------------------------

    def install(self):
        for window in ("main", "quick"):
            self.program.script(window, PROBE)
            self.clocks[window] = PageClock(self.program, window)

    def visible(self, window):
        return self.program.script(window, "return document.visibilityState === 'visible'")

    def page(self, query="", page=1):
        request = {"query": query, "page": page, "page_size": PAGE_SIZE, "favorites_only": False,
                   "content_type": None, "source_id": None, "since": None}
        return self.program.command("query_history", request=request)

    def measure(self, name, window, test, trigger, limit_ms=10000):
        """Arms the page's wait for the first frame where `test` (JavaScript,
        a function of a frame record) holds, runs `trigger` (which answers
        when the event was sent), and records the delay."""
        self.program.script(window, f"window.__uiLatency.arm({test}, {limit_ms}); return true")
        waiting = self.program.script_later(window, "return await window.__uiLatency.result")
        sent = trigger()
        frame = self.program.answer(waiting, deadline=limit_ms / 1000 + 30)
        if frame is None:
            frames = self.program.script(window, "return window.__uiLatency.take()")
            self.misses[name] = self.misses.get(name, 0) + 1
            print(f"ui_latency: {name}: no frame showed the answer within {limit_ms} ms; last frames: "
                  f"{json.dumps(frames[-3:])[:600]}", file=sys.stderr)
            return None
        delay = self.clocks[window].monotonic(frame["time"]) - sent
        self.samples.setdefault(name, []).append(delay)
        self.loads.setdefault(name, []).append(load_average())
        return delay

    # --- the steps ---------------------------------------------------------

    def keep_everything(self):
        """Retention off ("Unlimited", no age limit): the generated history is
        a year old and must not be cleaned up by the first capture."""
        settings = self.program.command("get_settings")
        settings.update(retention_days=None, history_limit=None)
        self.program.command("update_settings", settings=settings)

    def wait_focused(self, window):
        wait_for(lambda: self.program.script(window, "return document.hasFocus()"), f"the {window} panel's focus",
                 interval=0.02)
        # The page never sees the first key press after the panel is shown
        # (its release arrives): a Shift tap takes that place, so the
        # measured keys all arrive.
        self.keys.chord("Shift_L")

    def wait_hidden(self, window):
        wait_for(lambda: not self.visible(window), f"the {window} panel to hide", interval=0.02)

    def hotkey(self):
        return self.keys.chord(*HOTKEY)

    def show_main(self, measured):
        first = self.page()["items"][0]["id"]
        pages = self.page()["total_pages"]
        test = f"(f) => f.visible && f.ids[0] === {json.dumps(first)} && f.query === '' && f.pager === '1/{pages}'"
        if measured:
            delay = self.measure("hotkey -> main panel with its first page", "main", test, self.hotkey)
            self.wait_focused("main")
            return delay
        self.hotkey()
        wait_for(lambda: self.visible("main"), "the main panel to show", interval=0.02)
        self.wait_focused("main")

    def hide_main(self):
        self.hotkey()
        self.wait_hidden("main")

    def turn_page(self):
        second = self.page(page=2)
        expected = second["items"][0]["id"]
        self.program.script("main", "document.querySelector('[role=listbox]').focus(); return true")
        test = f"(f) => f.visible && f.ids.includes({json.dumps(expected)}) && f.pager.startsWith('2/')"
        return self.measure("PageDown -> next page listed", "main", test, lambda: self.keys.chord("Next"))

    def search(self, text):
        answer = self.page(query=text)
        expected = answer["items"][0]["id"]
        # The page moves the focus to the list a frame after a page is loaded
        # (after a show or a page turn): the field is focused again until it
        # keeps the focus over two frames and 100 ms.
        settle = ("const f = document.querySelector('input.search'); f.focus(); f.select(); "
                  "await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))); "
                  "await new Promise((r) => setTimeout(r, 100)); return document.activeElement === f")
        wait_for(lambda: self.program.script("main", settle), "the search field to keep the focus", interval=0)
        test = (f"(f) => f.visible && f.query === {json.dumps(text)} && f.ids[0] === {json.dumps(expected)} "
                f"&& f.pager === '1/{answer['total_pages']}'")
        return self.measure(f"keystroke -> results of \"{text}\" listed", "main", test, lambda: self.keys.type(text))

    def capture(self, index):
        token = f"ui-latency capture {index} {random.randrange(1 << 40):x}"
        path = os.path.join(self.work, "copied.txt")
        with open(path, "w") as copied:
            copied.write(token)
        test = f"(f) => f.visible && f.texts.length > 0 && f.texts[0].includes({json.dumps(token)})"

        def copy():
            for owner in self.owners:
                owner.stop()
            owner = Helper([self.selection_owner, "UTF8_STRING", path, "text/plain;charset=utf-8", path], self.env)
            self.owners = [owner]
            return owner.expect("owned")[0]

        return self.measure("copy elsewhere -> its row in the open main panel", "main", test, copy, limit_ms=5000)

    def show_quick(self):
        newest = self.page()["items"][0]["id"]
        test = f"(f) => f.visible && f.ids[0] === {json.dumps(newest)}"
        delay = self.measure("tray click -> quick panel with the newest clip", "quick", test,
                             lambda: self.keys.click(*self.tray_point))
        self.keys.click(*self.tray_point)
        self.wait_hidden("quick")
        return delay

    def iteration(self, index):
        self.turn_page()
        self.search(SEARCHES[0])
        self.search(SEARCHES[1])
        self.hide_main()
        self.show_main(measured=True)
        self.capture(index)
        self.hide_main()
        self.show_quick()
        self.show_main(measured=False)

    def stop(self):
        for owner in self.owners:
            owner.stop()


def store_times(store_bench, database, runs):
    """Store times (ms) of the same queries on the same file: {key: (median, p95)}."""
    result = subprocess.run([store_bench, "answers", "--db", database, "--runs", str(runs)],
                            capture_output=True, text=True, check=True)
    times = {}
    for line in result.stdout.splitlines():
        key, median, p95 = line.split("\t")
        times[key] = (float(median), float(p95))
    return times


# The rows of the report, in this order.
ORDER = [
    "hotkey -> main panel with its first page",
    "tray click -> quick panel with the newest clip",
    'keystroke -> results of "kumquat" listed',
    'keystroke -> results of "the" listed',
    "PageDown -> next page listed",
    "copy elsewhere -> its row in the open main panel",
]

STORE_KEYS = {
    "hotkey -> main panel with its first page": "first_page",
    "PageDown -> next page listed": "second_page",
    'keystroke -> results of "kumquat" listed': "search_kumquat",
    'keystroke -> results of "the" listed': "search_the",
}


def report(bench, store, clips, runs, extra):
    lines = [f"#### {clips:,} clips", "",
             "| from the event to the frame that shows it | p50 ms | p95 ms | less the 120 ms debounce: p50 / p95 "
             "| store p50 ms (store_bench answers) | p50 / store | runs | load |",
             "|---|---:|---:|---:|---:|---:|---:|---:|"]
    for name in sorted(bench.samples, key=lambda name: ORDER.index(name) if name in ORDER else len(ORDER)):
        values = bench.samples[name]
        p50, p95 = statistics.median(values), nearest_rank(values, 0.95)
        debounce = f"{p50 - DEBOUNCE_MS:.1f} / {p95 - DEBOUNCE_MS:.1f}" if "keystroke" in name else "–"
        key = STORE_KEYS.get(name)
        stored = f"{store[key][0]:.2f}" if key in store else "–"
        ratio = f"{p50 / store[key][0]:.0f}×" if key in store and store[key][0] > 0 else "–"
        missed = bench.misses.get(name, 0)
        count = f"{len(values)}" + (f" ({missed} missed)" if missed else "")
        loads = bench.loads[name]
        load = f"{min(loads):.0f}-{max(loads):.0f}" if round(min(loads)) != round(max(loads)) else f"{loads[0]:.0f}"
        lines.append(f"| {name} | {p50:.1f} | {p95:.1f} | {debounce} | {stored} | {ratio} | {count} | {load} |")
    lines.append("")
    lines += extra
    return "\n".join(lines) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", required=True, help="the build folder (jorvabel, store_bench, the test helpers)")
    parser.add_argument("--history", required=True, help="a history made by store_bench generate")
    parser.add_argument("--runs", type=int, default=50)
    parser.add_argument("--work", default=None)
    parser.add_argument("--out", default=None, help="also write the Markdown section here")
    parser.add_argument("--binary", default=None, help="the program to drive (default: BUILD's jorvabel)")
    args = parser.parse_args()

    binary = args.binary or os.path.join(args.build, "src", "app", "jorvabel")
    store_bench = os.path.join(args.build, "bench", "store_bench")
    tray_host = os.path.join(args.build, "tests", "tray-host")
    selection_owner = os.path.join(args.build, "tests", "x11", "selection-owner")
    for tool in (binary, store_bench, tray_host, selection_owner):
        if not os.access(tool, os.X_OK):
            sys.exit(f"ui_latency: {tool} is not built")
    work = args.work or tempfile.mkdtemp(prefix="jorvabel-ui-latency-")
    os.makedirs(work, exist_ok=True)
    with open(args.history + ".info") as info:
        clips = int(dict(line.strip().split("=", 1) for line in info if "=" in line)["clips"])

    desktop = Desktop(work)
    home = program = tray = keyboard = bench = None
    try:
        home = Home(work, args.history)
        database = os.path.join(home.env["XDG_DATA_HOME"], "com.jorvabel.app", "jorvabel.db")
        print(f"ui_latency: store times of {clips:,} clips", file=sys.stderr)
        store = store_times(store_bench, database, args.runs)
        env = dict(home.env, DISPLAY=desktop.display)
        tray = Helper([tray_host], env)
        tray.expect("ready")
        started = now_ms()
        program = Program(binary, env, os.path.join(work, f"jorvabel-{clips}.log"))
        wait_for(lambda: program.script("main", "return document.readyState === 'complete' && "
                                                 "document.querySelector('[role=listbox]') !== null"),
                 "the main page's list", deadline=120, interval=0.05)
        listed = now_ms() - started
        rect = wait_for(lambda: program.inspect()["status_item"].get("icon_rect"), "the status item in the tray")
        tray_point = (rect["x"] + rect["width"] / 2, rect["y"] + rect["height"] / 2)
        keyboard = Keyboard(desktop.display)
        bench = Bench(program, keyboard, tray_point, selection_owner, env, work)
        bench.install()
        bench.keep_everything()
        # The panel shown at start has no focus of its own: hidden and shown by the hotkey first.
        if bench.visible("main"):
            bench.hide_main()
        bench.show_main(measured=False)
        for index in range(args.runs):
            bench.iteration(index)
            print(f"ui_latency: {clips:,} clips, run {index + 1} of {args.runs}", file=sys.stderr)
        after_runs = memory_line(program.pid)
        keep_smaps(program.pid, work, "after-runs")
        program.screenshot("main", os.path.join(work, f"main-{clips}.png"))
        # Then both panels hidden for a little over the minute after which the program gives memory back.
        bench.hide_main()
        time.sleep(IDLE_S)
        idle = memory_line(program.pid)
        keep_smaps(program.pid, work, "idle")
        clocks = ", ".join(f"{w} ±{c.uncertainty:.2f} ms" for w, c in bench.clocks.items())
        extra = [f"Start to the main page's list: {listed:.0f} ms. Page clocks mapped to CLOCK_MONOTONIC within "
                 f"{clocks}.", "",
                 f"Memory after the runs ({args.runs} shows of each panel, {2 * args.runs} searches): {after_runs}; "
                 f"then both panels hidden for {IDLE_S} s: {idle}; load {load_average():.0f}."]
        section = report(bench, store, clips, args.runs, extra)
        print(section)
        if args.out:
            with open(args.out, "w") as out:
                out.write(section)
    finally:
        for part in (bench, program, tray):
            if part:
                part.stop()
        if keyboard:
            keyboard.close()
        desktop.stop()
        if home:
            home.remove()


if __name__ == "__main__":
    main()
