// Databases opened without a migration from an old version: a new file gets
// the fresh schema with no backup; version 10 and compatible later versions
// are opened as they are.
#include <gtest/gtest.h>

#include <fstream>

#include "unit/storage/migrations/schema_fixture.h"
#include "storage/database/database.h"
#include "storage/sqlite/statement.h"
#include "support/log.h"

namespace jorvabel::storage::migrations {
namespace {

using namespace testing;

// The storage lines but the search indexes' (built in the background after
// the open, their lines depend on how far it got).
std::vector<std::string> storage_lines(const support::log::ScopedCapture& log) {
  std::vector<std::string> lines;
  for (const auto& r : log.sink().records()) {
    if (r.target.starts_with("jorvabel_lib::storage::") && r.target != "jorvabel_lib::storage::search") {
      lines.push_back(r.target + " " + std::string(support::log::level_word(r.level)) + " " + r.message);
    }
  }
  return lines;
}

// In GLOB the underscore is an ordinary character, so 'clips_fts_*' drops the side tables FTS5
// makes for clips_fts but keeps clips_fts itself. 'sqlite_*' drops SQLite's own objects, such as
// the automatic indexes behind primary keys. The order by name is the one the expected rows are
// written in.
const char* const OBJECTS =
    "SELECT type, name FROM sqlite_schema WHERE name NOT GLOB 'sqlite_*' AND name NOT GLOB 'clips_fts_*' "
    "AND name NOT GLOB 'clips_short_*' "
    "ORDER BY name";

class FreshDatabase : public TempDirTest, public ::testing::WithParamInterface<bool> {};

TEST_P(FreshDatabase, GetsSchema10WithoutBackup) {
  const bool file_exists = GetParam();
  // Leaves a file of zero bytes, which SQLite reads as an empty database with user_version 0, so
  // both cases start from schema 0.
  if (file_exists) std::ofstream(db_path()).flush();

  support::log::ScopedCapture log;
  {
    auto db = database::Database::open(db_path());
    ASSERT_TRUE(db) << db.error().debug();
  }
  // The whole list is compared, so a backup line would fail here as well.
  EXPECT_EQ(storage_lines(log), (std::vector<std::string>{
                                    "jorvabel_lib::storage::migrations INFO migrating database schema 0 to 10",
                                    "jorvabel_lib::storage::migrations INFO database migration committed: schema 10",
                                }));
  EXPECT_FALSE(std::filesystem::exists(backups()));

  RawDb db(db_path());
  EXPECT_EQ(db.scalar("PRAGMA user_version"), "10");
  EXPECT_EQ(db.rows("SELECT key, value FROM db_meta"), (Rows{{"min_compatible_version", "10"}}));
  // The test does not wait for the search build, so clips_short and the starred and unstarred
  // indexes have to be in the file by the time the store has closed.
  EXPECT_EQ(db.rows(OBJECTS), (Rows{
                                  {"table", "clip_flavors"},
                                  {"table", "clips"},
                                  {"table", "clips_fts"},
                                  {"table", "clips_short"},
                                  {"table", "db_meta"},
                                  {"index", "idx_clips_hash_created"},
                                  {"index", "idx_clips_order"},
                                  {"index", "idx_clips_source"},
                                  {"index", "idx_clips_starred_order"},
                                  {"index", "idx_clips_type"},
                                  {"index", "idx_clips_unstarred_order"},
                                  {"index", "idx_clips_unstarred_used"},
                                  {"table", "settings"},
                              }));
  EXPECT_NE(db.scalar("SELECT sql FROM sqlite_schema WHERE name = 'clips_fts'").find("tokenize = 'trigram'"),
            std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(MissingOrEmptyFile, FreshDatabase, ::testing::Bool(),
                         [](const auto& p) { return p.param ? "empty_file" : "no_file"; });

// A private database in memory cannot be reached through a second connection such as RawDb, so the
// store's own connection is asked.
TEST(InMemoryDatabase, HasSchema10) {
  auto db = database::Database::in_memory();
  ASSERT_TRUE(db) << db.error().debug();
  auto conn = (*db)->connection_for_tests();
  ASSERT_TRUE(conn);
  auto stmt = (**conn).prepare("SELECT (SELECT user_version FROM pragma_user_version), value FROM db_meta");
  ASSERT_TRUE(stmt);
  ASSERT_EQ(stmt->step(), sqlite::Step::Row);
  EXPECT_EQ(stmt->column_int64(0), 10);
  EXPECT_EQ(stmt->column_int64(1), 10);
}

// One database that must open unchanged. The log field holds the exact storage lines expected; an
// empty list means the open must write none.
struct AsIsCase {
  const char* name;
  int version;
  std::vector<std::string> log;
};

void PrintTo(const AsIsCase& c, std::ostream* out) { *out << c.name; }

class OpensAsIs : public TempDirTest, public ::testing::WithParamInterface<AsIsCase> {};

// user_version is set last, over whatever the fixture script left. In the version 12 case the
// number is above the program's 10, but min_compatible_version is 10, so the program may still use
// the file: it must neither migrate it nor lower the version to 10.
TEST_P(OpensAsIs, KeepsVersionAndRows) {
  const AsIsCase& c = GetParam();
  // The current tables, plus a table a later program version might add.
  build_db(db_path(), fixture_sql(9) +
                          "CREATE TABLE db_meta (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL "
                          "CHECK(typeof(value) = 'integer' AND value > 0));\n"
                          "INSERT INTO db_meta(key, value) VALUES ('min_compatible_version', 10);\n"
                          "CREATE TABLE later_feature (x);\n"
                          "PRAGMA user_version = " + std::to_string(c.version) + ";\n");
  Rows clips;
  {
    // Read and closed before the store opens, so these are the rows as they were and no second
    // connection is in the way.
    RawDb before(db_path());
    clips = before.rows("SELECT * FROM clips ORDER BY id");
  }

  support::log::ScopedCapture log;
  {
    auto db = database::Database::open(db_path());
    ASSERT_TRUE(db) << db.error().debug();
  }
  EXPECT_EQ(storage_lines(log), c.log);
  EXPECT_FALSE(std::filesystem::exists(backups()));

  RawDb db(db_path());
  EXPECT_EQ(db.scalar("PRAGMA user_version"), std::to_string(c.version));
  EXPECT_EQ(db.rows("SELECT key, value FROM db_meta"), (Rows{{"min_compatible_version", "10"}}));
  // SELECT * also catches a column added to or dropped from clips, not just changed values.
  EXPECT_EQ(db.rows("SELECT * FROM clips ORDER BY id"), clips);
}

INSTANTIATE_TEST_SUITE_P(
    Versions, OpensAsIs,
    ::testing::Values(
        AsIsCase{"v10_minimum_10", 10, {}},
        AsIsCase{"v12_minimum_10", 12,
                 {"jorvabel_lib::storage::migrations INFO using compatible future database schema 12"}}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace jorvabel::storage::migrations
