/*
 * Holds the SQL that creates the history tables, as constants that the migration code executes. On
 * an empty database initialize runs kSchemaBatch and then the migration from version 9, so a
 * column changed here must also be changed for databases that arrive by migration, and in the
 * probes of validate_structure.
 */
#include "storage/migrations/schema.h"

namespace jorvabel::storage::migrations {

// Kept as a macro so the one definition can be spliced into the schema batch
// at compile time; a fresh database and a database migrated from version 6
// must end up with exactly the same full-text table.
#define JORVABEL_CLIPS_FTS_TABLE \
  "CREATE VIRTUAL TABLE clips_fts USING fts5(\n" \
  "    clip_id UNINDEXED,\n" \
  "    plain_text,\n" \
  "    preview,\n" \
  "    source_name,\n" \
  "    tokenize = 'trigram'\n" \
  ")"

const std::string_view kClipsFtsTable = JORVABEL_CLIPS_FTS_TABLE;

const std::string_view kSchemaBatch =
    "PRAGMA foreign_keys = ON;\n"
    "CREATE TABLE clips (\n"
    "    id TEXT PRIMARY KEY,\n"
    "    content_type TEXT NOT NULL CHECK (content_type IN ('text', 'link', 'color', 'image', 'file')),\n"
    "    plain_text TEXT,\n"
    "    preview TEXT NOT NULL,\n"
    "    source_id TEXT,\n"
    "    source_name TEXT,\n"
    "    created_at TEXT NOT NULL,\n"
    "    last_used_at TEXT NOT NULL,\n"
    "    sort_at TEXT NOT NULL,\n"
    "    favorited_at TEXT,\n"
    "    content_hash TEXT NOT NULL,\n"
    "    byte_size INTEGER NOT NULL DEFAULT 0,\n"
    "    metadata_json TEXT NOT NULL DEFAULT '{}'\n"
    ");\n"
    "CREATE INDEX idx_clips_order ON clips(sort_at DESC, id DESC);\n"
    "CREATE INDEX idx_clips_hash_created ON clips(content_hash, created_at DESC);\n"
    "CREATE TABLE clip_flavors (\n"
    "    clip_id TEXT NOT NULL REFERENCES clips(id) ON DELETE CASCADE,\n"
    "    format TEXT NOT NULL,\n"
    "    inline_data BLOB,\n"
    "    blob_path TEXT,\n"
    "    byte_size INTEGER NOT NULL,\n"
    "    PRIMARY KEY (clip_id, format),\n"
    "    CHECK ((inline_data IS NULL) <> (blob_path IS NULL))\n"
    ");\n"
    JORVABEL_CLIPS_FTS_TABLE ";\n"
    "CREATE TABLE settings (\n"
    "    key TEXT PRIMARY KEY,\n"
    "    value_json TEXT NOT NULL\n"
    ");\n";

// Column types alone do not bind in SQLite, hence the typeof test: 1.5 or 'abc' is refused, as is
// 0.
const std::string_view kDbMetaTable =
    "CREATE TABLE db_meta (\n"
    "    key TEXT PRIMARY KEY NOT NULL,\n"
    "    value INTEGER NOT NULL CHECK(typeof(value) = 'integer' AND value > 0)\n"
    ")";

#undef JORVABEL_CLIPS_FTS_TABLE

}  // namespace jorvabel::storage::migrations
