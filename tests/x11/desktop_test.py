"""The desktop program on a real X server: Xvfb with openbox, started here and
stopped by process id. Each case drives `jorvabel --control-stdin` and the
desktop around it (xdotool, import). Fails, never skips, without Xvfb."""

import ctypes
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

from xsession import DEADLINE, Lines, end_driven, private_env, start_xvfb, terminate

BINARY = os.environ["JORVABEL_DESKTOP"]
ARTIFACTS = os.environ.get("JORVABEL_ARTIFACTS", tempfile.gettempdir())
SNI_WATCHER = os.environ["JORVABEL_SNI_WATCHER"]
TRAY_HOST = os.environ["JORVABEL_TRAY_HOST"]
SOURCE = os.environ.get("JORVABEL_SOURCE", os.path.join(os.path.dirname(__file__), "..", ".."))
IDENTIFIER = "com.jorvabel.app"


def wait_for(condition, what, deadline=DEADLINE):
    end = time.monotonic() + deadline
    while time.monotonic() < end:
        value = condition()
        if value:
            return value
        time.sleep(0.05)
    raise AssertionError(f"timed out waiting for {what}")


class LineProcess:
    """A helper process whose standard output is read line by line."""

    def __init__(self, args, env):
        self.proc = subprocess.Popen(args, env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.lines = Lines(args[0], self.proc.stdout)

    def expect(self, prefix):
        return self.lines.next(lambda line: line.startswith(prefix), f"line starting {prefix!r}")

    def stop(self):
        self.proc.kill()
        self.proc.wait()
        self.proc.stdout.close()


class SessionBus:
    """A private session bus: dbus-daemon of our own, stopped by its process id."""

    def __init__(self):
        self.proc = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1"],
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.address = self.proc.stdout.readline().strip()
        if not self.address:
            self.stop()
            raise AssertionError("dbus-daemon did not start")

    def call(self, service, method, *args):
        """A method of the status item at `service`, through gdbus."""
        result = subprocess.run(["gdbus", "call", "--session", "--dest", service, "--object-path",
                                 "/StatusNotifierItem", "--method", method, *map(str, args)],
                                env=dict(os.environ, DBUS_SESSION_BUS_ADDRESS=self.address),
                                capture_output=True, text=True, timeout=DEADLINE)
        assert result.returncode == 0, result.stderr
        return result.stdout

    def stop(self):
        self.proc.kill()
        self.proc.wait()
        self.proc.stdout.close()


class KeyboardGrab:
    """Another client's keyboard grab (as a screenshot tool or a switcher
    takes one), through Xlib itself."""

    def __init__(self, display):
        self.xlib = ctypes.CDLL("libX11.so.6")
        self.xlib.XOpenDisplay.restype = ctypes.c_void_p
        self.xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.xlib.XDefaultRootWindow.restype = ctypes.c_ulong
        self.xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.xlib.XGrabKeyboard.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                            ctypes.c_int, ctypes.c_ulong]
        self.xlib.XUngrabKeyboard.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.display = self.xlib.XOpenDisplay(display.encode())
        assert self.display, "cannot open the display"
        root = self.xlib.XDefaultRootWindow(self.display)
        grab_mode_async, current_time = 1, 0
        status = self.xlib.XGrabKeyboard(self.display, root, 1, grab_mode_async, grab_mode_async, current_time)
        assert status == 0, f"XGrabKeyboard answered {status}"
        self.xlib.XSync(self.display, 0)

    def release(self):
        self.xlib.XUngrabKeyboard(self.display, 0)
        self.xlib.XSync(self.display, 0)
        self.xlib.XCloseDisplay(self.display)


def colours(png):
    """How many distinct colours an image holds (ImageMagick)."""
    return int(subprocess.run(["identify", "-format", "%k", png], capture_output=True, text=True).stdout or 0)


class Desktop:
    """Xvfb on a display it picks itself (-displayfd) and openbox on it."""

    def __init__(self):
        # -noreset: the display's first client (xdpyinfo below) leaving would
        # reset the server, and openbox connecting meanwhile fails to open it.
        xvfb, self.display = start_xvfb("-noreset")
        self.procs = [xvfb]
        self.env = dict(os.environ, DISPLAY=self.display)
        wait_for(lambda: subprocess.run(["xdpyinfo"], env=self.env, capture_output=True).returncode == 0, "the display")
        self.wm_log = open(os.path.join(ARTIFACTS, "openbox.log"), "w")
        # openbox writes its messages to a log under its HOME, not to its
        # standard error, and truncates that log as it starts: folders of its
        # own keep its words apart from another's; they are copied beside
        # openbox.log when it ends early.
        self.wm_home = tempfile.TemporaryDirectory(prefix="openbox-")
        openbox = subprocess.Popen(["openbox", "--sm-disable"], env=private_env(self.wm_home.name, self.env),
                                   stdout=self.wm_log, stderr=self.wm_log)
        self.procs.append(openbox)

        def managing():
            if openbox.poll() is not None:
                said = os.path.join(self.wm_home.name, "cache", "openbox", "openbox.log")
                if os.path.exists(said):
                    shutil.copy(said, os.path.join(ARTIFACTS, "openbox-messages.log"))
                raise AssertionError(f"openbox exited with {openbox.returncode} (see openbox.log and openbox-messages.log)")
            return "_NET_SUPPORTING_WM_CHECK(WINDOW)" in self.run("xprop", "-root")

        wait_for(managing, "openbox")

    def run(self, *args):
        return subprocess.run(list(args), env=self.env, capture_output=True, text=True).stdout

    def stop(self):
        for proc in reversed(self.procs):
            terminate(proc)
        self.wm_log.close()
        self.wm_home.cleanup()


class Program:
    """One jorvabel process with its own HOME and XDG directories."""

    def __init__(self, desktop, root, test_id, extra_env=None, args=("--control-stdin",)):
        self.root = root
        env = private_env(root, desktop.env)
        env.update(extra_env or {})
        self.env = env
        # Its log lines go to standard error: kept as an artefact per test.
        self.stderr = open(os.path.join(ARTIFACTS, f"{test_id}.stderr"), "a")
        self.proc = subprocess.Popen([BINARY, *args], env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=self.stderr, text=True)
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

    def call(self, cmd, **args):
        """A command through the control lines; answers its value, fails on its error."""
        answer = self.send(cmd=cmd, args=args)
        assert "ok" in answer, answer
        return answer["ok"]

    def screenshot(self, window, name):
        """The window as the screen shows it, kept as an artefact once it shows more than a blank and
        two shots in a row agree (no transition running)."""
        path = os.path.join(ARTIFACTS, name)
        previous = [None]

        def settled():
            answer = self.send(ctl="screenshot", window=window, path=path)
            assert "ok" in answer, answer
            with open(path, "rb") as file:
                pixels = file.read()
            same, previous[0] = pixels == previous[0], pixels
            return same and colours(path) > 16

        wait_for(settled, f"a settled screenshot of {window} showing its page")
        return path

    def stop(self):
        end_driven(self.proc)
        self.stderr.close()


def rejection(call):
    # A thrown Error (the page not loaded yet, a reply that is not JSON) is
    # answered as its text: as JSON an Error object is only {}.
    return ("try { await window.__JORVABEL_BRIDGE__." + call + "; return {resolved: true} }"
            " catch (e) { return {rejected: e instanceof Error ? 'thrown: ' + String(e) : e} }")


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
        program = Program(self.desktop, self.tmp, self.id().rsplit(".", 1)[-1], **kwargs)
        self.programs.append(program)
        return program

    def page_ready(self, program, window="main"):
        wait_for(lambda: program.js(window, "return !!document.querySelector('main')"), f"the {window} page")

    def shown(self, program, label="main"):
        return program.inspect()["windows"][label]["visible"]

    def test_interactive_start_shows_the_main_panel_with_the_front_end(self):
        program = self.start()
        self.page_ready(program)
        # On screen once its page has drawn.
        window = wait_for(lambda: (lambda w: w["visible"] and w)(program.inspect()["windows"]["main"]),
                          "the main panel on screen")
        self.assertFalse(window["decorated"])
        # Centred in the 1280x800 work area. No compositor runs here, so the
        # window is the panel's own 800x600, without the page's shadow margin.
        self.assertEqual(window["frame"], {"x": 240, "y": 100, "width": 800, "height": 600})
        wm_id = self.desktop.run("xdotool", "search", "--onlyvisible", "--name", "Jorvabel").split()[0]
        state = self.desktop.run("xprop", "-id", wm_id, "_NET_WM_STATE")
        self.assertIn("_NET_WM_STATE_ABOVE", state)
        self.assertIn("_NET_WM_STATE_SKIP_TASKBAR", state)
        # The page is the real front end, not an error page.
        self.assertEqual(program.js("main", "return location.href"), "jorvabel://localhost/")
        self.assertEqual(program.js("main", "return document.querySelector('main').getAttribute('aria-label')"),
                         "Jorvabel clipboard history")
        shot = os.path.join(ARTIFACTS, "desktop.png")
        self.desktop.run("import", "-window", "root", shot)
        self.assertTrue(os.path.getsize(shot) > 0)
        # A first start greets the new user; past the greeting a fresh
        # history loads as the empty list, with no error on the page.
        body = "return document.body.innerText"
        wait_for(lambda: "ready to reuse" in program.js("main", body), "the greeting")
        program.screenshot("main", "main-panel-welcome.png")
        program.js("main", "document.querySelector('section.onboarding-guide button.skip').click(); return true")
        wait_for(lambda: "No clipboard history" in program.js("main", body), "the empty history")
        text = program.js("main", "return document.body.innerText")
        self.assertNotIn("Could not load", text)
        self.assertNotIn("unexpected error", text)
        # The screenshot verb reads what the screen shows of the window.
        program.screenshot("main", "main-panel.png")

    def test_page_language_follows_the_locale(self):
        program = self.start(extra_env={"LANG": "zh_CN.UTF-8", "LC_ALL": "", "LC_MESSAGES": ""})
        self.page_ready(program)
        self.assertEqual(program.js("main", "return navigator.language"), "zh-CN")
        wait_for(lambda: program.js("main", "return document.documentElement.lang") == "zh-CN", "the Chinese page")
        text = program.js("main", "return document.body.innerText")
        self.assertTrue(any("\u4e00" <= c <= "\u9fff" for c in text), text)
        program.screenshot("main", "main-panel-zh.png")

    def test_bridge_answers_values_and_errors_as_sent(self):
        program = self.start()
        self.page_ready(program)
        # The quick panel's page loads on its own; its cases need its bridge.
        self.page_ready(program, "quick")
        cases = [
            ("main", rejection("invoke('nope', {})"), {"rejected": "Command nope not found"}),
            ("main", rejection("invoke('get_clip', {id: 'no-such-clip'})"), {"rejected": {"code": "NOT_FOUND"}}),
            ("quick", rejection("emit('x', 1)"), {"rejected": "Command plugin:event|emit not allowed by ACL"}),
            ("quick", rejection("invoke('plugin:app|version', {})"),
             {"rejected": "Command plugin:app|version not allowed by ACL"}),
            ("main", "return await window.__JORVABEL_BRIDGE__.invoke('plugin:app|version', {})", "0.13.0"),
            ("main", "const s = await window.__JORVABEL_BRIDGE__.invoke('get_settings', {});"
                     " return [s.hotkey, s.retention_days, s.launch_at_login]", ["Control+Command+C", 30, False]),
            ("main", "return await window.__JORVABEL_BRIDGE__.invoke('get_runtime_mode', {})", "real"),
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

    def test_settings_changed_reaches_a_listening_page(self):
        program = self.start()
        self.page_ready(program)
        program.js("main", "window.__got = []; await window.__JORVABEL_BRIDGE__.listen('settings_changed',"
                           " (e) => window.__got.push(e)); return true")
        program.js("main", "const b = window.__JORVABEL_BRIDGE__; const s = await b.invoke('get_settings', {});"
                           " s.theme = 'dark'; await b.invoke('update_settings', {settings: s}); return true")
        got = wait_for(lambda: program.js("main", "return window.__got.length ? window.__got : null"), "the event")
        self.assertEqual(got[0]["event"], "settings_changed")
        self.assertEqual(got[0]["payload"], {"theme": "dark", "language": "system"})

    def test_launch_at_login_follows_the_autostart_file(self):
        program = self.start()
        entry = os.path.join(self.tmp, "config", "autostart", IDENTIFIER + ".desktop")

        def set_login(enabled):
            settings = program.call("get_settings")
            settings["launch_at_login"] = enabled
            return program.call("update_settings", settings=settings)["launch_at_login"]

        self.assertTrue(set_login(True))
        with open(entry) as file:
            exec_lines = [line for line in file.read().splitlines() if line.startswith("Exec=")]
        self.assertEqual(len(exec_lines), 1)
        self.assertIn(os.path.realpath(BINARY), exec_lines[0])
        self.assertTrue(exec_lines[0].endswith(" --autostart"), exec_lines[0])
        self.assertTrue(program.call("get_settings")["launch_at_login"])

        self.assertFalse(set_login(False))
        self.assertFalse(os.path.exists(entry))

        self.assertTrue(set_login(True))
        os.remove(entry)
        self.assertFalse(program.call("get_settings")["launch_at_login"])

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

    def test_a_keyboard_grab_keeps_the_panel(self):
        # Each hotkey press is such a grab (ours, on the root window): the
        # focused panel loses the focus to it for a moment, which is no loss
        # of activation, or the press would dismiss the panel and then show
        # it again.
        program = self.start()
        self.page_ready(program)
        active = lambda: program.inspect()["windows"]["main"]["active"]
        wait_for(lambda: self.shown(program) and active(), "the focused panel")
        grab = KeyboardGrab(self.desktop.display)
        try:
            wait_for(lambda: not active(), "the focus taken by the grab")
        finally:
            grab.release()
        wait_for(lambda: active() or not self.shown(program), "the grab's end")
        self.assertTrue(self.shown(program))

    def test_hotkey_change_moves_the_toggle_to_the_new_chord(self):
        program = self.start()
        self.page_ready(program)
        wait_for(lambda: self.shown(program) and program.inspect()["windows"]["main"]["active"], "the focused panel")
        settings = program.call("get_settings")
        settings["hotkey"] = "Control+Shift+J"
        program.call("update_settings", settings=settings)
        self.assertEqual(program.inspect()["hotkeys"], ["Control+Shift+J"])
        # The old chord is no longer grabbed: the focused page receives it
        # as an ordinary key, and the panel stays.
        program.js("main", "window.__keys = []; addEventListener('keydown', (e) => window.__keys.push(e.key), true);"
                           " return true")
        self.desktop.run("xdotool", "key", "ctrl+super+c")
        wait_for(lambda: "c" in program.js("main", "return window.__keys"), "the old chord reaching the page")
        self.assertTrue(self.shown(program))
        self.desktop.run("xdotool", "key", "ctrl+shift+j")
        wait_for(lambda: not self.shown(program), "the new chord hiding the panel")
        self.desktop.run("xdotool", "key", "Caps_Lock")
        try:
            self.desktop.run("xdotool", "key", "ctrl+shift+j")
            wait_for(lambda: self.shown(program), "the new chord showing the panel with CapsLock on")
        finally:
            self.desktop.run("xdotool", "key", "Caps_Lock")

    def test_status_notifier_item_clicks_toggle_the_panels(self):
        bus = SessionBus()
        self.addCleanup(bus.stop)
        bus_env = dict(self.desktop.env, DBUS_SESSION_BUS_ADDRESS=bus.address)
        watcher = LineProcess([SNI_WATCHER], bus_env)
        self.addCleanup(watcher.stop)
        watcher.expect("ready")
        program = self.start(args=("--control-stdin", "--autostart"),
                             extra_env={"DBUS_SESSION_BUS_ADDRESS": bus.address})
        service = watcher.expect("registered").split()[2]
        wait_for(lambda: program.inspect()["status_item"]["form"] == "status_notifier", "the item shown by the watcher")
        self.assertEqual(program.inspect()["status_item"]["bus_name"], service)
        properties = bus.call(service, "org.freedesktop.DBus.Properties.GetAll", "org.kde.StatusNotifierItem")
        self.assertIn("'Id': <'main-tray'>", properties)
        self.assertIn("'ItemIsMenu': <false>", properties)
        self.assertNotIn("'Menu'", properties)
        self.assertRegex(properties, r"'IconPixmap': <\[\(\d+, \d+, \[byte 0x")
        self.page_ready(program, "quick")
        # Left click (Activate) and right click (ContextMenu) at the host's
        # point both toggle the quick panel; with the "history" action the
        # main panel instead.
        cases = [
            ("org.kde.StatusNotifierItem.Activate", "quick", True),
            ("org.kde.StatusNotifierItem.ContextMenu", "quick", False),
            ("org.kde.StatusNotifierItem.ContextMenu", "quick", True),
            ("org.kde.StatusNotifierItem.Activate", "quick", False),
        ]
        for method, label, shown in cases:
            with self.subTest(method=method, shown=shown):
                bus.call(service, method, 1100, 12)
                wait_for(lambda: self.shown(program, label) == shown, f"{method} toggling {label}")
        # A host draws the item in its own window: the press of a click on it
        # dismisses the shown panel, and the Activate that follows must not
        # bring it back; the next click toggles again.
        bus.call(service, "org.kde.StatusNotifierItem.Activate", 1100, 12)
        wait_for(lambda: self.shown(program, "quick"), "Activate showing the quick panel")
        seen = program.inspect()["pointer_presses"]["seen"]
        self.desktop.run("xdotool", "mousemove", "1270", "790", "click", "1")
        wait_for(lambda: program.inspect()["pointer_presses"]["seen"] == seen + 1, "the press seen")
        self.assertFalse(self.shown(program, "quick"))
        bus.call(service, "org.kde.StatusNotifierItem.Activate", 1270, 790)
        self.assertFalse(self.shown(program, "quick"))
        bus.call(service, "org.kde.StatusNotifierItem.Activate", 1270, 790)
        wait_for(lambda: self.shown(program, "quick"), "the next Activate showing the quick panel")
        bus.call(service, "org.kde.StatusNotifierItem.ContextMenu", 1270, 790)
        wait_for(lambda: not self.shown(program, "quick"), "ContextMenu hiding the quick panel")
        settings = program.call("get_settings")
        settings["tray_click_action"] = "history"
        program.call("update_settings", settings=settings)
        bus.call(service, "org.kde.StatusNotifierItem.Activate", 1100, 12)
        wait_for(lambda: self.shown(program), "Activate showing the main panel")
        self.assertFalse(self.shown(program, "quick"))
        # The watcher going away brings the tray icon back; a new watcher
        # takes the item over again.
        watcher.stop()
        wait_for(lambda: program.inspect()["status_item"]["form"] == "status_icon", "the fallback to the tray icon")
        watcher = LineProcess([SNI_WATCHER], bus_env)
        self.addCleanup(watcher.stop)
        self.assertEqual(watcher.expect("registered").split()[2], service)
        wait_for(lambda: program.inspect()["status_item"]["form"] == "status_notifier", "the item taken over again")

    def test_a_refusing_watcher_leaves_the_tray_icon(self):
        bus = SessionBus()
        self.addCleanup(bus.stop)
        watcher = LineProcess([SNI_WATCHER, "--refuse"], dict(self.desktop.env, DBUS_SESSION_BUS_ADDRESS=bus.address))
        self.addCleanup(watcher.stop)
        watcher.expect("ready")
        program = self.start(args=("--control-stdin", "--autostart"),
                             extra_env={"DBUS_SESSION_BUS_ADDRESS": bus.address})
        watcher.expect("refused")
        wait_for(lambda: program.inspect()["status_item"]["form"] == "status_icon", "the tray icon after the refusal")

    def start_with_tray(self):
        """The test tray, then the program without a session bus (the status
        icon alone serves) with its icon docked; answers the program and the
        icon's centre as xdotool arguments."""
        tray = LineProcess([TRAY_HOST], self.desktop.env)
        self.addCleanup(tray.stop)
        tray.expect("ready")
        program = self.start(args=("--control-stdin", "--autostart"))
        tray.expect("docked")
        status = wait_for(lambda: (lambda item: item.get("icon_rect") and item)(program.inspect()["status_item"]),
                          "the icon embedded in the tray")
        self.assertEqual(status["form"], "status_icon")
        rect = status["icon_rect"]
        self.page_ready(program, "quick")
        return program, str(int(rect["x"] + rect["width"] / 2)), str(int(rect["y"] + rect["height"] / 2))

    def test_tray_icon_clicks_toggle_the_panels_without_a_watcher(self):
        program, x, y = self.start_with_tray()
        for button, shown in (("1", True), ("3", False), ("3", True)):
            with self.subTest(button=button, shown=shown):
                self.desktop.run("xdotool", "mousemove", x, y, "click", button)
                wait_for(lambda: self.shown(program, "quick") == shown, f"button {button} toggling the quick panel")
        # The quick panel opens at the icon, inside the screen.
        frame = program.inspect()["windows"]["quick"]["frame"]
        self.assertLessEqual(frame["x"] + frame["width"], 1280)
        self.assertGreaterEqual(frame["x"], 0)
        program.screenshot("quick", "quick-panel.png")
        self.desktop.run("import", "-window", "root", os.path.join(ARTIFACTS, "desktop-quick.png"))
        # A press on our own tray icon is no outside click: the main panel
        # (the "history" action) stays until the release toggles it.
        settings = program.call("get_settings")
        settings["tray_click_action"] = "history"
        program.call("update_settings", settings=settings)
        self.desktop.run("xdotool", "mousemove", x, y, "click", "1")
        wait_for(lambda: self.shown(program) and not self.shown(program, "quick"), "the main panel alone")
        presses = program.inspect()["pointer_presses"]
        self.desktop.run("xdotool", "mousedown", "1")
        try:
            wait_for(lambda: program.inspect()["pointer_presses"]["seen"] == presses["seen"] + 1, "the press seen")
            self.assertEqual(program.inspect()["pointer_presses"]["outside"], presses["outside"])
            self.assertTrue(self.shown(program))
        finally:
            self.desktop.run("xdotool", "mouseup", "1")
        wait_for(lambda: not self.shown(program), "the release hiding the main panel")

    def test_the_quick_panel_hands_over_to_the_main_panel(self):
        # The quick panel has the focus and goes; the main panel comes and gets
        # the focus a moment later from the window manager: the moment between
        # is no loss of activation that would dismiss the main panel again.
        program, x, y = self.start_with_tray()
        windows = lambda: program.inspect()["windows"]
        handovers = [
            ("the hotkey", lambda: self.desktop.run("xdotool", "key", "ctrl+super+c")),
            ("Open full history", lambda: program.js("quick", "await window.__JORVABEL_BRIDGE__.invoke("
                                                              "'show_full_panel', {}); return true")),
        ]
        for name, hand_over in handovers:
            with self.subTest(handover=name):
                self.desktop.run("xdotool", "mousemove", x, y, "click", "1")
                wait_for(lambda: windows()["quick"]["active"] and not windows()["main"]["visible"],
                         "the focused quick panel")
                hand_over()
                # On screen once its page has drawn (a dismissal would leave it hidden for good).
                wait_for(lambda: windows()["main"]["active"] and windows()["main"]["visible"],
                         "the main panel focused and on screen")
                self.assertFalse(windows()["quick"]["visible"])
                self.desktop.run("xdotool", "key", "ctrl+super+c")
                wait_for(lambda: not windows()["main"]["visible"], "the hotkey hiding the main panel")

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

    def test_web_caches_go_only_once_both_panels_stay_hidden(self):
        # A test build takes the quiet time (a minute) from the environment, and then looks every second.
        quiet = 3
        program = self.start(extra_env={"JORVABEL_TEST_PANELS_QUIET_SECONDS": str(quiet)})
        log, since = program.stderr.name, os.path.getsize(program.stderr.name)

        def drops():
            with open(log, "rb") as lines:
                lines.seek(since)
                return lines.read().count(b"web caches dropped")

        def toggle(shown):
            self.desktop.run("xdotool", "key", "ctrl+super+c")
            wait_for(lambda: self.shown(program) == shown, "the hotkey " + ("showing" if shown else "hiding"))
            return time.monotonic()

        self.page_ready(program)
        wait_for(lambda: self.shown(program), "the panel shown at start")
        # Shown for twice the quiet time and more: the caches stay.
        shown = time.monotonic()
        wait_for(lambda: time.monotonic() - shown > 2 * quiet + 1, "the panel shown for twice the quiet time")
        self.assertEqual(drops(), 0)
        for expected in (1, 2):
            with self.subTest(hidden_stretch=expected):
                hidden = toggle(False)
                wait_for(lambda: drops() == expected, "the caches dropped with both panels hidden")
                # Not before the quiet time (less the moment the hide took to be seen here).
                self.assertGreater(time.monotonic() - hidden, quiet - 1)
                # The page shows the history as before, its styles and scripts served again.
                toggle(True)
                self.page_ready(program)
                program.screenshot("main", f"main-after-cache-drop-{expected}.png")
                self.assertEqual(drops(), expected)

    def test_no_display_says_so_in_one_line(self):
        env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
        for command in ([BINARY], ["bash", os.path.join(SOURCE, "scripts", "start.sh")]):
            with self.subTest(command=command[-1]):
                result = subprocess.run(command, env=env, capture_output=True, text=True, timeout=DEADLINE)
                self.assertEqual(result.returncode, 1)
                self.assertEqual(result.stdout, "")
                self.assertEqual(len(result.stderr.strip().splitlines()), 1, result.stderr)
                self.assertIn("display", result.stderr)


if __name__ == "__main__":
    sys.exit(unittest.main())
