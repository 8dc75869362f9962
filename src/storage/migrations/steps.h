// The migration steps of old schemas, one a version, all in steps.cpp.
#pragma once

#include <cstdint>

#include "error/app_error.h"
#include "storage/sqlite/connection.h"

namespace jorvabel::storage::migrations {

// The oldest schema version a step starts from; older ones are refused
// before any step runs (migrations::inspect).
inline constexpr std::uint32_t kOldestMigratedVersion = 4;

// Runs the steps from schema version `from` to the current one, each once,
// in order: 4 to 5 normalises created_at and adds last_used_at, 5 to 6 adds
// sort_at, 6 to 7 rebuilds the full-text table as a trigram one, 7 to 8 turns
// the content type 'code' into 'text', 8 to 9 adds favorited_at, 9 to 10 adds
// the compatibility record. Needs a database of exactly version `from` (9
// for the fresh schema batch) inside the caller's "BEGIN IMMEDIATE"
// transaction; each step leaves user_version at the version it ends on. The
// first failure stops the run and is answered (Storage, or SQLite's error),
// and the rollback is the caller's. A `from` outside 4..current is Storage.
error::Result<void> migrate_from(sqlite::Connection& conn, std::uint32_t from);

}  // namespace jorvabel::storage::migrations
