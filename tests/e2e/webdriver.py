"""A small WebDriver client: the W3C protocol's HTTP JSON calls that the
journeys use, spoken to WebKitWebDriver with urllib (no pip packages)."""

import base64
import ctypes
import json
import os
import socket
import subprocess
import time
import urllib.error
import urllib.request

ELEMENT = "element-6066-11e4-a52e-4f735466cecf"


class WebDriverError(Exception):
    def __init__(self, status, error, message):
        super().__init__(f"{status} {error}: {message}")
        self.error = error


def _end_with_parent():
    """In the child: ends it when the test process ends, even when the test
    is killed (a ctest timeout) and cannot stop it itself."""
    ctypes.CDLL(None, use_errno=True).prctl(1, 15)  # PR_SET_PDEATHSIG, SIGTERM


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def wait_for(condition, what, deadline=20.0, interval=0.05):
    """Polls `condition` until it returns something true, or fails naming `what`."""
    end = time.monotonic() + deadline
    last = None
    while time.monotonic() < end:
        try:
            value = condition()
        except WebDriverError as error:  # a page between two renders
            value, last = None, error
        if value:
            return value
        time.sleep(interval)
    raise AssertionError(f"timed out after {deadline:.0f} s waiting for {what}" + (f" (last: {last})" if last else ""))


class Driver:
    """One WebKitWebDriver process on a free local port, started with `env`
    (which the program it launches inherits) and stopped by its process id."""

    def __init__(self, env, log_path, target=None):
        """target: the inspector address of a program already running (its
        WEBKIT_INSPECTOR_SERVER), which `attach` then drives."""
        self.port = free_port()
        self.log = open(log_path, "ab")
        command = ["WebKitWebDriver", f"--port={self.port}", "--host=local"] + ([f"--target={target}"] if target else [])
        self.proc = subprocess.Popen(command, env=env,
                                     stdout=self.log, stderr=subprocess.STDOUT, preexec_fn=_end_with_parent)
        self.base = f"http://127.0.0.1:{self.port}"
        # A guard against a hang, wide enough for a loaded two-core machine.
        wait_for(self._ready, "WebKitWebDriver to listen", deadline=60)

    def _ready(self):
        if self.proc.poll() is not None:
            raise AssertionError(f"WebKitWebDriver exited with {self.proc.returncode}")
        try:
            return self.call("GET", "/status").get("ready")
        except OSError:
            return False

    def call(self, method, path, body=None, timeout=60):
        data = None if body is None else json.dumps(body).encode()
        request = urllib.request.Request(self.base + path, data=data, method=method,
                                         headers={"Content-Type": "application/json; charset=utf-8"})
        try:
            with urllib.request.urlopen(request, timeout=timeout) as response:
                return json.load(response)["value"]
        except urllib.error.HTTPError as failure:
            value = json.load(failure).get("value", {})
            raise WebDriverError(failure.code, value.get("error"), value.get("message")) from None

    def session(self, binary, args):
        """Starts `binary` with `args` through a new session."""
        capabilities = {"alwaysMatch": {"webkitgtk:browserOptions": {"binary": binary, "args": list(args)}}}
        value = self.call("POST", "/session", {"capabilities": capabilities})
        return Session(self, value["sessionId"])

    def attach(self):
        """A session with the program at the driver's target."""
        value = self.call("POST", "/session", {"capabilities": {"alwaysMatch": {}}})
        return Session(self, value["sessionId"])

    def children(self):
        """Process ids of the driver's children (the program it launched)."""
        found = []
        task = f"/proc/{self.proc.pid}/task"
        try:
            for tid in os.listdir(task):
                with open(f"{task}/{tid}/children") as listing:
                    found += [int(pid) for pid in listing.read().split()]
        except FileNotFoundError:
            pass
        return found

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.log.close()


class Session:
    def __init__(self, driver, session_id):
        self.driver = driver
        self.path = f"/session/{session_id}"

    def call(self, method, path, body=None):
        return self.driver.call(method, self.path + path, body)

    # Windows: one handle per panel's web view.
    def window_handles(self):
        return self.call("GET", "/window/handles")

    def switch_to(self, handle):
        self.call("POST", "/window", {"handle": handle})

    # Scripts run in the current window's page; `script` is a function body.
    def run(self, script, *args):
        return self.call("POST", "/execute/sync", {"script": script, "args": list(args)})

    def run_async(self, script, *args):
        """`script` is the body of an async function; its result is returned."""
        body = ("const done = arguments[arguments.length - 1];"
                f"(async (...args) => {{ {script} }})(...Array.from(arguments).slice(0, -1))"
                ".then(done, (error) => done({__error: String(error && error.code || error)}));")
        return self.call("POST", "/execute/async", {"script": body, "args": list(args)})

    # Elements: ids as found, or element references a script returned.
    @staticmethod
    def _id(element):
        return element[ELEMENT] if isinstance(element, dict) else element

    def find_all(self, css):
        """Element references, usable in calls and as script arguments."""
        return self.call("POST", "/elements", {"using": "css selector", "value": css})

    def find(self, css):
        found = self.find_all(css)
        return found[0] if found else None

    def click(self, element):
        self.call("POST", f"/element/{self._id(element)}/click", {})

    def text(self, element):
        return self.call("GET", f"/element/{self._id(element)}/text")

    def type_into(self, element, text):
        self.call("POST", f"/element/{self._id(element)}/value", {"text": text})

    def clear(self, element):
        self.call("POST", f"/element/{self._id(element)}/clear", {})

    def press(self, *keys):
        """Key presses to the element with the focus; each key a character or
        a WebDriver key code ("\ue00c" Escape, "\ue007" Enter...)."""
        steps = [step for k in keys for step in ({"type": "keyDown", "value": k}, {"type": "keyUp", "value": k})]
        self.call("POST", "/actions", {"actions": [{"type": "key", "id": "keyboard", "actions": steps}]})
        self.call("DELETE", "/actions")

    def screenshot(self, path):
        with open(path, "wb") as out:
            out.write(base64.b64decode(self.call("GET", "/screenshot")))

    def close(self):
        try:
            self.driver.call("DELETE", self.path, timeout=30)
        except (WebDriverError, OSError):
            pass
