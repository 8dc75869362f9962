"""The main-thread bridge's bound, seen from outside: a job the busy main
thread has not started within 500 ms is dropped and never runs."""

import time
import unittest

from jorvabel_headless import Headless


class Bridge(unittest.TestCase):
    def test_a_timed_out_hide_is_dropped(self):
        with Headless() as h:
            self.assertTrue(h.inspect()["windows"]["main"]["visible"])
            self.assertTrue(h.ctl("block_main", ms=5000).ok)  # answered once the main thread is held
            start = time.monotonic()
            reply = h.ctl("bg_hide", window="main")
            elapsed = time.monotonic() - start
            self.assertEqual((reply.ok, reply.value), (False, "failed to receive message"))
            # Dropped at its half-second limit, well before the block ends (the
            # margin absorbs a loaded machine).
            self.assertGreaterEqual(elapsed, 0.45)
            self.assertLess(elapsed, 4.0)
            # inspect runs on the main thread, so it answers after the block.
            self.assertTrue(h.inspect()["windows"]["main"]["visible"])
            h.close()
            self.assertFalse(any("main panel hidden" in l for l in h.dirs.log_lines()))


if __name__ == "__main__":
    unittest.main()
