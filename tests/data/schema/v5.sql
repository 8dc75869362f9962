-- A history database as schema version 5 left it: last_used_at exists and
-- orders the history, created_at is stored in UTC, there is no sort_at yet,
-- and the full-text table uses the default tokenizer.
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
    last_used_at TEXT NOT NULL DEFAULT ''
);
CREATE INDEX idx_clips_order ON clips(last_used_at DESC, id DESC);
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

INSERT INTO clips (id, content_type, plain_text, preview, source_id, source_name, created_at, last_used_at, content_hash, byte_size, metadata_json) VALUES
    ('01900000-0000-7000-8000-000000000501', 'text', 'first note', 'first note', 'org.example.notes', 'Notes',
     '2024-06-01T10:00:00.000000Z', '2024-06-03T12:00:00.500000Z', 'hash-501', 10, '{"char_count":10}'),
    ('01900000-0000-7000-8000-000000000502', 'color', '#ff8800', '#ff8800', NULL, NULL,
     '2024-06-02T11:11:11.111111Z', '2024-06-02T11:11:11.111111Z', 'hash-502', 7, '{"char_count":7}'),
    ('01900000-0000-7000-8000-000000000503', 'file', '/home/user/report.pdf', 'report.pdf', 'org.example.files', 'Files',
     '2024-06-02T12:00:00.000000Z', '2024-06-02T12:30:00.000000Z', 'hash-503', 25,
     '{"files":["/home/user/report.pdf"],"file_sizes":[1234]}');

INSERT INTO clip_flavors (clip_id, format, inline_data, byte_size) VALUES
    ('01900000-0000-7000-8000-000000000501', 'text/plain', CAST('first note' AS BLOB), 10),
    ('01900000-0000-7000-8000-000000000502', 'text/plain', CAST('#ff8800' AS BLOB), 7),
    ('01900000-0000-7000-8000-000000000503', 'text/uri-list', CAST('["/home/user/report.pdf"]' AS BLOB), 25);

INSERT INTO clips_fts (clip_id, plain_text, preview, source_name)
    SELECT id, plain_text, preview, source_name FROM clips;

INSERT INTO settings (key, value_json) VALUES
    ('app', '{"retention_days":7,"history_limit":200}');

PRAGMA user_version = 5;
COMMIT;
