#include "storage/migrations/steps.h"

#include <string>
#include <utility>
#include <vector>

#include "storage/migrations/schema.h"
#include "storage/sqlite/bind.h"
#include "storage/sqlite/statement.h"
#include "support/rfc3339.h"

namespace jorvabel::storage::migrations {

using error::AppError;
using error::Result;

Result<void> migrate_v4_to_v5(sqlite::Connection& conn) {
  if (auto r = sqlite::execute(conn, "ALTER TABLE clips ADD COLUMN last_used_at TEXT NOT NULL DEFAULT ''"); !r) return r;

  // Read every row before the first update so the rewrite never walks a
  // table it is changing.
  std::vector<std::pair<std::string, std::string>> rows;
  {
    auto select = conn.prepare("SELECT id, created_at FROM clips");
    if (!select) return std::unexpected(select.error());
    auto read = sqlite::for_each_row(*select, [&](const sqlite::Statement& row) -> Result<void> {
      auto id = row.column_text(0);
      if (!id) return std::unexpected(id.error());
      auto created_at = row.column_text(1);
      if (!created_at) return std::unexpected(created_at.error());
      rows.emplace_back(std::move(*id), std::move(*created_at));
      return {};
    });
    if (!read) return read;
  }

  auto update = conn.prepare("UPDATE clips SET created_at = ?1, last_used_at = ?1 WHERE id = ?2");
  if (!update) return std::unexpected(update.error());
  for (const auto& [id, created_at] : rows) {
    // Straight from text to text, so a wrong clock's year outside 1677-2262
    // keeps its instant and never stops the migration.
    auto normalized = support::rfc3339::normalize_stored(created_at);
    if (!normalized) return std::unexpected(AppError::storage(normalized.error()));
    if (auto r = update->reset(); !r) return r;
    const std::string& stored = *normalized;
    if (auto r = update->bind_text(1, std::string_view(stored)); !r) return r;
    if (auto r = update->bind_text(2, std::string_view(id)); !r) return r;
    if (auto r = update->run(); !r) return r;
  }

  if (auto r = sqlite::execute(conn, "DROP INDEX idx_clips_order"); !r) return r;
  if (auto r = sqlite::execute(conn, "CREATE INDEX idx_clips_order ON clips(last_used_at DESC, id DESC)"); !r) return r;
  return conn.exec("PRAGMA user_version = 5");
}

Result<void> migrate_v5_to_v6(sqlite::Connection& conn) {
  if (auto r = sqlite::execute(conn, "ALTER TABLE clips ADD COLUMN sort_at TEXT NOT NULL DEFAULT ''"); !r) return r;
  if (auto r = sqlite::execute(conn, "UPDATE clips SET sort_at = last_used_at"); !r) return r;
  if (auto r = sqlite::execute(conn, "DROP INDEX idx_clips_order"); !r) return r;
  if (auto r = sqlite::execute(conn, "CREATE INDEX idx_clips_order ON clips(sort_at DESC, id DESC)"); !r) return r;
  return conn.exec("PRAGMA user_version = 6");
}

Result<void> migrate_v6_to_v7(sqlite::Connection& conn) {
  if (auto r = sqlite::execute(conn, "DROP TABLE clips_fts"); !r) return r;
  std::string batch(CLIPS_FTS_TABLE);
  batch +=
      ";\n"
      "INSERT INTO clips_fts (clip_id, plain_text, preview, source_name)\n"
      "SELECT id, plain_text, preview, source_name FROM clips;";
  if (auto r = conn.exec(batch); !r) return r;
  return conn.exec("PRAGMA user_version = 7");
}

Result<void> migrate_v7_to_v8(sqlite::Connection& conn) {
  if (auto r = sqlite::execute(conn, "UPDATE clips SET content_type = 'text' WHERE content_type = 'code'"); !r) return r;
  return conn.exec("PRAGMA user_version = 8");
}

}  // namespace jorvabel::storage::migrations
