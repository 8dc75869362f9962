-- A history database as schema version 4 left it: clips have no last_used_at
-- and no sort_at, the history order index is on created_at, created_at keeps
-- the offset of the machine that captured the clip, content type 'code' still
-- exists, and the full-text table uses the default tokenizer.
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
    metadata_json TEXT NOT NULL DEFAULT '{}'
);
CREATE INDEX idx_clips_order ON clips(created_at DESC, id DESC);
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
    source_name
);
CREATE TABLE settings (
    key TEXT PRIMARY KEY,
    value_json TEXT NOT NULL
);

INSERT INTO clips (id, content_type, plain_text, preview, source_id, source_name, created_at, content_hash, byte_size, metadata_json) VALUES
    ('01900000-0000-7000-8000-000000000401', 'text', 'hello world', 'hello world', 'org.example.editor', 'Editor',
     '2024-05-01T17:30:00+08:00', 'hash-401', 29, '{"char_count":11}'),
    ('01900000-0000-7000-8000-000000000402', 'link', 'https://example.com/a', 'https://example.com/a', NULL, NULL,
     '2024-05-01T04:45:10.25-05:00', 'hash-402', 21, '{"char_count":21}'),
    ('01900000-0000-7000-8000-000000000403', 'image', NULL, 'Image 2x1', 'org.example.paint', 'Paint',
     '2024-05-02T00:00:00.123456789Z', 'hash-403', 8, '{"width":2,"height":1}'),
    ('01900000-0000-7000-8000-000000000404', 'code', 'let x = 1;', 'let x = 1;', 'org.example.editor', 'Editor',
     '2024-05-02T08:00:00.000001+00:00', 'hash-404', 10, '{"char_count":10}');

INSERT INTO clip_flavors (clip_id, format, inline_data, byte_size) VALUES
    ('01900000-0000-7000-8000-000000000401', 'text/plain', CAST('hello world' AS BLOB), 11),
    ('01900000-0000-7000-8000-000000000401', 'text/html', CAST('<p>hello world</p>' AS BLOB), 18),
    ('01900000-0000-7000-8000-000000000402', 'text/plain', CAST('https://example.com/a' AS BLOB), 21),
    ('01900000-0000-7000-8000-000000000403', 'image/png', X'89504E470D0A1A0A', 8),
    ('01900000-0000-7000-8000-000000000404', 'text/plain', CAST('let x = 1;' AS BLOB), 10);

INSERT INTO clips_fts (clip_id, plain_text, preview, source_name)
    SELECT id, plain_text, preview, source_name FROM clips;

INSERT INTO settings (key, value_json) VALUES
    ('app', '{"retention_days":30,"history_limit":500,"hotkey":"Control+Command+V"}'),
    ('onboarding', '{"completed":true}');

PRAGMA user_version = 4;
COMMIT;
