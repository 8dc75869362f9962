"""A black-box line fuzzer of jorvabel-headless: for a bounded time it sends
generated lines (calls with random names, windows and arguments; objects
that are no call; lines broken on purpose; random bytes; blank lines) and
accounts for every answer. Each line that is a JSON object with an id is
answered exactly once with that id; each line that is not one JSON object is
answered exactly once with a null id; blank lines get no answer. The program
must end with status 0 when its input ends, and its standard error must hold
no sanitizer report.

    headless_lines.py [--seconds N] [--seed N]   (JORVABEL_HEADLESS names the program)
"""

import argparse
import collections
import json
import os
import random
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "headless"))
from jorvabel_headless import Dirs, binary  # noqa: E402

# Commands that end the program, replace it or wait on the network are left out:
# the run must end only when its input does.
COMMANDS = [
    "clear_history", "copy_clip", "delete_clip", "get_clip", "get_clip_asset", "get_clip_file_asset",
    "get_clip_page", "get_clip_thumbnail", "get_history_facets", "get_onboarding_state",
    "get_preview_capability", "get_runtime_mode", "get_settings", "get_source_app_icon", "get_startup_failure",
    "hide_panel", "open_clip_link", "open_log_dir", "preview_clip", "preview_onboarding_example",
    "query_history", "record_update_check", "save_onboarding_state", "set_clip_favorite",
    "set_hotkey_recording", "set_quick_selection", "show_full_panel", "skip_update_version", "update_settings",
    "plugin:window|hide", "no_such_command", "",
]
WINDOWS = [None, "main", "preview", "guide", "settings", "", 7]
KEYS = ["id", "index", "example", "open", "query", "page", "page_size", "settings", "state", "favorite",
        "recording", "version", "content_type", "favorites_only", "hotkey", "theme", "visited_steps", "x"]
NOT_NEWLINE = [c for c in range(256) if c != 10]
SANITIZER_REPORTS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:")


class Lines:
    """Makes the lines and remembers what each must be answered with."""

    def __init__(self, rng):
        self.rng = rng
        self.next_id = 1
        self.expected = collections.Counter()  # json of an id -> answers due
        self.malformed = 0

    def value(self, depth=0):
        r = self.rng
        kinds = ["int", "str", "bool", "null", "float"] + (["list", "obj"] if depth < 4 else [])
        kind = r.choice(kinds)
        if kind == "int":
            return r.choice([0, 1, -1, 2**32, 2**64 - 1, -(2**63), r.randint(-1000, 1000)])
        if kind == "str":
            return r.choice(["", "main", "text", "image", "x" * r.randint(0, 300), "\u00e9\u4e2d\U0001f600",
                             "/tmp/../etc", "file:///a", "{01900000-0000-7000-8000-000000000003}",
                             str(r.randint(0, 99))])
        if kind == "bool":
            return r.random() < 0.5
        if kind == "null":
            return None
        if kind == "float":
            return r.choice([0.5, -0.0, 1e300, 3.0])
        if kind == "list":
            return [self.value(depth + 1) for _ in range(r.randint(0, 4))]
        return {r.choice(KEYS): self.value(depth + 1) for _ in range(r.randint(0, 5))}

    def fresh_id(self):
        n = self.next_id
        self.next_id += 1
        return n if self.rng.random() < 0.6 else self.rng.choice([f"s{n}", {"n": n}, [n, "x"]])

    def call(self):
        r = self.rng
        line = {"id": self.fresh_id()}
        shape = r.random()
        if shape < 0.75:
            line["cmd"] = r.choice(COMMANDS)
            window = r.choice(WINDOWS)
            if window is not None:
                line["window"] = window
            if r.random() < 0.8:
                line["args"] = self.value() if r.random() < 0.3 else {k: self.value(1) for k in r.sample(KEYS, 3)}
        elif shape < 0.85:
            line["ctl"] = r.choice(["no_such_verb", "inspect", "preview_window", "", 5])
        else:
            line[r.choice(["cmd", "ctl"])] = self.value()  # not a text
            if r.random() < 0.5:
                line.pop("cmd", None)
                line.pop("ctl", None)
        self.expected[json.dumps(line["id"], sort_keys=True)] += 1
        return json.dumps(line, ensure_ascii=r.random() < 0.5).encode()

    def broken(self):
        """A line that is not one JSON object, whatever it holds."""
        r = self.rng
        self.malformed += 1
        base = json.dumps({"id": 0, "cmd": r.choice(COMMANDS), "args": self.value()}).encode()
        how = r.randrange(6)
        if how == 0:
            return base[: r.randint(1, len(base) - 1)]  # a prefix of an object is never a value
        if how == 1:
            at = r.randint(0, len(base))
            return base[:at] + b"\0" + base[at:]
        if how == 2:
            at = r.randint(1, len(base) - 1)
            return base[:at] + r.choice([b"\xff", b"\xc3", b"\xed\xa0\x80"]) + base[at:]
        if how == 3:
            return base + r.choice([b"x", b",", b"}", b"{}", b"\0", b" 1"])
        if how == 4:
            return r.choice([b"[1]", b"\"call\"", b"3", b"null", b"true", json.dumps([self.value(1)]).encode()])
        first = bytes([r.choice(b"[]\"0123456789tfnx,:\\")])  # never blank, never an object
        return first + bytes(r.choice(NOT_NEWLINE) for _ in range(r.randint(0, 60)))

    def next(self):
        p = self.rng.random()
        if p < 0.6:
            return self.call()
        if p < 0.97:
            return self.broken()
        return b""


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--seconds", type=float, default=float(os.environ.get("JORVABEL_FUZZ_SECONDS", "20")))
    parser.add_argument("--seed", type=int, default=int(os.environ.get("JORVABEL_FUZZ_SEED", "23")))
    options = parser.parse_args()

    dirs = Dirs()
    proc = subprocess.Popen([binary()], stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            env=dirs.env(), cwd=dirs.root)
    answers = collections.Counter()
    null_answers = []
    unreadable = []
    ready = threading.Event()

    def read_out():
        for raw in proc.stdout:
            try:
                line = json.loads(raw)
            except ValueError:
                unreadable.append(raw)
                continue
            if line.get("ready"):
                ready.set()
            elif "id" in line and ("ok" in line or "err" in line):
                if line["id"] is None:
                    null_answers.append(line)
                else:
                    answers[json.dumps(line["id"], sort_keys=True)] += 1

    stderr_tail = collections.deque(maxlen=400)
    reports = []

    def read_err():
        for raw in proc.stderr:
            text = raw.decode(errors="replace")
            stderr_tail.append(text)
            if any(r in text for r in SANITIZER_REPORTS):
                reports.append(text)

    threads = [threading.Thread(target=read_out, daemon=True), threading.Thread(target=read_err, daemon=True)]
    for t in threads:
        t.start()
    if not ready.wait(60):
        proc.kill()
        sys.exit("no ready line within 60 s:\n" + "".join(stderr_tail))

    lines = Lines(random.Random(options.seed))
    sent = 0
    end = time.monotonic() + options.seconds
    try:
        while time.monotonic() < end:
            for _ in range(50):
                proc.stdin.write(lines.next() + b"\n")
                sent += 1
            proc.stdin.flush()
        proc.stdin.close()
    except BrokenPipeError:
        pass
    try:
        status = proc.wait(120)
    except subprocess.TimeoutExpired:
        proc.kill()
        status = "killed after 120 s"
    for t in threads:
        t.join(10)

    faults = []
    if status != 0:
        faults.append(f"exit status {status}")
    if reports:
        faults.append("sanitizer report:\n" + "".join(stderr_tail))
    if unreadable:
        faults.append(f"{len(unreadable)} output lines are not JSON, first {unreadable[0][:200]!r}")
    missing = {k: n - answers[k] for k, n in lines.expected.items() if answers[k] < n}
    extra = {k: n - lines.expected[k] for k, n in answers.items() if n > lines.expected[k]}
    if missing:
        faults.append(f"{len(missing)} ids unanswered, e.g. {list(missing)[:5]}")
    if extra:
        faults.append(f"{len(extra)} ids answered more than once or never sent, e.g. {list(extra)[:5]}")
    if len(null_answers) != lines.malformed:
        faults.append(f"{lines.malformed} malformed lines, {len(null_answers)} answers with a null id")
    print(f"lines sent {sent}: {sum(lines.expected.values())} calls answered {sum(answers.values())}, "
          f"{lines.malformed} malformed answered {len(null_answers)} (seed {options.seed}, "
          f"{options.seconds:g} s)")
    dirs.cleanup()
    if faults:
        print("\n".join(faults))
        sys.exit(1)


if __name__ == "__main__":
    main()
