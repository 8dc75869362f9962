"""Retention over more clips than one SQLite statement may name: with the
host-parameter limit lowered to 50, a capture over a history limit of 100
deletes 300 of 400 non-favourites in one pass."""

import json
import os
import sqlite3
import subprocess
import unittest

from jorvabel_headless import Dirs, Headless

from test_assets_and_preview import Store


class Retention(unittest.TestCase):
    def test_retention_splits_long_id_lists(self):
        dirs = Dirs()
        store = Store(dirs)
        ids = []
        for i in range(401):
            ids.append(store.add("text", f"clip {i}", [("text/plain", f"clip {i}".encode())], plain_text=f"clip {i}",
                                 captured_at=f"2025-01-01T00:{i // 60:02d}:{i % 60:02d}Z"))
        favourites = ids[:2]
        stored = subprocess.run([os.environ["JORVABEL_STORE_TOOL"], "settings-get", dirs.database_path],
                                capture_output=True, check=True).stdout
        record = json.dumps({**json.loads(stored), "history_limit": 100, "retention_days": None})
        with sqlite3.connect(dirs.database_path) as db:
            db.executemany("UPDATE clips SET favorited_at = '2025-02-01T00:00:00.000000Z' WHERE id = ?",
                           [(i,) for i in favourites])
            db.execute("INSERT OR REPLACE INTO settings (key, value_json) VALUES ('app', ?)", (record,))
        with Headless(dirs) as h:
            self.assertTrue(h.ctl("sqlite_limit", variables=50).ok)
            h.copy("the newest", type="text/plain")
        with sqlite3.connect(dirs.database_path) as db:
            kept = {row[0] for row in db.execute("SELECT id FROM clips")}
        # 399 stored non-favourites and the new one: 300 go, the newest 100 and both favourites stay.
        self.assertEqual(len(kept), 102)
        self.assertTrue(set(favourites) <= kept)
        self.assertTrue(set(ids[-99:]) <= kept)
        dirs.cleanup()


if __name__ == "__main__":
    unittest.main()
