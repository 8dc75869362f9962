// Every schema version the program migrates (4 to 9), from a hand-written
// database of that version: it opens at version 10 with its rows intact,
// the columns each step derives hold what the step promises, and exactly
// one sound backup of the old file is left beside it.
#include <gtest/gtest.h>

#include <regex>

#include "unit/storage/migrations/schema_fixture.h"
#include "history/model/query.h"
#include "storage/database/database.h"
#include "support/log.h"

namespace jorvabel::storage::migrations {
namespace {

using namespace testing;

// The columns that migrations derive or rewrite, per clip after migration.
struct Derived {
  std::string id;
  std::string content_type;
  std::string created_at;
  std::string last_used_at;
  std::string sort_at;
  std::optional<std::string> favorited_at;
};

struct FixtureCase {
  int version;
  bool wal;  // left in write-ahead logging by the program that wrote it
  std::vector<Derived> clips;
  std::string search;  // a trigram query that only the rebuilt table answers
  std::string search_hit;
};

constexpr const char* ID = "01900000-0000-7000-8000-000000000";

std::vector<FixtureCase> cases() {
  auto id = [](const char* tail) { return std::string(ID) + tail; };
  auto same = [&](const char* tail, const char* type, const char* at) {
    return Derived{id(tail), type, at, at, at, std::nullopt};
  };
  return {
      // Offsets become UTC with six digits (nanoseconds truncated); 'code'
      // becomes 'text' on the way through 7 -> 8.
      {4, false,
       {same("401", "text", "2024-05-01T09:30:00.000000Z"), same("402", "link", "2024-05-01T09:45:10.250000Z"),
        same("403", "image", "2024-05-02T00:00:00.123456Z"), same("404", "text", "2024-05-02T08:00:00.000001Z")},
       "\"o wor\"", id("401")},
      // sort_at starts as last_used_at; created_at stays as stored.
      {5, false,
       {{id("501"), "text", "2024-06-01T10:00:00.000000Z", "2024-06-03T12:00:00.500000Z",
         "2024-06-03T12:00:00.500000Z", std::nullopt},
        same("502", "color", "2024-06-02T11:11:11.111111Z"),
        {id("503"), "file", "2024-06-02T12:00:00.000000Z", "2024-06-02T12:30:00.000000Z",
         "2024-06-02T12:30:00.000000Z", std::nullopt}},
       "\"port.p\"", id("503")},
      // sort_at is kept when it differs from last_used_at; the drifted
      // full-text rows are replaced by one trigram row per clip.
      {6, false,
       {{id("601"), "text", "2024-07-01T08:00:00.000000Z", "2024-07-05T09:00:00.000000Z",
         "2024-07-02T08:00:00.000000Z", std::nullopt},
        same("602", "link", "2024-07-03T08:00:00.000000Z"), same("603", "text", "2024-07-04T08:00:00.000000Z")},
       "\"mma de\"", id("603")},
      {7, false,
       {same("701", "text", "2024-08-01T08:00:00.000000Z"),
        {id("702"), "text", "2024-08-02T08:00:00.000000Z", "2024-08-02T09:00:00.000000Z",
         "2024-08-02T09:00:00.000000Z", std::nullopt},
        same("703", "text", "2024-08-03T08:00:00.000000Z")},
       "\"n main\"", id("701")},
      {8, true,
       {{id("801"), "text", "2024-09-01T08:00:00.000000Z", "2024-09-01T10:00:00.000000Z",
         "2024-09-01T10:00:00.000000Z", std::nullopt},
        same("802", "image", "2024-09-02T08:00:00.000000Z")},
       "\"igh\"", id("801")},
      {9, true,
       {{id("901"), "text", "2024-10-01T08:00:00.000000Z", "2024-10-01T08:00:00.000000Z",
         "2024-10-01T08:00:00.000000Z", "2024-10-01T09:00:00.000000Z"},
        same("902", "link", "2024-10-02T08:00:00.000000Z")},
       "\"red te\"", id("901")},
  };
}

// Columns no migration step touches, and the other tables' rows.
const char* const kKeptClipColumns =
    "SELECT id, plain_text, preview, source_id, source_name, content_hash, byte_size, metadata_json "
    "FROM clips ORDER BY id";
const char* const FLAVORS =
    "SELECT clip_id, format, hex(inline_data), blob_path, byte_size FROM clip_flavors ORDER BY clip_id, format";
const char* const SETTINGS = "SELECT key, value_json FROM settings ORDER BY key";
const char* const kWholeClips = "SELECT * FROM clips ORDER BY id";

void PrintTo(const FixtureCase& c, std::ostream* out) { *out << "v" << c.version; }

class FixtureMigration : public TempDirTest, public ::testing::WithParamInterface<FixtureCase> {};

TEST_P(FixtureMigration, OpensAtVersion10WithRowsIntactAndOneSoundBackup) {
  const FixtureCase& c = GetParam();
  build_db(db_path(), fixture_sql(c.version), c.wal);

  Rows kept, flavors, settings, whole;
  {
    RawDb before(db_path());
    kept = before.rows(kKeptClipColumns);
    flavors = before.rows(FLAVORS);
    settings = before.rows(SETTINGS);
    whole = before.rows(kWholeClips);
  }
  ASSERT_EQ(kept.size(), c.clips.size());

  support::log::ScopedCapture log;
  {
    auto db = database::Database::open(db_path());
    ASSERT_TRUE(db) << db.error().debug();
  }

  RawDb after(db_path());
  EXPECT_EQ(after.scalar("PRAGMA user_version"), "10");
  EXPECT_EQ(after.rows("SELECT key, value FROM db_meta"), (Rows{{"min_compatible_version", "10"}}));
  EXPECT_EQ(after.rows(kKeptClipColumns), kept);
  EXPECT_EQ(after.rows(FLAVORS), flavors);
  EXPECT_EQ(after.rows(SETTINGS), settings);

  Rows expected;
  for (const auto& d : c.clips) {
    expected.push_back({d.id, d.content_type, d.created_at, d.last_used_at, d.sort_at, d.favorited_at});
  }
  EXPECT_EQ(after.rows("SELECT id, content_type, created_at, last_used_at, sort_at, favorited_at FROM clips ORDER BY id"),
            expected);

  // The full-text table is the trigram one and holds exactly the clips.
  EXPECT_NE(after.scalar("SELECT sql FROM sqlite_schema WHERE name = 'clips_fts'").find("tokenize = 'trigram'"),
            std::string::npos);
  EXPECT_EQ(after.rows("SELECT clip_id, plain_text, preview, source_name FROM clips_fts ORDER BY clip_id"),
            after.rows("SELECT id, plain_text, preview, source_name FROM clips ORDER BY id"));
  EXPECT_EQ(after.rows("SELECT clip_id FROM clips_fts WHERE clips_fts MATCH '" + c.search + "'"),
            (Rows{{c.search_hit}}));
  EXPECT_EQ(after.scalar("SELECT sql FROM sqlite_schema WHERE name = 'idx_clips_order'"),
            "CREATE INDEX idx_clips_order ON clips(sort_at DESC, id DESC)");
  EXPECT_EQ(after.scalar("PRAGMA quick_check"), "ok");

  const auto names = entries(backups());
  ASSERT_EQ(names.size(), 1u) << ::testing::PrintToString(names);
  const std::regex backup_name("[0-9a-f]{8}-[0-9a-f]{4}-7[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}-v" +
                               std::to_string(c.version) + "\\.sqlite");
  EXPECT_TRUE(std::regex_match(names[0], backup_name)) << names[0];
  const auto backup = backups() / names[0];
  expect_sound_backup(backup, c.version);
  {
    RawDb copy(backup, SQLITE_OPEN_READONLY);
    EXPECT_EQ(copy.rows(kWholeClips), whole);
    EXPECT_EQ(copy.rows(FLAVORS), flavors);
    EXPECT_EQ(copy.rows(SETTINGS), settings);
  }

  std::vector<std::string> lines;
  for (const auto& r : log.sink().records()) {
    // The search indexes are built in the background after the open.
    if (r.target.starts_with("jorvabel_lib::storage::") && r.target != "jorvabel_lib::storage::search") {
      lines.push_back(r.target + " " + std::string(support::log::level_word(r.level)) + " " + r.message);
    }
  }
  const std::string v = std::to_string(c.version);
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "jorvabel_lib::storage::backup INFO database migration backup completed: " + backup.string(),
                       "jorvabel_lib::storage::migrations INFO migrating database schema " + v + " to 10",
                       "jorvabel_lib::storage::migrations INFO database migration committed: schema 10",
                   }));
}

INSTANTIATE_TEST_SUITE_P(Versions4To9, FixtureMigration, ::testing::ValuesIn(cases()),
                         [](const auto& p) { return "v" + std::to_string(p.param.version); });

// The step to 7 writes each full-text row under its clip's rowid, even where
// a deleted clip left a gap in the rowids, so the first open after the
// migration finds the table in step and rebuilds nothing.
class FullTextRowidsAfterMigration : public TempDirTest, public ::testing::WithParamInterface<int> {};

TEST_P(FullTextRowidsAfterMigration, FollowTheClipsAcrossAGap) {
  build_db(db_path(), fixture_sql(GetParam()));
  {
    RawDb before(db_path());
    before.exec(
        "DELETE FROM clip_flavors WHERE clip_id = (SELECT id FROM clips ORDER BY rowid LIMIT 1);"
        "DELETE FROM clips WHERE rowid = (SELECT MIN(rowid) FROM clips);");
  }
  {
    auto db = database::Database::open(db_path());
    ASSERT_TRUE(db) << db.error().debug();
    ASSERT_TRUE((*db)->wait_for_search_build(std::chrono::seconds(30)));
    EXPECT_TRUE((*db)->search_support().checked);
    EXPECT_FALSE((*db)->search_support().realigned);
  }
  RawDb after(db_path());
  EXPECT_EQ(after.rows("SELECT rowid, clip_id FROM clips_fts ORDER BY rowid"),
            after.rows("SELECT rowid, id FROM clips ORDER BY rowid"));
}

INSTANTIATE_TEST_SUITE_P(Versions4To6, FullTextRowidsAfterMigration, ::testing::Values(4, 5, 6),
                         [](const auto& p) { return "v" + std::to_string(p.param); });

// Times a wrong clock wrote: far outside the years 1677-2262, a leap second,
// more than nine fraction digits. They migrate with their instant kept in the
// stored form, and the clips still list.
class WrongClockMigration : public TempDirTest {};

TEST_F(WrongClockMigration, EveryValidTimeMigratesAndLists) {
  build_db(db_path(), fixture_sql(4) +
                              "UPDATE clips SET created_at = '1500-06-01T12:00:00+02:00' WHERE id LIKE '%401';"
                              "UPDATE clips SET created_at = '2016-12-31T15:59:60-08:00' WHERE id LIKE '%402';"
                              "UPDATE clips SET created_at = '9000-01-01T00:00:00.1234567891Z' WHERE id LIKE '%403';");
  auto db = database::Database::open(db_path());
  ASSERT_TRUE(db) << db.error().debug();
  RawDb after(db_path());
  EXPECT_EQ(after.rows("SELECT substr(id, -3), created_at FROM clips ORDER BY id"),
            (Rows{{"401", "1500-06-01T10:00:00.000000Z"},
                  {"402", "2016-12-31T23:59:59.999999Z"},
                  {"403", "9000-01-01T00:00:00.123456Z"},
                  {"404", "2024-05-02T08:00:00.000001Z"}}));
  auto page = (*db)->query_history(history::model::HistoryQuery{});
  ASSERT_TRUE(page) << page.error().debug();
  EXPECT_EQ(page->total, 4u);
}

}  // namespace
}  // namespace jorvabel::storage::migrations
