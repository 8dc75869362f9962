"""One way in for the pages' calls: the same table of page calls, sent to
jorvabel-headless and to the desktop program's --control-stdin on Xvfb
(started here and stopped by process id), gets the same answers byte for
byte, and the answers are the ones a page must get."""

import json
import os
import shutil
import subprocess
import tempfile
import unittest

from xsession import Lines, end_driven, private_env, start_xvfb, terminate

DESKTOP = os.environ["JORVABEL_DESKTOP"]
HEADLESS = os.environ["JORVABEL_HEADLESS"]

DUPLICATE_PAGE = "invalid args `request` for command `query_history`: duplicate field `page`"
REPEATED_ARGS = '{"cmd":"query_history","args":{"request":{"query":"","page":1,"page":1,"page_size":10}}}'
DEEP = '{"cmd":"get_settings","args":{"a":' + "[" * 200 + "]" * 200 + "}}"


def message(ident, text, window="main"):
    """A line carrying a bridge message exactly as a page posts it."""
    return json.dumps({"id": ident, "window": window, "message": text})


# (line, what the answer must hold: ("ok", value), ("err", value) or ("err_starts", text)).
CASES = [
    # A repeated key inside `args` is refused, naming the field, whichever way the message comes.
    ('{"id":1,"cmd":"query_history","args":{"request":{"query":"","page":1,"page":1,"page_size":10}}}',
     ("err", DUPLICATE_PAGE)),
    (message(2, REPEATED_ARGS), ("err", DUPLICATE_PAGE)),
    # A repeated top-level key of the message: nothing runs.
    (message(3, '{"cmd":"get_settings","cmd":"quit_app","args":{}}'),
     ("err", "invalid args for bridge message: duplicate field `cmd` at line 1 column 29")),
    ('{"id":4,"cmd":"get_settings","args":{},"args":{"x":1}}',
     ("err", "invalid args for bridge message: duplicate field `args` at line 1 column 47")),
    # Malformed JSON and nesting past the limit are answered, never run with {}.
    (message(5, '{"cmd":"get_settings","args":{'), ("err_starts", "invalid args for bridge message: ")),
    (message(6, DEEP), ("err", "invalid args for bridge message: nesting deeper than 128 levels at line 1 column 161")),
    (message(7, '["get_settings"]'),
     ("err", "invalid args for bridge message: invalid type: sequence, expected a map at line 1 column 1")),
    (message(8, '{"args":{}}'), ("err", "invalid args for bridge message: missing field `cmd` at line 1 column 1")),
    # The shell's own commands, under the calling window's grants.
    ('{"id":9,"cmd":"plugin:app|version","args":{}}', ("ok", "0.13.0")),
    (message(10, '{"cmd":"plugin:app|version","args":{}}'), ("ok", "0.13.0")),
    (message(11, '{"cmd":"plugin:event|emit","args":{"event":"x","payload":1}}', "quick"),
     ("err", "Command plugin:event|emit not allowed by ACL")),
    ('{"id":12,"window":"quick","cmd":"plugin:app|version","args":{}}',
     ("err", "Command plugin:app|version not allowed by ACL")),
    (message(13, '{"cmd":"plugin:event|listen","args":{"event":"history_changed"}}', "quick"), ("ok", None)),
    (message(14, '{"cmd":"plugin:updater|download","args":{}}'), ("err", "plugin:updater|download is not available")),
    (message(15, '{"cmd":"plugin:window|close","args":{}}'), ("err", "Command plugin:window|close not allowed by ACL")),
    # The program's commands.
    (message(16, '{"cmd":"no_such_command","args":{}}'), ("err", "Command no_such_command not found")),
    ('{"id":17,"cmd":"query_history","args":{"request":{"query":"","page":1,"page_size":10}}}',
     ("ok", {"items": [], "page": 1, "page_size": 10, "total": 0, "total_pages": 0})),
    (message(18, '{"cmd":"get_clip","args":{}}'),
     ("err", "invalid args `id` for command `get_clip`: command get_clip missing required key id")),
]


class Driven:
    """A driver whose standard output is kept line by line, as written."""

    def __init__(self, args, env, stderr_path):
        self.stderr = open(stderr_path, "w")
        self.proc = subprocess.Popen(args, env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=self.stderr, text=True)
        self.lines = Lines(args[0], self.proc.stdout)
        self.lines.next(lambda line: '"ready":true' in line, "ready line")

    def answers(self, lines):
        """Sends every line, then gives each answer's text by id."""
        for line in lines:
            self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()
        found = {}
        while len(found) < len(lines):
            text = self.lines.next(lambda line: not line.startswith('{"event"'), "answer")
            found[json.loads(text)["id"]] = text
        return found

    def stop(self):
        end_driven(self.proc)
        self.stderr.close()


class SameAnswers(unittest.TestCase):
    def test_the_same_page_calls_get_the_same_answers_from_both_programs(self):
        tmp = tempfile.mkdtemp(prefix="jorvabel-router-")
        self.addCleanup(shutil.rmtree, tmp, True)
        artifacts = os.environ.get("JORVABEL_ARTIFACTS", tmp)
        os.makedirs(artifacts, exist_ok=True)
        xvfb, display = start_xvfb()
        self.addCleanup(terminate, xvfb)
        lines = [line for line, _ in CASES]
        answers = {}
        for name, args, display in (("headless", [HEADLESS], None),
                                    ("desktop", [DESKTOP, "--control-stdin"], display)):
            env = private_env(os.path.join(tmp, name), dict(os.environ, DISPLAY=display or ""))
            program = Driven(args, env, os.path.join(artifacts, f"router-{name}.stderr"))
            try:
                answers[name] = program.answers(lines)
            finally:
                program.stop()
        for line, (kind, expected) in CASES:
            ident = json.loads(line)["id"]
            with self.subTest(line=line):
                self.assertEqual(answers["headless"][ident], answers["desktop"][ident])
                answer = json.loads(answers["headless"][ident])
                if kind == "ok":
                    self.assertEqual(answer, {"id": ident, "ok": expected})
                elif kind == "err":
                    self.assertEqual(answer, {"id": ident, "err": expected})
                else:
                    self.assertTrue(answer["err"].startswith(expected), answer)


if __name__ == "__main__":
    unittest.main()
