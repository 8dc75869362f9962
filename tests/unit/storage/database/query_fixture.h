// A small in-memory store for the query tests: clips are captured through
// the real capture path with fixed times, and a few columns that only the
// clock would set (star time, last use) are set directly.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "unit/storage/database/clip_fixture.h"
#include "history/model/model.h"
#include "storage/database/database.h"
#include "storage/sqlite/bind.h"
#include "storage/sqlite/statement.h"
#include "support/rfc3339.h"

namespace jorvabel::storage::database::testing {

using history::model::ContentType;
using support::rfc3339::Timestamp;

// 2026-01-01T00:00:00Z; fixture times are minutes after it.
inline Timestamp minute(int n) {
  return *support::rfc3339::parse("2026-01-01T00:00:00Z") + std::chrono::minutes(n);
}

struct ClipSeed {
  ClipSeed(std::string text_, int at_, ContentType type_ = ContentType::Text,
           std::optional<history::model::SourceApp> source_ = std::nullopt)
      : text(std::move(text_)), at(at_), type(type_), source(std::move(source_)) {}
  std::string text;  // plain text and preview (images keep only the preview)
  int at;            // capture minute
  ContentType type;
  std::optional<history::model::SourceApp> source;
};

class QueriesTest : public storage::testing::InMemoryStore {
 protected:

  // Captures a clip; the content hash is unique per call so nothing merges.
  std::string add(const ClipSeed& seed) {
    history::model::NewClip clip;
    clip.content_type = seed.type;
    clip.preview = seed.text;
    if (seed.type != ContentType::Image) clip.plain_text = seed.text;
    clip.flavors.push_back({"text/plain", std::vector<std::uint8_t>(seed.text.begin(), seed.text.end())});
    clip.content_hash = "hash-" + std::to_string(++hashes_);
    clip.source_app = seed.source;
    clip.captured_at = minute(seed.at);
    auto id = db->capture_clip(clip);
    EXPECT_TRUE(id.has_value()) << id.error().message();
    return id.value_or("");
  }

  // Sets one column of one clip to `value` (a time as the store writes it).
  void set_column(const std::string& column, const std::string& id, std::optional<Timestamp> value) {
    auto conn = db->connection_for_tests();
    ASSERT_TRUE(conn.has_value());
    // The column name is one of the test's own fixed texts.
    auto stmt = (*conn)->prepare("UPDATE clips SET " + column + " = ?1 WHERE id = ?2");
    ASSERT_TRUE(stmt.has_value()) << stmt.error().message();
    std::optional<std::string> text;
    if (value) text = support::rfc3339::format_stored(*value);
    ASSERT_TRUE(sqlite::bind_all(*stmt, text, id).has_value());
    ASSERT_TRUE(stmt->run().has_value());
  }

  void star(const std::string& id, int at) { set_column("favorited_at", id, minute(at)); }
  // A later use that does not move the clip (sort_at stays).
  void use(const std::string& id, int at) { set_column("last_used_at", id, minute(at)); }

  static std::vector<std::string> ids_of(const history::model::HistoryPage& page) {
    std::vector<std::string> ids;
    for (const auto& item : page.items) ids.push_back(item.id);
    return ids;
  }

 private:
  int hashes_ = 0;
};

}  // namespace jorvabel::storage::database::testing
