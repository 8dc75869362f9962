"""The desktop program on a real X server: Xvfb with openbox, started here and
stopped by process id. Each case drives `jorvabel --control-stdin` and the
desktop around it (xdotool, import). Fails, never skips, without Xvfb."""

import json
import os
import queue
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest

BINARY = os.environ["JORVABEL_DESKTOP"]
ARTIFACTS = os.environ.get("JORVABEL_ARTIFACTS", tempfile.gettempdir())
DEADLINE = 30


def wait_for(condition, what, deadline=DEADLINE):
    end = time.monotonic() + deadline
    while time.monotonic() < end:
        value = condition()
        if value:
            return value
        time.sleep(0.05)
    raise AssertionError(f"timed out waiting for {what}")


class Desktop:
    """Xvfb on a free display and openbox on it."""

    def __init__(self):
        self.procs = []
        for number in range(120, 160):
            if os.path.exists(f"/tmp/.X11-unix/X{number}") or os.path.exists(f"/tmp/.X{number}-lock"):
                continue
            xvfb = subprocess.Popen(["Xvfb", f":{number}", "-screen", "0", "1280x800x24", "-nolisten", "tcp"],
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            self.display = f":{number}"
            try:
                wait_for(lambda: xvfb.poll() is not None or os.path.exists(f"/tmp/.X11-unix/X{number}"), "Xvfb", 10)
            except AssertionError:
                xvfb.kill()
                raise
            if xvfb.poll() is None:
                self.procs.append(xvfb)
                break
        else:
            raise AssertionError("Xvfb could not start on any display")
        self.env = dict(os.environ, DISPLAY=self.display)
        wait_for(lambda: subprocess.run(["xdpyinfo"], env=self.env, capture_output=True).returncode == 0, "the display")
        self.procs.append(subprocess.Popen(["openbox"], env=self.env, stdout=subprocess.DEVNULL,
                                           stderr=subprocess.DEVNULL))
        wait_for(lambda: "_NET_SUPPORTING_WM_CHECK(WINDOW)" in self.run("xprop", "-root"), "openbox")

    def run(self, *args):
        return subprocess.run(list(args), env=self.env, capture_output=True, text=True).stdout

    def stop(self):
        for proc in reversed(self.procs):
            proc.kill()
            proc.wait()


class Program:
    """One jorvabel process with its own HOME and XDG directories."""

    def __init__(self, desktop, root, extra_env=None, args=("--control-stdin",)):
        self.root = root
        env = {k: v for k, v in desktop.env.items() if not k.startswith("XDG_")}
        for name in ("home", "config", "data", "cache", "state", "run"):
            os.makedirs(os.path.join(root, name), mode=0o700, exist_ok=True)
        env.update(HOME=os.path.join(root, "home"), XDG_CONFIG_HOME=os.path.join(root, "config"),
                   XDG_DATA_HOME=os.path.join(root, "data"), XDG_CACHE_HOME=os.path.join(root, "cache"),
                   XDG_STATE_HOME=os.path.join(root, "state"), XDG_RUNTIME_DIR=os.path.join(root, "run"))
        env.update(extra_env or {})
        self.env = env
        self.proc = subprocess.Popen([BINARY, *args], env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, text=True)
        self.lines = queue.Queue()
        self.events = []
        self.next_id = 1
        threading.Thread(target=self._read, daemon=True).start()
        if "--control-stdin" in args:
            self._expect(lambda line: line.get("ready"))

    def _read(self):
        for text in self.proc.stdout:
            self.lines.put(json.loads(text))

    def _expect(self, match):
        end = time.monotonic() + DEADLINE
        while True:
            line = self.lines.get(timeout=max(0.1, end - time.monotonic()))
            if "event" in line:
                self.events.append(line)
            if match(line):
                return line

    def send(self, **line):
        line["id"] = self.next_id
        self.next_id += 1
        self.proc.stdin.write(json.dumps(line) + "\n")
        self.proc.stdin.flush()
        return self._expect(lambda answer: answer.get("id") == line["id"])

    def js(self, window, script):
        answer = self.send(ctl="eval_js", window=window, script=script)
        assert "ok" in answer, answer
        return answer["ok"]

    def inspect(self):
        return self.send(ctl="inspect")["ok"]

    def stop(self):
        if self.proc.poll() is None:
            self.proc.stdin.close()
            try:
                self.proc.wait(timeout=15)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()


def rejection(call):
    return ("try { await window.__JORVABEL_BRIDGE__." + call + "; return {resolved: true} }"
            " catch (e) { return {rejected: e} }")


class DesktopTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        os.makedirs(ARTIFACTS, exist_ok=True)
        cls.desktop = Desktop()

    @classmethod
    def tearDownClass(cls):
        cls.desktop.stop()

    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="jorvabel-desktop-")
        self.programs = []

    def tearDown(self):
        for program in self.programs:
            program.stop()
        shutil.rmtree(self.tmp, ignore_errors=True)

    def start(self, **kwargs):
        program = Program(self.desktop, self.tmp, **kwargs)
        self.programs.append(program)
        return program

    def page_ready(self, program, window="main"):
        wait_for(lambda: program.js(window, "return !!document.querySelector('main')"), f"the {window} page")

    def shown(self, program, label="main"):
        return program.inspect()["windows"][label]["visible"]

    def test_interactive_start_shows_the_main_panel_with_the_front_end(self):
        program = self.start()
        self.page_ready(program)
        window = program.inspect()["windows"]["main"]
        self.assertTrue(window["visible"])
        self.assertFalse(window["decorated"])
        # Centred in the 1280x800 work area.
        self.assertEqual(window["frame"], {"x": 220, "y": 80, "width": 840, "height": 640})
        wm_id = self.desktop.run("xdotool", "search", "--onlyvisible", "--name", "Jorvabel").split()[0]
        state = self.desktop.run("xprop", "-id", wm_id, "_NET_WM_STATE")
        self.assertIn("_NET_WM_STATE_ABOVE", state)
        self.assertIn("_NET_WM_STATE_SKIP_TASKBAR", state)
        # The page is the real front end, not an error page.
        self.assertEqual(program.js("main", "return location.href"), "jorvabel://localhost/")
        self.assertEqual(program.js("main", "return document.querySelector('main').getAttribute('aria-label')"),
                         "Jorvabel clipboard history")
        shot = os.path.join(ARTIFACTS, "main-panel.png")
        self.desktop.run("import", "-window", "root", shot)
        self.assertTrue(os.path.getsize(shot) > 0)

    def test_page_language_follows_the_locale(self):
        program = self.start(extra_env={"LANG": "zh_CN.UTF-8", "LC_ALL": "", "LC_MESSAGES": ""})
        self.page_ready(program)
        self.assertEqual(program.js("main", "return navigator.language"), "zh-CN")
        wait_for(lambda: program.js("main", "return document.documentElement.lang") == "zh-CN", "the Chinese page")
        self.desktop.run("import", "-window", "root", os.path.join(ARTIFACTS, "main-panel-zh.png"))

    def test_bridge_answers_values_and_errors_as_sent(self):
        program = self.start()
        self.page_ready(program)
        cases = [
            ("main", rejection("invoke('nope', {})"), {"rejected": "Command nope not found"}),
            ("main", rejection("invoke('get_clip', {id: 'no-such-clip'})"), {"rejected": {"code": "NOT_FOUND"}}),
            ("quick", rejection("emit('x', 1)"), {"rejected": "Command plugin:event|emit not allowed by ACL"}),
            ("quick", rejection("invoke('plugin:app|version', {})"),
             {"rejected": "Command plugin:app|version not allowed by ACL"}),
            ("main", "return await window.__JORVABEL_BRIDGE__.invoke('plugin:app|version', {})", "0.13.0"),
            ("main", "return window.__JORVABEL_BRIDGE__.windowLabel", "main"),
            ("quick", "return window.__JORVABEL_BRIDGE__.windowLabel", "quick"),
        ]
        for window, script, expected in cases:
            with self.subTest(window=window, script=script):
                self.assertEqual(program.js(window, script), expected)

    def test_events_reach_every_page_listening(self):
        program = self.start()
        self.page_ready(program)
        self.page_ready(program, "quick")
        listen = ("window.__got = []; await window.__JORVABEL_BRIDGE__.listen('ping', (e) => window.__got.push(e));"
                  " return true")
        program.js("main", listen)
        program.js("quick", listen)
        program.js("main", "await window.__JORVABEL_BRIDGE__.emit('ping', {n: 1}); return true")
        for window in ("main", "quick"):
            got = wait_for(lambda: program.js(window, "return window.__got.length ? window.__got : null"),
                           f"the event in {window}")
            self.assertEqual(got[0]["event"], "ping")
            self.assertEqual(got[0]["payload"], {"n": 1})

    def test_navigation_off_our_origin_is_refused(self):
        program = self.start()
        self.page_ready(program)
        for target in ("https://example.com/", "file:///etc/hostname"):
            with self.subTest(target=target):
                program.js("main", f"location.href = {json.dumps(target)}; return true")
                # A later script still runs in the same document.
                program.js("main", "window.__still_here = true; return true")
                self.assertEqual(program.js("main", "return location.href"), "jorvabel://localhost/")
                self.assertTrue(program.js("main", "return window.__still_here === true"))

    def test_hotkey_toggles_the_main_panel_also_with_capslock(self):
        program = self.start()
        self.page_ready(program)
        wait_for(lambda: self.shown(program), "the panel shown at start")
        self.desktop.run("xdotool", "key", "ctrl+super+c")
        wait_for(lambda: not self.shown(program), "the hotkey hiding the panel")
        self.desktop.run("xdotool", "key", "Caps_Lock")
        self.desktop.run("xdotool", "key", "ctrl+super+c")
        wait_for(lambda: self.shown(program), "the hotkey showing the panel with CapsLock on")
        self.desktop.run("xdotool", "key", "Caps_Lock")

    def test_outside_click_hides_and_inside_click_keeps_the_panel(self):
        program = self.start()
        self.page_ready(program)
        wait_for(lambda: self.shown(program), "the panel shown at start")
        program.js("main", "window.__downs = 0; addEventListener('mousedown', () => window.__downs++, true); return 1")
        self.desktop.run("xdotool", "mousemove", "400", "300", "click", "1")
        wait_for(lambda: program.js("main", "return window.__downs"), "the click reaching the page")
        self.assertTrue(self.shown(program))
        self.desktop.run("xdotool", "mousemove", "20", "20", "click", "1")
        wait_for(lambda: not self.shown(program), "the outside click hiding the panel")

    def test_second_launch_hands_over_and_shows_the_main_panel(self):
        program = self.start(args=("--control-stdin", "--autostart"))
        self.page_ready(program)
        self.assertFalse(self.shown(program))
        second = subprocess.run([BINARY], env=program.env, capture_output=True, timeout=DEADLINE)
        self.assertEqual(second.returncode, 0)
        wait_for(lambda: self.shown(program), "the first instance showing its panel")

    def test_no_display_says_so_in_one_line(self):
        env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
        result = subprocess.run([BINARY], env=env, capture_output=True, text=True, timeout=DEADLINE)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(len(result.stderr.strip().splitlines()), 1)
        self.assertIn("display", result.stderr)


if __name__ == "__main__":
    sys.exit(unittest.main())
