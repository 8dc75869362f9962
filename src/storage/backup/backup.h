// Verified copies of the history database taken before a schema migration,
// kept in "<stem>.backups" beside the database; and the integrity check that
// the migration runs before and after migrating. The program never restores
// a backup itself.
#pragma once

#include <cstdint>
#include <filesystem>

#include "error/app_error.h"
#include "storage/sqlite/connection.h"

namespace jorvabel::storage::backup {

// The backup directory: `db_path` with its extension replaced by "backups"
// (jorvabel.db gives jorvabel.backups).
std::filesystem::path backup_directory(const std::filesystem::path& db_path);

// Copies the live database (no transaction open on `live`) into a new file
// "<uuid v7>-v<version>.sqlite" (mode 0600, rollback journal DELETE) in the
// backup directory, checks the copy, makes file and directory durable and
// answers its path. A failed attempt leaves its "<uuid>-v<version>.partial"
// working file behind; the live database is never written.
error::Result<std::filesystem::path> create(sqlite::Connection& live, const std::filesystem::path& db_path,
                                            std::uint32_t version);

// "PRAGMA quick_check" must answer "ok" and "PRAGMA foreign_key_check" no
// row, else DatabaseInvalid "integrity check failed"; SQL errors are Storage.
error::Result<void> verify(sqlite::Connection& conn);

// Keeps `just_made` (the backup create() answered) and the newest other
// backup, newest by the UUID's value (a version-7 UUID's time first,
// whatever form the name spells it in): each older one is opened read-only,
// verified and then deleted, oldest first. Only "<uuid>-v<number>.sqlite"
// names count; nothing else is touched. The first failure stops pruning and
// is returned.
error::Result<void> prune(const std::filesystem::path& db_path, const std::filesystem::path& just_made);

}  // namespace jorvabel::storage::backup
