-- A history database as schema version 7 left it: the trigram full-text
-- table exists, and clips may still have the content type 'code'.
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
    tokenize = 'trigram'
);
CREATE TABLE settings (
    key TEXT PRIMARY KEY,
    value_json TEXT NOT NULL
);

INSERT INTO clips (id, content_type, plain_text, preview, source_id, source_name, created_at, last_used_at, sort_at, content_hash, byte_size, metadata_json) VALUES
    ('01900000-0000-7000-8000-000000000701', 'code', 'fn main() {}', 'fn main() {}', 'org.example.editor', 'Editor',
     '2024-08-01T08:00:00.000000Z', '2024-08-01T08:00:00.000000Z', '2024-08-01T08:00:00.000000Z', 'hash-701', 12, '{"char_count":12}'),
    ('01900000-0000-7000-8000-000000000702', 'text', 'plain words', 'plain words', NULL, NULL,
     '2024-08-02T08:00:00.000000Z', '2024-08-02T09:00:00.000000Z', '2024-08-02T09:00:00.000000Z', 'hash-702', 11, '{"char_count":11}'),
    ('01900000-0000-7000-8000-000000000703', 'code', 'SELECT 1;', 'SELECT 1;', 'org.example.terminal', 'Terminal',
     '2024-08-03T08:00:00.000000Z', '2024-08-03T08:00:00.000000Z', '2024-08-03T08:00:00.000000Z', 'hash-703', 9, '{"char_count":9}');

INSERT INTO clip_flavors (clip_id, format, inline_data, byte_size) VALUES
    ('01900000-0000-7000-8000-000000000701', 'text/plain', CAST('fn main() {}' AS BLOB), 12),
    ('01900000-0000-7000-8000-000000000702', 'text/plain', CAST('plain words' AS BLOB), 11),
    ('01900000-0000-7000-8000-000000000703', 'text/plain', CAST('SELECT 1;' AS BLOB), 9);

INSERT INTO clips_fts (clip_id, plain_text, preview, source_name)
    SELECT id, plain_text, preview, source_name FROM clips;

INSERT INTO settings (key, value_json) VALUES
    ('app', '{"retention_days":30}');

PRAGMA user_version = 7;
COMMIT;
