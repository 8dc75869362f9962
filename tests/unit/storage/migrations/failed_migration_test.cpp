// A migration that fails part-way: the open fails, the database file keeps
// every byte (earlier steps are rolled back with the failing one), and the
// backup taken before the migration stays as the one finished backup.
#include <gtest/gtest.h>

#include <fstream>

#include "unit/storage/migrations/schema_fixture.h"
#include "storage/database/database.h"
#include "support/log.h"
#include "support/rfc3339.h"

namespace jorvabel::storage::migrations {
namespace {

using error::AppError;
using namespace testing;

struct FailedCase {
  const char* name;
  int version;
  std::string damage;  // SQL applied to the fixture to make one step fail
  AppError error;
};

std::vector<FailedCase> cases() {
  return {
      // 4 -> 5 cannot read one created_at; the parser's message is carried.
      {"v4_unparsable_created_at", 4,
       "UPDATE clips SET created_at = 'last Tuesday' WHERE id = '01900000-0000-7000-8000-000000000403';",
       AppError::storage(support::rfc3339::parse("last Tuesday").error())},
      // 4 -> 5 succeeds and rewrites every created_at; 5 -> 6 then fails.
      {"v4_fails_in_a_later_step", 4, "ALTER TABLE clips ADD COLUMN sort_at TEXT;",
       AppError::storage("duplicate column name: sort_at")},
      // Every step succeeds; the migrated tables fail the structure probes.
      {"v9_settings_without_value_json", 9, "ALTER TABLE settings RENAME COLUMN value_json TO value;",
       AppError::database_invalid("required tables or columns are missing")},
  };
}

void PrintTo(const FailedCase& c, std::ostream* out) { *out << c.name; }

class FailedMigration : public TempDirTest, public ::testing::WithParamInterface<FailedCase> {};

TEST_P(FailedMigration, LeavesTheFileAsItWasAndItsOneBackup) {
  const FailedCase& c = GetParam();
  build_db(db_path(), fixture_sql(c.version) + c.damage);
  const std::string before = file_bytes(db_path());

  support::log::ScopedCapture log;
  auto db = database::Database::open(db_path());
  ASSERT_FALSE(db);
  EXPECT_EQ(db.error().debug(), c.error.debug());

  EXPECT_EQ(file_bytes(db_path()), before);
  EXPECT_FALSE(std::filesystem::exists(dir() / "jorvabel.db-journal"));

  const auto names = entries(backups());
  ASSERT_EQ(names.size(), 1u) << ::testing::PrintToString(names);
  EXPECT_TRUE(names[0].ends_with("-v" + std::to_string(c.version) + ".sqlite")) << names[0];
  expect_sound_backup(backups() / names[0], c.version);

  for (const auto& line : log.lines()) EXPECT_EQ(line.find("committed"), std::string::npos) << line;
}

// Without a finished backup nothing is migrated: here the backup directory
// cannot be made because a file has its name.
class BackupFailure : public TempDirTest {};

TEST_F(BackupFailure, MeansNoMigration) {
  build_db(db_path(), fixture_sql(6));
  const std::string before = file_bytes(db_path());
  std::ofstream(backups()) << "in the way";

  support::log::ScopedCapture log;
  auto db = database::Database::open(db_path());
  ASSERT_FALSE(db);
  EXPECT_EQ(db.error().kind(), AppError::Kind::Storage) << db.error().debug();
  EXPECT_EQ(file_bytes(db_path()), before);
  EXPECT_EQ(file_bytes(backups()), "in the way");
  EXPECT_EQ(log.lines(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Steps, FailedMigration, ::testing::ValuesIn(cases()),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace jorvabel::storage::migrations
