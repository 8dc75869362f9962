"""The page's restart ("plugin:process|restart") through a copy of
jorvabel-headless: the process replaces itself (same pid, standard input and
output kept, a new ready line), drops --autostart, gives up every lock on the
way, and a failed exec leaves the program answering."""

import os
import shutil
import stat
import subprocess
import unittest

from jorvabel_headless import Dirs, Headless, binary

O_CLOEXEC = 0o2000000
RESTART = "plugin:process|restart"


def descriptors(pid):
    """{fd: (target, flags)} of every descriptor above standard error."""
    found = {}
    for name in os.listdir(f"/proc/{pid}/fd"):
        fd = int(name)
        if fd <= 2:
            continue
        try:
            target = os.readlink(f"/proc/{pid}/fd/{name}")
            with open(f"/proc/{pid}/fdinfo/{name}") as info:
                flags = next(int(line.split()[1], 8) for line in info if line.startswith("flags:"))
        except FileNotFoundError:  # closed while we looked
            continue
        found[fd] = (target, flags)
    return found


def socket_inodes(path):
    """The inodes of the unix sockets bound to `path` (from /proc/net/unix)."""
    with open("/proc/net/unix") as table:
        return {f"socket:[{fields[6]}]" for fields in (line.split() for line in table) if fields[-1] == path}


class Restart(unittest.TestCase):
    def setUp(self):
        self.dirs = Dirs()
        self.addCleanup(self.dirs.cleanup)
        self.program = os.path.join(self.dirs.root, "bin", "jorvabel-headless")
        os.makedirs(os.path.dirname(self.program))
        shutil.copy(binary(), self.program)
        os.chmod(self.program, stat.S_IRWXU)
        self.headless = Headless(self.dirs, args=("--autostart",), program=self.program)
        self.addCleanup(self.headless.close)

    def session_lines(self):
        return [line for line in self.dirs.log_lines() if "Jorvabel session start" in line]

    def test_every_lock_and_log_descriptor_is_closed_by_an_exec(self):
        h = self.headless
        found = descriptors(h.proc.pid)
        sock = os.path.join(self.dirs.runtime_dir, "com.jorvabel.app.sock")
        wanted = {
            "jorvabel.db": self.dirs.database_path,
            "its lock": self.dirs.database_path + ".lock",
            "single-instance lock": os.path.join(self.dirs.runtime_dir, "com.jorvabel.app.lock"),
            "Jorvabel.log": self.dirs.log_path,
        }
        for what, path in wanted.items():
            with self.subTest(what=what):
                flags = [f for target, f in found.values() if target == path]
                self.assertTrue(flags, f"{what} is open")
                self.assertTrue(all(f & O_CLOEXEC for f in flags), f"{what} is close-on-exec")
        with self.subTest(what="single-instance socket"):
            inodes = socket_inodes(sock)
            flags = [f for target, f in found.values() if target in inodes]
            self.assertTrue(flags, "the listening socket is open")
            self.assertTrue(all(f & O_CLOEXEC for f in flags))
        # None at all would pass to the new image or to a child.
        inherited = {fd: target for fd, (target, flags) in found.items() if not flags & O_CLOEXEC}
        self.assertEqual(inherited, {})

    def test_the_same_process_starts_again_interactively(self):
        h = self.headless
        pid = h.proc.pid
        self.assertEqual(len(self.session_lines()), 1)
        h.wait_log("autostart launch: keeping panel hidden")
        # A line sent right behind the restart is read by the new image.
        h.send_raw('{"id":"r","cmd":"%s"}\n{"id":"v","cmd":"plugin:app|version"}' % RESTART)
        self.assertEqual(h.wait_ready(count=2), {"ready": True, "mode": "normal"})
        self.assertEqual(h.answer("v").value, "0.13.0")
        self.assertIsNone(h.proc.poll())
        self.assertEqual(h.proc.pid, pid)
        with open(f"/proc/{pid}/cmdline", "rb") as cmdline:
            self.assertEqual(cmdline.read().split(b"\0")[:-1], [self.program.encode()])
        lines = self.dirs.log_lines()
        sessions = [i for i, line in enumerate(lines) if "Jorvabel session start" in line]
        self.assertEqual(len(sessions), 2)
        self.assertTrue(any("interactive launch: showing panel" in line for line in lines[sessions[1]:]))
        self.assertTrue(h.inspect()["windows"]["main"]["visible"])
        # The new image holds the single-instance guard again: a second
        # launch hands over and ends.
        second = subprocess.run([self.program], env=self.dirs.env(), cwd=self.dirs.root,
                                stdin=subprocess.DEVNULL, capture_output=True, timeout=20)
        self.assertEqual(second.returncode, 0, second.stderr[-400:])
        self.assertEqual(h.call("plugin:app|version").value, "0.13.0")

    def test_a_failed_exec_is_answered_and_the_program_goes_on(self):
        h = self.headless
        os.remove(self.program)
        reply = h.call(RESTART)
        self.assertEqual((reply.ok, reply.value),
                         (False, f"cannot restart {self.program}: No such file or directory"))
        self.assertEqual(h.call("plugin:app|version").value, "0.13.0")
        self.assertEqual(h.call("get_settings").ok, True)
        self.assertEqual(len([line for line in h._other if "ready" in line]), 1)
        # Refused to the other windows, before anything is tried.
        for window in ("quick", "permission-guide"):
            with self.subTest(window=window):
                reply = h.call(RESTART, window=window)
                self.assertEqual(reply.value, f"Command {RESTART} not allowed by ACL")


if __name__ == "__main__":
    unittest.main()
