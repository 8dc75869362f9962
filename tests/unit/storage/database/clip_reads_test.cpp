// Reading clips back: the detail record, flavors in format order, and rows
// that cannot be read failing as storage errors instead of reading as empty.
#include <gtest/gtest.h>

#include <string>

#include "unit/storage/database/clip_fixture.h"
#include "history/model/json.h"
#include "storage/database/database.h"
#include "storage/database/rows.h"

namespace jorvabel::storage::database {
namespace {

using error::AppError;
using history::model::SourceApp;
using testing::exec;
using testing::text_clip;

using ClipReads = testing::InMemoryStore;

// Preview and flavors are replaced after text_clip built the clip, so the preview differs from the
// full text and the flavors are handed in with plain text before HTML.
TEST_F(ClipReads, GetClipAnswersTheStoredDetail) {
  auto clip = text_clip("body text", "2025-03-01T09:30:15.250000Z", SourceApp{"com.example.editor", "Editor"});
  clip.preview = "body";
  clip.flavors = {{"text/plain", testing::bytes("body text")}, {"text/html", testing::bytes("<p>body text</p>")}};
  auto id = db->capture_clip(clip);
  ASSERT_TRUE(id);
  ASSERT_TRUE(db->set_favorite(*id, true));

  auto detail = db->get_clip(*id);
  ASSERT_TRUE(detail) << detail.error().debug();
  const auto& s = detail->summary;
  EXPECT_TRUE(s.is_favorite);
  EXPECT_EQ(s.id, *id);
  EXPECT_EQ(s.preview, "body");
  EXPECT_EQ(s.source_app, (SourceApp{"com.example.editor", "Editor"}));
  // Nothing has used the clip since its capture, so both times equal the capture time; marking it
  // as a favourite does not move them.
  EXPECT_EQ(s.created_at, clip.captured_at);
  EXPECT_EQ(s.last_used_at, clip.captured_at);
  // The sum over both flavors: 9 bytes of plain text and 16 of HTML, the tags adding 7 to the same
  // text.
  EXPECT_EQ(s.byte_size, 25u);
  EXPECT_EQ(s.metadata.char_count, 9u);
  EXPECT_EQ(detail->plain_text, "body text");
  ASSERT_EQ(detail->flavors.size(), 2u);
  // Flavors come back sorted by format name, so HTML is first although it was handed in second.
  EXPECT_EQ(detail->flavors[0], (history::model::FlavorInfo{"text/html", 16}));
  EXPECT_EQ(detail->flavors[1], (history::model::FlavorInfo{"text/plain", 9}));

  auto flavors = db->get_flavors(*id);
  ASSERT_TRUE(flavors);
  ASSERT_EQ(flavors->size(), 2u);
  EXPECT_EQ((*flavors)[0].format, "text/html");
  EXPECT_EQ((*flavors)[1].data, testing::bytes("body text"));
}

// The two reads differ for an unknown id: the detail is an error, while the flavors are a
// successful empty list. Callers of get_flavors cannot tell a missing clip from one without
// flavors.
TEST_F(ClipReads, UnknownIdIsNotFoundOrEmpty) {
  auto detail = db->get_clip("no-such-id");
  ASSERT_FALSE(detail);
  EXPECT_EQ(detail.error().kind(), AppError::Kind::NotFound);
  auto flavors = db->get_flavors("no-such-id");
  ASSERT_TRUE(flavors);
  EXPECT_TRUE(flavors->empty());
}

// A login window source is accepted at capture, but the detail must show it like a clip with no
// source.
TEST_F(ClipReads, NoneOrLoginWindowSourceReadsAsNone) {
  struct Case {
    const char* name;
    std::optional<SourceApp> source;
  };
  const Case cases[] = {
      {"no source", std::nullopt},
      {"login window", SourceApp{"com.apple.loginwindow", "loginwindow"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The case name is the clip's text and so its hash, which keeps the second capture from
    // merging with the first in the shared store.
    auto id = db->capture_clip(text_clip(c.name, "2025-03-01T09:30:15Z", c.source));
    ASSERT_TRUE(id);
    auto detail = db->get_clip(*id);
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->summary.source_app, std::nullopt);
  }
}

// Rows damaged outside the program: each fails the read with Storage.
TEST_F(ClipReads, UnreadableRowsFailAsStorage) {
  struct Case {
    const char* name;
    const char* damage;
    const char* text_part;
  };
  // The updates have no WHERE clause, which is enough because each case works on a store holding a
  // single clip.
  const Case cases[] = {
      {"unknown content type", "UPDATE clips SET content_type = 'code'", "unknown content type: code"},
      {"bad time", "UPDATE clips SET created_at = 'yesterday'", ""},
      {"bad metadata", "UPDATE clips SET metadata_json = '{\"char_count\":\"many\"}'", ""},
      {"negative size", "UPDATE clips SET byte_size = -1", ""},
      {"null preview", "UPDATE clips SET preview = NULL", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Replaces the store with a fresh in-memory one, since the previous case left its table
    // rebuilt and damaged.
    SetUp();
    auto id = db->capture_clip(text_clip("x"));
    ASSERT_TRUE(id);
    // The table's CHECK and NOT NULL rules keep such values out, so the
    // damage is done to a copy of the table without them.
    exec(*db,
         "PRAGMA foreign_keys = OFF;"
         "CREATE TABLE bare AS SELECT * FROM clips; DROP TABLE clips; ALTER TABLE bare RENAME TO clips;");
    // Must follow the rebuild above, as the original table would reject the value and the row
    // would stay readable.
    exec(*db, c.damage);
    auto detail = db->get_clip(*id);
    ASSERT_FALSE(detail);
    EXPECT_EQ(detail.error().kind(), AppError::Kind::Storage);
    EXPECT_NE(detail.error().text().find(c.text_part), std::string::npos) << detail.error().text();
  }
}

// The added flavor has a path and a size but no bytes in the row. The clip's text flavor is still
// intact, yet get_flavors must fail and not return a shortened list.
TEST_F(ClipReads, FlavorWithoutInlineBytesFailsTheWholeRead) {
  auto id = db->capture_clip(text_clip("x"));
  ASSERT_TRUE(id);
  testing::run(*db, "INSERT INTO clip_flavors (clip_id, format, blob_path, byte_size) VALUES (?1, 'image/png', ?2, 10)",
               *id, "/elsewhere.png");
  auto flavors = db->get_flavors(*id);
  ASSERT_FALSE(flavors);
  EXPECT_EQ(flavors.error().kind(), AppError::Kind::Storage);
  // The listing only needs sizes, so the detail still reads.
  auto detail = db->get_clip(*id);
  ASSERT_TRUE(detail);
  // Both flavors are listed: the captured text and the added image.
  EXPECT_EQ(detail->flavors.size(), 2u);
}

}  // namespace
}  // namespace jorvabel::storage::database
