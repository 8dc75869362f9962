-- A history database as schema version 8 left it: content type 'code' is
-- gone, and clips have no favorited_at yet.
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

INSERT INTO clips (id, content_type, plain_text, preview, source_id, source_name, created_at, last_used_at, sort_at, content_hash, byte_size, metadata_json) VALUES
    ('01900000-0000-7000-8000-000000000801', 'text', 'eight', 'eight', 'org.example.notes', 'Notes',
     '2024-09-01T08:00:00.000000Z', '2024-09-01T10:00:00.000000Z', '2024-09-01T10:00:00.000000Z', 'hash-801', 18, '{"char_count":5}'),
    ('01900000-0000-7000-8000-000000000802', 'image', NULL, 'Image 1x1', NULL, NULL,
     '2024-09-02T08:00:00.000000Z', '2024-09-02T08:00:00.000000Z', '2024-09-02T08:00:00.000000Z', 'hash-802', 8, '{"width":1,"height":1}');

INSERT INTO clip_flavors (clip_id, format, inline_data, byte_size) VALUES
    ('01900000-0000-7000-8000-000000000801', 'text/plain', CAST('eight' AS BLOB), 5),
    ('01900000-0000-7000-8000-000000000801', 'text/rtf', CAST('{\rtf1 eight}' AS BLOB), 13),
    ('01900000-0000-7000-8000-000000000802', 'image/png', X'89504E470D0A1A0A', 8);

INSERT INTO clips_fts (clip_id, plain_text, preview, source_name)
    SELECT id, plain_text, preview, source_name FROM clips;

INSERT INTO settings (key, value_json) VALUES
    ('app', '{"retention_days":14,"language":"en"}'),
    ('onboarding', '{"completed":false,"step":2}');

PRAGMA user_version = 8;
COMMIT;
