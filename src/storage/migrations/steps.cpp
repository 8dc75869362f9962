#include "storage/migrations/steps.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "storage/migrations/schema.h"
#include "storage/sqlite/bind.h"
#include "storage/sqlite/statement.h"
#include "support/rfc3339.h"

namespace jorvabel::storage::migrations {

using error::AppError;
using error::Result;

namespace {

// Adds last_used_at, rewrites every created_at (any RFC 3339 offset) as the
// stored UTC form and copies it into last_used_at, and orders the history by
// last use. A created_at that does not parse fails with Storage carrying the
// parser's message.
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

// Adds sort_at, filled from last_used_at, and orders the history by it.
Result<void> migrate_v5_to_v6(sqlite::Connection& conn) {
  if (auto r = sqlite::execute(conn, "ALTER TABLE clips ADD COLUMN sort_at TEXT NOT NULL DEFAULT ''"); !r) return r;
  if (auto r = sqlite::execute(conn, "UPDATE clips SET sort_at = last_used_at"); !r) return r;
  if (auto r = sqlite::execute(conn, "DROP INDEX idx_clips_order"); !r) return r;
  if (auto r = sqlite::execute(conn, "CREATE INDEX idx_clips_order ON clips(sort_at DESC, id DESC)"); !r) return r;
  return conn.exec("PRAGMA user_version = 6");
}

// Replaces the full-text table by the trigram one, rebuilt from clips. Each
// row takes its clip's rowid, as every later writer keeps it, so the store
// need not rebuild the table again on the first open after the migration.
Result<void> migrate_v6_to_v7(sqlite::Connection& conn) {
  if (auto r = sqlite::execute(conn, "DROP TABLE clips_fts"); !r) return r;
  std::string batch(kClipsFtsTable);
  batch +=
      ";\n"
      "INSERT INTO clips_fts (rowid, clip_id, plain_text, preview, source_name)\n"
      "SELECT rowid, id, plain_text, preview, source_name FROM clips;";
  if (auto r = conn.exec(batch); !r) return r;
  return conn.exec("PRAGMA user_version = 7");
}

// Turns the retired content type 'code' into 'text'.
Result<void> migrate_v7_to_v8(sqlite::Connection& conn) {
  if (auto r = sqlite::execute(conn, "UPDATE clips SET content_type = 'text' WHERE content_type = 'code'"); !r) return r;
  return conn.exec("PRAGMA user_version = 8");
}

// Adds favorited_at; it is the only change from 8.
Result<void> migrate_v8_to_v9(sqlite::Connection& conn) {
  if (auto r = sqlite::execute(conn, "ALTER TABLE clips ADD COLUMN favorited_at TEXT"); !r) return r;
  return conn.exec("PRAGMA user_version = 9");
}

// The pragma below cannot take a bound value, so its text names the version.
static_assert(kCurrentSchemaVersion == 10, "update \"PRAGMA user_version = 10\" with the schema version");

// Records the lowest program version allowed to open the file.
Result<void> migrate_v9_to_v10(sqlite::Connection& conn) {
  if (auto r = conn.exec(kDbMetaTable); !r) return r;
  if (auto r = sqlite::execute(conn, "INSERT INTO db_meta(key, value) VALUES ('min_compatible_version', ?1)",
                               kCurrentSchemaVersion);
      !r)
    return r;
  return conn.exec("PRAGMA user_version = 10");
}

}  // namespace

Result<void> migrate_from(sqlite::Connection& conn, std::uint32_t from) {
  using Step = Result<void> (*)(sqlite::Connection&);
  // Index i holds the step that starts at version i + kOldestMigratedVersion.
  static constexpr std::array<Step, kCurrentSchemaVersion - kOldestMigratedVersion> steps = {
      migrate_v4_to_v5, migrate_v5_to_v6, migrate_v6_to_v7, migrate_v7_to_v8, migrate_v8_to_v9, migrate_v9_to_v10,
  };
  if (from < kOldestMigratedVersion || from > kCurrentSchemaVersion) {
    return std::unexpected(AppError::storage(fmt::format("no migration starts at schema version {}", from)));
  }
  for (std::uint32_t version = from; version < kCurrentSchemaVersion; ++version) {
    if (auto r = steps[version - kOldestMigratedVersion](conn); !r) return r;
  }
  return {};
}

}  // namespace jorvabel::storage::migrations
