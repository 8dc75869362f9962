-- A history database as schema version 6 left it: sort_at exists and orders
-- the history (a clip used without moving to the top has sort_at before its
-- last_used_at), and the full-text table still uses the default tokenizer.
-- Its rows have drifted from clips (a stale preview, a missing clip, a row of
-- a deleted clip), which the rebuild to the trigram table must not carry over.
BEGIN;
CREATE TABLE clips (
    id TEXT PRIMARY KEY,
    content_type TEXT NOT NULL CHECK (content_type IN ('text', 'link', 'color', 'image', 'file', 'code')),
    plain_text TEXT,
    preview TEXT NOT NULL,
    source_id TEXT,
    source_name TEXT,
    created_at TEXT NOT NULL,
    content_hash TEXT NOT NULL,
    byte_size INTEGER NOT NULL DEFAULT 0,
    metadata_json TEXT NOT NULL DEFAULT '{}',
    last_used_at TEXT NOT NULL DEFAULT '',
    sort_at TEXT NOT NULL DEFAULT ''
);
CREATE INDEX idx_clips_order ON clips(sort_at DESC, id DESC);
CREATE INDEX idx_clips_hash_created ON clips(content_hash, created_at DESC);
CREATE TABLE clip_flavors (
    clip_id TEXT NOT NULL REFERENCES clips(id) ON DELETE CASCADE,
    format TEXT NOT NULL,
    inline_data BLOB,
    blob_path TEXT,
    byte_size INTEGER NOT NULL,
    PRIMARY KEY (clip_id, format),
    CHECK ((inline_data IS NULL) <> (blob_path IS NULL))
);
CREATE VIRTUAL TABLE clips_fts USING fts5(
    clip_id UNINDEXED,
    plain_text,
    preview,
    source_name,
    tokenize = 'unicode61'
);
CREATE TABLE settings (
    key TEXT PRIMARY KEY,
    value_json TEXT NOT NULL
);

INSERT INTO clips (id, content_type, plain_text, preview, source_id, source_name, created_at, last_used_at, sort_at, content_hash, byte_size, metadata_json) VALUES
    ('01900000-0000-7000-8000-000000000601', 'text', 'alpha beta', 'alpha beta', 'org.example.notes', 'Notes',
     '2024-07-01T08:00:00.000000Z', '2024-07-05T09:00:00.000000Z', '2024-07-02T08:00:00.000000Z', 'hash-601', 10, '{"char_count":10}'),
    ('01900000-0000-7000-8000-000000000602', 'link', 'https://example.org/docs', 'https://example.org/docs', 'org.example.browser', 'Browser',
     '2024-07-03T08:00:00.000000Z', '2024-07-03T08:00:00.000000Z', '2024-07-03T08:00:00.000000Z', 'hash-602', 24, '{"char_count":24}'),
    ('01900000-0000-7000-8000-000000000603', 'text', 'gamma delta', 'gamma delta', NULL, NULL,
     '2024-07-04T08:00:00.000000Z', '2024-07-04T08:00:00.000000Z', '2024-07-04T08:00:00.000000Z', 'hash-603', 11, '{"char_count":11}');

INSERT INTO clip_flavors (clip_id, format, inline_data, byte_size) VALUES
    ('01900000-0000-7000-8000-000000000601', 'text/plain', CAST('alpha beta' AS BLOB), 10),
    ('01900000-0000-7000-8000-000000000602', 'text/plain', CAST('https://example.org/docs' AS BLOB), 24),
    ('01900000-0000-7000-8000-000000000603', 'text/plain', CAST('gamma delta' AS BLOB), 11);

INSERT INTO clips_fts (clip_id, plain_text, preview, source_name) VALUES
    ('01900000-0000-7000-8000-000000000601', 'alpha', 'stale preview', 'Notes'),
    ('01900000-0000-7000-8000-000000000602', 'https://example.org/docs', 'https://example.org/docs', 'Browser'),
    ('01900000-0000-7000-8000-000000000699', 'deleted clip', 'deleted clip', NULL);

INSERT INTO settings (key, value_json) VALUES
    ('app', '{"retention_days":90,"theme":"dark"}');

PRAGMA user_version = 6;
COMMIT;
