-- A history database as schema version 9 left it: the current tables without
-- db_meta (version 9 had no compatibility record).
BEGIN;
CREATE TABLE clips (
    id TEXT PRIMARY KEY,
    content_type TEXT NOT NULL CHECK (content_type IN ('text', 'link', 'color', 'image', 'file')),
    plain_text TEXT,
    preview TEXT NOT NULL,
    source_id TEXT,
    source_name TEXT,
    created_at TEXT NOT NULL,
    last_used_at TEXT NOT NULL,
    sort_at TEXT NOT NULL,
    favorited_at TEXT,
    content_hash TEXT NOT NULL,
    byte_size INTEGER NOT NULL DEFAULT 0,
    metadata_json TEXT NOT NULL DEFAULT '{}'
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

INSERT INTO clips (id, content_type, plain_text, preview, source_id, source_name, created_at, last_used_at, sort_at, favorited_at, content_hash, byte_size, metadata_json) VALUES
    ('01900000-0000-7000-8000-000000000901', 'text', 'starred text', 'starred text', 'org.example.notes', 'Notes',
     '2024-10-01T08:00:00.000000Z', '2024-10-01T08:00:00.000000Z', '2024-10-01T08:00:00.000000Z', '2024-10-01T09:00:00.000000Z', 'hash-901', 12, '{"char_count":12}'),
    ('01900000-0000-7000-8000-000000000902', 'link', 'https://example.net', 'https://example.net', NULL, NULL,
     '2024-10-02T08:00:00.000000Z', '2024-10-02T08:00:00.000000Z', '2024-10-02T08:00:00.000000Z', NULL, 'hash-902', 19, '{"char_count":19}');

INSERT INTO clip_flavors (clip_id, format, inline_data, byte_size) VALUES
    ('01900000-0000-7000-8000-000000000901', 'text/plain', CAST('starred text' AS BLOB), 12),
    ('01900000-0000-7000-8000-000000000902', 'text/plain', CAST('https://example.net' AS BLOB), 19);

INSERT INTO clips_fts (clip_id, plain_text, preview, source_name)
    SELECT id, plain_text, preview, source_name FROM clips;

INSERT INTO settings (key, value_json) VALUES
    ('app', '{"retention_days":30,"hotkey":"Control+Command+C"}');

PRAGMA user_version = 9;
COMMIT;
