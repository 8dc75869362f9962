// The single-version migration steps of old schemas. Each runs inside the
// caller's "BEGIN IMMEDIATE" transaction on a database of exactly the version
// it starts from, and leaves user_version at the version it ends on; a
// failure leaves the rollback to the caller.
#pragma once

#include "error/app_error.h"
#include "storage/sqlite/connection.h"

namespace jorvabel::storage::migrations {

// Adds last_used_at, rewrites every created_at (any RFC 3339 offset) as the
// stored UTC form and copies it into last_used_at, and orders the history by
// last use. A created_at that does not parse fails with Storage carrying the
// parser's message.
error::Result<void> migrate_v4_to_v5(sqlite::Connection& conn);

// Adds sort_at, filled from last_used_at, and orders the history by it.
error::Result<void> migrate_v5_to_v6(sqlite::Connection& conn);

// Replaces the full-text table by the trigram one, rebuilt from clips.
error::Result<void> migrate_v6_to_v7(sqlite::Connection& conn);

// Turns the retired content type 'code' into 'text'.
error::Result<void> migrate_v7_to_v8(sqlite::Connection& conn);

}  // namespace jorvabel::storage::migrations
