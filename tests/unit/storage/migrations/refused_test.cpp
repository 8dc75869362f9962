// Databases the program must not open: each is refused with its error, the
// file keeps every byte, and no backup is made.
#include <gtest/gtest.h>

#include <fstream>

#include "unit/storage/migrations/schema_fixture.h"
#include "storage/database/database.h"

namespace jorvabel::storage::migrations {
namespace {

using error::AppError;
using namespace testing;

// A database with the current tables at `version`, whose compatibility
// record says `minimum` (none: no db_meta table at all).
std::string current_tables(int version, std::optional<int> minimum, const std::string& extra = "") {
  std::string sql = fixture_sql(9);
  if (minimum) {
    sql += "CREATE TABLE db_meta (key TEXT PRIMARY KEY NOT NULL, "
           "value INTEGER NOT NULL CHECK(typeof(value) = 'integer' AND value > 0));\n";
    if (*minimum > 0) {
      sql += "INSERT INTO db_meta(key, value) VALUES ('min_compatible_version', " + std::to_string(*minimum) + ");\n";
    }
  }
  return sql + extra + "PRAGMA user_version = " + std::to_string(version) + ";\n";
}

struct RefusedCase {
  const char* name;
  std::string sql;  // empty: the file is plain text instead
  AppError error;
};

std::vector<RefusedCase> cases() {
  return {
      // Not a database at all: SQLite's own failure, reported as storage.
      {"text_file", "", AppError::database_invalid("file is not a database")},
      {"unversioned_with_tables", "CREATE TABLE notes (body TEXT);",
       AppError::database_invalid("unversioned non-empty database")},
      {"legacy_v2", "CREATE TABLE clips (id TEXT PRIMARY KEY); PRAGMA user_version = 2;",
       AppError::database_invalid("unsupported legacy schema 2")},
      {"v10_without_db_meta", current_tables(10, std::nullopt),
       AppError::database_invalid("schema 10 has no compatibility metadata")},
      {"v10_without_minimum_row", current_tables(10, 0),
       AppError::database_invalid("invalid compatibility metadata")},
      {"v10_minimum_below_10", current_tables(10, 5), AppError::database_invalid("invalid compatibility metadata")},
      {"v11_minimum_above_version", current_tables(11, 12),
       AppError::database_invalid("invalid compatibility metadata")},
      {"v10_without_clips_fts", current_tables(10, 10, "DROP TABLE clips_fts;\n"),
       AppError::database_invalid("required tables or columns are missing")},
      {"v10_clips_without_sort_at", current_tables(10, 10, "DROP INDEX idx_clips_order;\nALTER TABLE clips DROP COLUMN sort_at;\n"),
       AppError::database_invalid("required tables or columns are missing")},
      {"v12_minimum_11", current_tables(12, 11), AppError::database_too_new(12, 11)},
      // A damaged old database is refused before any backup is taken.
      {"v5_with_dangling_flavor",
       fixture_sql(5) + "INSERT INTO clip_flavors (clip_id, format, inline_data, byte_size) "
                        "VALUES ('no-such-clip', 'text/plain', X'41', 1);",
       AppError::database_invalid("integrity check failed")},
  };
}

void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }

class Refused : public TempDirTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(Refused, LeavesTheFileUntouchedAndTakesNoBackup) {
  const RefusedCase& c = GetParam();
  if (c.sql.empty()) {
    std::ofstream(db_path()) << "These are my notes, not a database.\n";
  } else {
    build_db(db_path(), c.sql);
  }
  const std::string before = file_bytes(db_path());

  auto db = database::Database::open(db_path());
  ASSERT_FALSE(db);
  EXPECT_EQ(db.error().debug(), c.error.debug());

  EXPECT_EQ(file_bytes(db_path()), before);
  EXPECT_FALSE(std::filesystem::exists(backups()));
  EXPECT_FALSE(std::filesystem::exists(dir() / "jorvabel.db-wal"));
}

INSTANTIATE_TEST_SUITE_P(Databases, Refused, ::testing::ValuesIn(cases()),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace jorvabel::storage::migrations
