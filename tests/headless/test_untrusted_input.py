"""Input from outside the program that tries to get past its readers: NUL
bytes in lines, dot segments and relative entries in file clips, links in
the preview folder."""

import unittest

from jorvabel_headless import Headless


class LineReader(unittest.TestCase):
    def test_a_nul_byte_after_a_complete_call_refuses_the_line_at_its_position(self):
        with Headless() as h:
            h.send_raw('{"id":2,"cmd":"get_runtime_mode"}\0x')
            reply = h.answer(None)
            self.assertFalse(reply.ok)
            self.assertEqual(reply.value, "malformed line: unexpected NUL byte at line 1 column 34")
            # The call before the NUL never ran: id 2 has no answer, and the
            # next line is served as usual.
            self.assertTrue(h.call("get_runtime_mode").ok)
            self.assertNotIn("2", h._answers)


if __name__ == "__main__":
    unittest.main()
