#include "storage/migrations/migrations.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <array>
#include <limits>
#include <string_view>

#include "storage/backup/backup.h"
#include "storage/migrations/schema.h"
#include "storage/migrations/steps.h"
#include "storage/sqlite/bind.h"
#include "storage/sqlite/statement.h"
#include "storage/sqlite/transaction.h"
#include "support/log.h"

namespace jorvabel::storage::migrations {
namespace {

using error::AppError;
using error::Result;

constexpr std::string_view kLogTarget = "jorvabel_lib::storage::migrations";

// Reads the first column of a statement's one row as a 32-bit unsigned
// number; none when the statement gives no row.
Result<std::optional<std::uint32_t>> read_u32(sqlite::Connection& conn, std::string_view sql) {
  auto stmt = conn.prepare(sql);
  if (!stmt) return std::unexpected(stmt.error());
  return sqlite::read_first_row(*stmt, [](const sqlite::Statement& row) -> Result<std::uint32_t> {
    auto value = row.column_int64(0);
    if (!value) return std::unexpected(value.error());
    if (*value < 0 || *value > std::numeric_limits<std::uint32_t>::max()) {
      return std::unexpected(AppError::storage(fmt::format("integer {} is out of range for a schema version", *value)));
    }
    return static_cast<std::uint32_t>(*value);
  });
}

Result<bool> has_row(sqlite::Connection& conn, std::string_view sql) {
  auto stmt = conn.prepare(sql);
  if (!stmt) return std::unexpected(stmt.error());
  auto step = stmt->step();
  if (!step) return std::unexpected(step.error());
  return *step == sqlite::Step::Row;
}

}  // namespace

Result<std::uint32_t> inspect(sqlite::Connection& conn) {
  auto found = read_u32(conn, "PRAGMA user_version");
  if (!found) {
    // A file that is not an SQLite database at all (another program's file,
    // or one whose header was overwritten) is a database this build cannot
    // use, not a failed storage operation: the user's file stays as it is.
    const int code = sqlite3_errcode(conn.handle()) & 0xff;
    if (code == SQLITE_NOTADB || code == SQLITE_CORRUPT) {
      return std::unexpected(AppError::database_invalid(found.error().text()));
    }
    return std::unexpected(found.error());
  }
  const std::uint32_t version = found->value_or(0);

  if (version == 0) {
    auto objects = has_row(conn, "SELECT 1 FROM sqlite_schema WHERE name NOT GLOB 'sqlite_*'");
    if (!objects) return std::unexpected(objects.error());
    if (*objects) return std::unexpected(AppError::database_invalid("unversioned non-empty database"));
    return 0;
  }
  if (version < kOldestMigratedVersion) {
    return std::unexpected(AppError::database_invalid(fmt::format("unsupported legacy schema {}", version)));
  }
  if (version < kCurrentSchemaVersion) return version;

  auto has_meta = has_row(conn, "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = 'db_meta'");
  if (!has_meta) return std::unexpected(has_meta.error());
  if (!*has_meta) {
    return std::unexpected(
        AppError::database_invalid(fmt::format("schema {} has no compatibility metadata", version)));
  }
  auto minimum = read_u32(conn, "SELECT value FROM db_meta WHERE key = 'min_compatible_version'");
  if (!minimum) return std::unexpected(minimum.error());
  if (!minimum->has_value() || **minimum < kCurrentSchemaVersion || **minimum > version) {
    return std::unexpected(AppError::database_invalid("invalid compatibility metadata"));
  }
  if (**minimum > kCurrentSchemaVersion) return std::unexpected(AppError::database_too_new(version, **minimum));

  if (auto r = validate_structure(conn); !r) return std::unexpected(r.error());
  return version;
}

Result<void> validate_structure(sqlite::Connection& conn) {
  static constexpr std::array<std::string_view, 4> probes = {
      "SELECT id, content_type, plain_text, preview, source_id, source_name, created_at, last_used_at, sort_at, "
      "favorited_at, content_hash, byte_size, metadata_json FROM clips LIMIT 0",
      "SELECT clip_id, format, inline_data, blob_path, byte_size FROM clip_flavors LIMIT 0",
      "SELECT clip_id, plain_text, preview, source_name FROM clips_fts WHERE clips_fts MATCH 'compatibility' LIMIT 0",
      "SELECT key, value_json FROM settings LIMIT 0",
  };
  for (auto probe : probes) {
    // Only preparing tells whether the names resolve; SQLite's own text
    // would name just the first missing one, so it is not passed on.
    if (!conn.prepare(probe)) {
      return std::unexpected(AppError::database_invalid("required tables or columns are missing"));
    }
  }
  return {};
}

Result<void> initialize(sqlite::Connection& conn, const std::optional<std::filesystem::path>& path) {
  auto inspected = inspect(conn);
  if (!inspected) return std::unexpected(inspected.error());
  const std::uint32_t version = *inspected;

  if (version == kCurrentSchemaVersion) return {};
  if (version > kCurrentSchemaVersion) {
    support::log::info(kLogTarget, "using compatible future database schema {}", version);
    return {};
  }

  std::optional<std::filesystem::path> backup_made;
  if (version != 0) {
    // A damaged database is refused before anything is copied or changed,
    // and the copy is complete and verified before the first change.
    if (auto r = backup::verify(conn); !r) return r;
    if (path) {
      auto made = backup::create(conn, *path, version);
      if (!made) return std::unexpected(made.error());
      backup_made = std::move(*made);
    }
  }

  // IMMEDIATE takes the write lock before the version is read again, so the
  // steps below run on exactly the database that was checked.
  auto tx = sqlite::Transaction::begin(conn, sqlite::Transaction::Mode::Immediate);
  if (!tx) return std::unexpected(tx.error());

  auto again = inspect(conn);
  if (!again) return std::unexpected(again.error());
  if (*again != version) {
    return std::unexpected(AppError::database_invalid("database changed before migration; restart Jorvabel"));
  }

  support::log::info(kLogTarget, "migrating database schema {} to {}", version, kCurrentSchemaVersion);

  if (version == 0) {
    if (auto r = conn.exec(kSchemaBatch); !r) return r;
    if (auto r = migrate_from(conn, 9); !r) return r;
  } else if (auto r = migrate_from(conn, version); !r) {
    return r;
  }

  // A later program may have recorded a higher floor; it is never lowered.
  if (auto r = sqlite::execute(conn, "UPDATE db_meta SET value = MAX(value, ?1) WHERE key = 'min_compatible_version'",
                               kCurrentSchemaVersion);
      !r)
    return r;

  if (auto r = validate_structure(conn); !r) return r;
  if (auto r = backup::verify(conn); !r) return r;

  if (auto r = tx->commit(); !r) return r;
  support::log::info(kLogTarget, "database migration committed: schema {}", kCurrentSchemaVersion);

  if (path && backup_made) {
    if (auto r = backup::prune(*path, *backup_made); !r) {
      support::log::warn(kLogTarget, "could not rotate database backups: {}", r.error().message());
    }
  }
  return {};
}

}  // namespace jorvabel::storage::migrations
