// Classifying a history database by its schema version, checking its tables,
// and bringing it to the current schema. A refused or failed initialization
// leaves the database file exactly as it was.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "error/app_error.h"
#include "storage/sqlite/connection.h"

namespace jorvabel::storage::migrations {

// The schema version of the open database: 0 when it is empty, 4 to 9 for a
// version to migrate, 10 or more for one this program may open as it is
// (structure checked). Refuses everything else without writing:
// DatabaseInvalid (unversioned with objects, legacy 1-3, missing or bad
// compatibility record, missing tables or columns), DatabaseTooNew (a
// recorded minimum above 10), Storage (SQLite failures).
error::Result<std::uint32_t> inspect(sqlite::Connection& conn);

// Prepares, without running, one probe per table that reads every column
// the program uses; DatabaseInvalid "required tables or columns are missing"
// when one cannot be prepared.
error::Result<void> validate_structure(sqlite::Connection& conn);

// Brings the database to schema 10. Needs foreign keys on and nothing else
// done on `conn` yet. An empty database gets the fresh schema; versions 4 to
// 9 are checked, backed up beside `path` (when there is one), migrated in one
// "BEGIN IMMEDIATE" transaction, checked again and committed, and old
// backups pruned; versions 10 and compatible later ones are left untouched.
// Any error leaves the database at the version it had.
error::Result<void> initialize(sqlite::Connection& conn, const std::optional<std::filesystem::path>& path);

}  // namespace jorvabel::storage::migrations
