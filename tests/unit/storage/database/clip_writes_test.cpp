// Clip writes: de-duplicating capture, all-or-nothing capture, use and
// favourite marks, and the three deletions with the full-text table kept in
// step.
#include <sqlite3.h>

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include "unit/storage/database/clip_fixture.h"
#include "storage/database/database.h"
#include "support/rfc3339.h"
#include "support/uuid.h"

namespace jorvabel::storage::database {
namespace {

using error::AppError;
using history::model::SourceApp;
using testing::exec;
using testing::scalar;
using testing::text_clip;

// Tests write through the methods of `db`, adding raw SQL for states those methods would not
// produce, then read the tables back with plain SQL, so a result is judged by what is stored and
// not by the store's own queries. The helpers below turn a capture into its id and a column or row
// count into text, which is why numbers are compared as strings. Code that takes the connection
// directly must let go of it before calling the store again.
class ClipWrites : public testing::InMemoryStore {
 protected:
  // A failure is recorded without stopping the test, because the fatal ASSERT macros cannot be
  // used in a function that returns a value. The caller then goes on with an empty id, which
  // matches no captured clip.
  std::string capture(const history::model::NewClip& clip) {
    auto id = db->capture_clip(clip);
    EXPECT_TRUE(id) << (id ? "" : id.error().debug());
    return id ? *id : std::string();
  }
  // `col` is pasted into the statement, so it can be a whole expression such as `last_used_at ||
  // '|' || sort_at`, while the id is bound. An SQL NULL comes back as the text "NULL", and one
  // NULL operand makes a whole `||` expression NULL.
  std::string column(std::string_view col, const std::string& id) {
    return scalar(*db, "SELECT " + std::string(col) + " FROM clips WHERE id = ?1", id);
  }
  std::string count(std::string_view table) { return scalar(*db, "SELECT count(*) FROM " + std::string(table)); }
};

TEST_F(ClipWrites, NewCaptureStoresClipFlavorsAndFullTextRow) {
  auto clip = text_clip("hello", "2025-03-01T17:30:15.25+08:00", SourceApp{"com.example.editor", "Editor"});
  clip.flavors.push_back({"text/html", testing::bytes("<b>hello</b>")});
  const std::string id = capture(clip);
  EXPECT_TRUE(support::uuid::is_uuid_text(id));
  // After eight digits, a dash, four digits and a dash, index 14 is the version digit of the UUID.
  EXPECT_EQ(id[14], '7');
  // The offset is taken off (17:30 at +08:00 is 09:30 UTC) and the fraction is filled up to six
  // digits. The fixed width lets stored times be compared as text.
  EXPECT_EQ(column("created_at", id), "2025-03-01T09:30:15.250000Z");
  EXPECT_EQ(column("last_used_at || '|' || sort_at", id), "2025-03-01T09:30:15.250000Z|2025-03-01T09:30:15.250000Z");
  EXPECT_EQ(column("favorited_at", id), "NULL");
  // The size adds up the flavors: 5 bytes for "hello" and 12 for "<b>hello</b>".
  EXPECT_EQ(column("byte_size", id), "17");
  EXPECT_EQ(column("metadata_json", id), "{\"char_count\":5}");
  EXPECT_EQ(column("content_type || '|' || source_id || '|' || source_name", id), "text|com.example.editor|Editor");
  // The inner query fixes the order in which group_concat sees the flavors. Without ifnull, a NULL
  // blob_path would turn the row's text into NULL, and group_concat would leave the row out.
  EXPECT_EQ(scalar(*db, "SELECT group_concat(format || ':' || byte_size || ':' || typeof(inline_data) || ':' || "
                        "ifnull(blob_path, '-'), ',') FROM (SELECT * FROM clip_flavors WHERE clip_id = ?1 ORDER BY rowid)",
                   id),
            "text/plain:5:blob:-,text/html:12:blob:-");
  EXPECT_EQ(scalar(*db, "SELECT plain_text || '|' || preview || '|' || source_name FROM clips_fts WHERE clip_id = ?1", id),
            "hello|hello|Editor");
}

// The second capture of the same content refreshes the first: it moves to
// the top and takes the new source (none clears it); everything it was
// stored with stays.
TEST_F(ClipWrites, RecaptureRefreshesTheExistingClip) {
  struct Case {
    const char* name;
    std::optional<SourceApp> second_source;
    const char* source_id;
    const char* fts_source;
  };
  const Case cases[] = {
      {"new source", SourceApp{"com.example.term", "Terminal"}, "com.example.term", "Terminal"},
      {"no source clears it", std::nullopt, "NULL", "NULL"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs its own empty store, or its first capture would refresh the clip left by the
    // case before instead of inserting one.
    SetUp();
    const std::string id = capture(text_clip("same", "2025-01-01T00:00:00Z", SourceApp{"com.example.a", "A"}));
    ASSERT_TRUE(db->set_favorite(id, true));
    const std::string starred = column("favorited_at", id);

    auto again = text_clip("same", "2025-02-02T02:02:02.000002Z", c.second_source);
    // Preview and flavors change but the content hash stays that of "same", so the match has to
    // come from the hash alone. None of this new content may reach the tables.
    again.preview = "other preview";
    again.flavors = {{"text/plain", testing::bytes("different bytes")}};
    EXPECT_EQ(capture(again), id);

    EXPECT_EQ(count("clips"), "1");
    EXPECT_EQ(count("clips_fts"), "1");
    EXPECT_EQ(column("created_at", id), "2025-01-01T00:00:00.000000Z");
    EXPECT_EQ(column("last_used_at || '|' || sort_at", id), "2025-02-02T02:02:02.000002Z|2025-02-02T02:02:02.000002Z");
    EXPECT_EQ(column("favorited_at", id), starred);
    // Still the 4 bytes of "same", not the 15 of "different bytes".
    EXPECT_EQ(column("preview || '|' || byte_size", id), "same|4");
    EXPECT_EQ(column("source_id", id), c.source_id);
    // The source name is held in both clips and clips_fts, so a refresh that updated only clips
    // would leave search with the old name.
    EXPECT_EQ(scalar(*db, "SELECT source_name FROM clips_fts WHERE clip_id = ?1", id), c.fts_source);
    // 73616D65 is "same" in ASCII.
    EXPECT_EQ(scalar(*db, "SELECT hex(inline_data) FROM clip_flavors WHERE clip_id = ?1", id), "73616D65");
  }
}

TEST_F(ClipWrites, SharedHashRefreshesTheNewestCreatedClipOnly) {
  const std::string older = capture(text_clip("dup", "2025-01-01T00:00:00Z"));
  // A second row with the same hash, as an older schema could leave behind.
  exec(*db,
       "INSERT INTO clips (id, content_type, preview, created_at, last_used_at, sort_at, content_hash) "
       "VALUES ('newer', 'text', 'dup', '2025-01-05T00:00:00.000000Z', '2025-01-05T00:00:00.000000Z', "
       "'2025-01-05T00:00:00.000000Z', 'hash-dup')");
  // Both rows carry 'hash-dup'. The one created on 5 January wins over the one from 1 January, and
  // only its times move.
  EXPECT_EQ(capture(text_clip("dup", "2025-02-01T00:00:00Z")), "newer");
  EXPECT_EQ(column("sort_at", "newer"), "2025-02-01T00:00:00.000000Z");
  EXPECT_EQ(column("sort_at", older), "2025-01-01T00:00:00.000000Z");
}

// A capture that fails half-way stores nothing, and the shared connection is
// usable for the next capture.
TEST_F(ClipWrites, FailedCaptureStoresNothing) {
  auto twice = text_clip("twice");
  // Repeating the whole flavor gives the clip the same format twice, which a UNIQUE constraint
  // refuses. The first copy is valid by itself, so the zero counts below show that the accepted
  // part is undone too.
  twice.flavors.push_back(twice.flavors.front());
  auto failed = db->capture_clip(twice);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().kind(), AppError::Kind::Storage);
  EXPECT_NE(failed.error().text().find("UNIQUE"), std::string::npos) << failed.error().text();
  EXPECT_EQ(count("clips"), "0");
  EXPECT_EQ(count("clip_flavors"), "0");
  EXPECT_EQ(count("clips_fts"), "0");

  // SQLite refuses BEGIN inside an open transaction, so a failed capture that did not roll back
  // would show up here.
  const std::string id = capture(text_clip("next"));
  EXPECT_FALSE(id.empty());
  EXPECT_EQ(count("clips"), "1");
}

TEST_F(ClipWrites, TouchRecordsUseAndMovesOnlyWhenAsked) {
  const std::string id = capture(text_clip("t", "2020-01-01T00:00:00Z"));
  const std::string old_time = "2020-01-01T00:00:00.000000Z";
  // Formatted as the columns are, so the string comparisons below follow time order.
  const auto before = support::rfc3339::format_stored(support::rfc3339::now());
  auto kept = db->touch_clip(id, false);
  ASSERT_TRUE(kept);
  EXPECT_TRUE(*kept);
  EXPECT_EQ(column("sort_at", id), old_time);
  const std::string used = column("last_used_at", id);
  EXPECT_GE(used, before);

  ASSERT_TRUE(db->touch_clip(id, true));
  const auto after = support::rfc3339::format_stored(support::rfc3339::now());
  EXPECT_EQ(column("sort_at", id), column("last_used_at", id));
  // Two touches can fall in the same microsecond, so equal times must pass.
  EXPECT_GE(column("sort_at", id), used);
  EXPECT_LE(column("sort_at", id), after);
  EXPECT_EQ(column("created_at", id), old_time);

  // An unknown id is an ordinary false here, whereas set_favorite and delete_clip report NotFound.
  auto missing = db->touch_clip("no-such-id", true);
  ASSERT_TRUE(missing);
  EXPECT_FALSE(*missing);
}

TEST_F(ClipWrites, FavoriteKeepsFirstStarTimeAndUnknownIdIsNotFound) {
  const std::string id = capture(text_clip("f"));
  ASSERT_TRUE(db->set_favorite(id, false));  // not starred: still a match
  EXPECT_EQ(column("favorited_at", id), "NULL");
  ASSERT_TRUE(db->set_favorite(id, true));
  const std::string first = column("favorited_at", id);
  // Two stars set in quick succession could carry nearly the same time. A star time in 2000 makes
  // it plain whether the second call wrote a new one.
  exec(*db, "UPDATE clips SET favorited_at = '2000-01-01T00:00:00.000000Z'");
  ASSERT_TRUE(db->set_favorite(id, true));
  EXPECT_EQ(column("favorited_at", id), "2000-01-01T00:00:00.000000Z");
  EXPECT_NE(first, "NULL");
  ASSERT_TRUE(db->set_favorite(id, false));
  EXPECT_EQ(column("favorited_at", id), "NULL");
  EXPECT_EQ(db->set_favorite("no-such-id", true).error().kind(), AppError::Kind::NotFound);
}

TEST_F(ClipWrites, DeleteClipTakesFlavorsAndFullTextRow) {
  const std::string keep = capture(text_clip("keep"));
  const std::string gone = capture(text_clip("gone"));
  ASSERT_TRUE(db->delete_clip(gone));
  EXPECT_EQ(count("clips"), "1");
  // Each text_clip brings one flavor, so one row left means that the deleted clip's flavor went
  // with it.
  EXPECT_EQ(count("clip_flavors"), "1");
  EXPECT_EQ(scalar(*db, "SELECT group_concat(clip_id) FROM clips_fts"), keep);

  auto missing = db->delete_clip("no-such-id");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind(), AppError::Kind::NotFound);
  // A full-text row whose clip is gone stays: the failed delete touched nothing.
  exec(*db, "INSERT INTO clips_fts (clip_id, plain_text, preview) VALUES ('orphan', 'x', 'x')");
  EXPECT_FALSE(db->delete_clip("orphan"));
  // The rows of `keep` and 'orphan'. Whether a clip exists is decided by clips, not by the
  // full-text table.
  EXPECT_EQ(count("clips_fts"), "2");
}

TEST_F(ClipWrites, DeleteListCountsOnlyExistingClips) {
  const std::string a = capture(text_clip("a"));
  const std::string b = capture(text_clip("b"));
  const std::string c = capture(text_clip("c"));
  struct Case {
    const char* name;
    std::vector<std::string> ids;
    std::uint64_t deleted;
    const char* clips_left;
  };
  // The cases share one store and run in order: the first two must leave all three clips for the
  // last. There `a` is listed twice but counts once, so four ids delete two clips.
  const Case cases[] = {
      {"empty list", {}, 0, "3"},
      {"unknown ids only", {"x", "y"}, 0, "3"},
      {"mixed with unknown and repeated", {a, "x", a, c}, 2, "1"},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    auto n = db->delete_clip_ids(tc.ids);
    ASSERT_TRUE(n) << n.error().debug();
    EXPECT_EQ(*n, tc.deleted);
    EXPECT_EQ(count("clips"), tc.clips_left);
    EXPECT_EQ(count("clips_fts"), tc.clips_left);
    EXPECT_EQ(count("clip_flavors"), tc.clips_left);
  }
  EXPECT_EQ(scalar(*db, "SELECT id FROM clips"), b);
}

// An empty list answers 0 without the connection: not even a poisoned lock
// stops it.
TEST_F(ClipWrites, DeleteEmptyListDoesNotTakeTheConnection) {
  try {
    // `held` has to be alive when the exception is thrown, since it is its destruction during
    // unwinding that poisons the lock.
    auto held = db->connection_for_tests();
    throw std::runtime_error("poison");
  } catch (const std::runtime_error&) {
  }
  ASSERT_FALSE(db->connection_for_tests());
  auto n = db->delete_clip_ids({});
  ASSERT_TRUE(n);
  EXPECT_EQ(*n, 0u);
}

// Lists longer than the host-parameter limit go in chunks inside one
// transaction. The limit is lowered so a few ids cross several chunks.
TEST_F(ClipWrites, DeleteListSplitsAtTheParameterLimit) {
  std::vector<std::string> ids;
  for (int i = 0; i < 25; ++i) ids.push_back(capture(text_clip("clip " + std::to_string(i))));
  // With the unknown id there are 26 entries, and 25 once the last is dropped below: 24 clips and
  // one id that must not be counted. At four parameters a statement they need at least seven
  // statements.
  ids.insert(ids.begin() + 5, "unknown");
  {
    // The inner scope gives the connection back before delete_clip_ids needs it. The limit belongs
    // to the connection, so it is lowered only after the captures are done.
    auto conn = db->connection_for_tests();
    ASSERT_TRUE(conn);
    sqlite3_limit((*conn)->handle(), SQLITE_LIMIT_VARIABLE_NUMBER, 4);
  }
  ids.pop_back();  // one clip stays
  auto n = db->delete_clip_ids(ids);
  ASSERT_TRUE(n) << n.error().debug();
  EXPECT_EQ(*n, 24u);
  EXPECT_EQ(count("clips"), "1");
  EXPECT_EQ(count("clips_fts"), "1");
}

// The default limit (32766) with a list of 40,000 ids, as retention can
// produce for a long history. Every 40th id names a clip, so both chunks
// delete some and the counts must add up.
TEST_F(ClipWrites, DeleteListBeyondTheDefaultLimit) {
  exec(*db,
       "WITH RECURSIVE n(i) AS (SELECT 40 UNION ALL SELECT i + 40 FROM n WHERE i < 40000) "
       "INSERT INTO clips (id, content_type, preview, created_at, last_used_at, sort_at, content_hash) "
       "SELECT 'id' || i, 'text', 'p', 't', 't', 't', 'h' || i FROM n");
  // The full-text rows as the writers keep them: under the clips' rowids,
  // and in the short-term index too.
  exec(*db, "INSERT INTO clips_fts (rowid, clip_id, preview) SELECT rowid, id, preview FROM clips");
  // Inserting into the column named after the table is an FTS5 command, not a new row. 'rebuild'
  // indexes the content present at that moment, so it has to follow the inserts above.
  exec(*db, "INSERT INTO clips_short(clips_short) VALUES ('rebuild')");
  // Added after the full-text rows were copied, this clip has none, which is why clips ends at 1
  // and clips_fts at 0.
  exec(*db, "INSERT INTO clips (id, content_type, preview, created_at, last_used_at, sort_at, content_hash) "
            "VALUES ('kept', 'text', 'p', 't', 't', 't', 'kept')");
  std::vector<std::string> ids;
  for (int i = 1; i <= 40000; ++i) ids.push_back("id" + std::to_string(i));
  auto n = db->delete_clip_ids(ids);
  ASSERT_TRUE(n) << n.error().debug();
  // With a first chunk of 32766 ids, 819 clips (id40 to id32760) go there and the other 181 in the
  // second. A count taken from one chunk alone would fall short.
  EXPECT_EQ(*n, 1000u);
  EXPECT_EQ(count("clips"), "1");
  EXPECT_EQ(count("clips_fts"), "0");
}

TEST_F(ClipWrites, ClearKeepsFavoritesWithTheirRows) {
  const std::string star = capture(text_clip("star"));
  ASSERT_TRUE(db->set_favorite(star, true));
  auto none = db->clear();  // nothing but favourites
  ASSERT_TRUE(none);
  EXPECT_EQ(*none, 0u);

  capture(text_clip("plain 1"));
  capture(text_clip("plain 2"));
  auto n = db->clear();
  ASSERT_TRUE(n);
  EXPECT_EQ(*n, 2u);
  // group_concat joins ids with commas, so equality with one id proves both which row is left and
  // that it is the only one.
  EXPECT_EQ(scalar(*db, "SELECT group_concat(id) FROM clips"), star);
  EXPECT_EQ(scalar(*db, "SELECT group_concat(clip_id) FROM clips_fts"), star);
  EXPECT_EQ(scalar(*db, "SELECT group_concat(clip_id) FROM clip_flavors"), star);
}

}  // namespace
}  // namespace jorvabel::storage::database
