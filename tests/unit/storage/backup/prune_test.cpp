// Trimming the backup directory after a migration: the two newest backups
// stay, older ones are checked before they go, and nothing that is not a
// finished backup is ever counted or deleted.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "unit/storage/migrations/schema_fixture.h"
#include "storage/backup/backup.h"
#include "storage/database/database.h"
#include "support/log.h"
#include "support/uuid.h"

namespace jorvabel::storage::migrations {
namespace {

using namespace testing;
using namespace std::chrono;

// A backup name from a given day, so it sorts before anything made today.
std::string old_name(int day, const std::string& suffix) {
  return support::uuid::v7_at(sys_days(year(2024) / January / day)) + suffix;
}

void make_backup(const std::filesystem::path& file, bool damaged) {
  // A NOT NULL column holding NULL: readable, but the quick check objects.
  build_db(file, damaged ? "CREATE TABLE t (a); INSERT INTO t VALUES (NULL); PRAGMA writable_schema = ON; "
                           "UPDATE sqlite_schema SET sql = 'CREATE TABLE t (a NOT NULL)' WHERE name = 't';"
                         : "CREATE TABLE t (a); INSERT INTO t VALUES (1); PRAGMA user_version = 5;");
}

class Prune : public TempDirTest {
 protected:
  // Migrates the v6 fixture; the open must succeed whatever pruning does.
  std::vector<std::string> migrate(support::log::ScopedCapture& log) {
    build_db(db_path(), fixture_sql(6));
    {
      auto db = database::Database::open(db_path());
      EXPECT_TRUE(db) << db.error().debug();
    }
    RawDb db(db_path());
    EXPECT_EQ(db.scalar("PRAGMA user_version"), "10");
    std::vector<std::string> warnings;
    for (const auto& r : log.sink().records()) {
      if (r.level == support::log::Level::Warn) warnings.push_back(r.target + " " + r.message);
    }
    return warnings;
  }

  std::string new_backup(const std::vector<std::string>& before) {
    for (const auto& name : entries(backups())) {
      if (std::find(before.begin(), before.end(), name) == before.end()) return name;
    }
    ADD_FAILURE() << "no new backup";
    return {};
  }
};

TEST_F(Prune, KeepsTheTwoNewestAndIgnoresEverythingElse) {
  std::filesystem::create_directories(backups());
  const std::string oldest = old_name(1, "-v4.sqlite"), older = old_name(2, "-v5.sqlite"),
                    old = old_name(3, "-v5.sqlite");
  for (const auto& name : {oldest, older, old}) make_backup(backups() / name, false);
  // None of these is a finished backup; several sort before the real ones,
  // so counting any of them would delete it or a real backup too early.
  const std::vector<std::string> ignored = {
      "0-v1.sqlite",                    // not a UUID
      old_name(1, "-vX.sqlite"),        // not a number
      old_name(1, ".sqlite"),           // no "-v"
      old_name(1, "-v99999999999.sqlite"),  // not a 32-bit number
      old_name(1, "-v3.partial"),       // an unfinished copy
      "notes.txt",
  };
  for (const auto& name : ignored) std::ofstream(backups() / name) << "keep me";
  const auto before = entries(backups());

  support::log::ScopedCapture log;
  EXPECT_EQ(migrate(log), std::vector<std::string>{});

  std::vector<std::string> expected = ignored;
  expected.push_back(old);
  expected.push_back(new_backup(before));
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(entries(backups()), expected);
}

// Backups named with other spellings of a UUID sort by the UUID's value,
// not by their text (where "{" and "urn:" sort after every digit, and a new
// backup before them): the oldest by time goes, the new backup stays.
TEST_F(Prune, OrdersByUuidValueAndKeepsTheBackupJustMade) {
  std::filesystem::create_directories(backups());
  const std::string older = "{01900000-0000-7000-8000-000000000003}-v4.sqlite";
  const std::string old = "urn:uuid:01900000-0000-7000-8000-000000000004-v4.sqlite";
  for (const auto& name : {older, old}) make_backup(backups() / name, false);
  const auto before = entries(backups());

  support::log::ScopedCapture log;
  EXPECT_EQ(migrate(log), std::vector<std::string>{});

  const std::string made = new_backup(before);
  std::vector<std::string> expected = {old, made};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(entries(backups()), expected);
  auto conn = sqlite::Connection::open((backups() / made).string(), SQLITE_OPEN_READONLY);
  ASSERT_TRUE(conn.has_value());
  EXPECT_TRUE(storage::backup::verify(*conn).has_value());
}

// Pruning goes oldest first and stops at the first backup that fails its
// check: that one and every newer one stay, and the migration still succeeds.
class PruneStops : public Prune, public ::testing::WithParamInterface<int> {};

TEST_P(PruneStops, AtTheFirstBackupThatFailsItsCheck) {
  const int damaged = GetParam();
  std::filesystem::create_directories(backups());
  const std::vector<std::string> old = {old_name(1, "-v4.sqlite"), old_name(2, "-v5.sqlite"),
                                        old_name(3, "-v5.sqlite")};
  for (int i = 0; i < 3; ++i) make_backup(backups() / old[i], i == damaged);
  const auto before = entries(backups());

  support::log::ScopedCapture log;
  EXPECT_EQ(migrate(log), (std::vector<std::string>{
                              "jorvabel_lib::storage::migrations could not rotate database backups: Database "
                              "structure is not supported: integrity check failed. Your data has been preserved.",
                          }));

  std::vector<std::string> expected(old.begin() + damaged, old.end());
  expected.push_back(new_backup(before));
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(entries(backups()), expected);
}

INSTANTIATE_TEST_SUITE_P(OldestOrSecond, PruneStops, ::testing::Values(0, 1),
                         [](const auto& p) { return p.param == 0 ? "oldest_damaged" : "second_damaged"; });

}  // namespace
}  // namespace jorvabel::storage::migrations
