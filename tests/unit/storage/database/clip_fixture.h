// Building captured clips and reading raw columns back, for the store tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "history/model/clip.h"
#include "storage/database/database.h"
#include "storage/sqlite/bind.h"
#include "storage/sqlite/statement.h"
#include "support/rfc3339.h"

namespace jorvabel::storage::testing {

// A fresh in-memory store for each test.
class InMemoryStore : public ::testing::Test {
 protected:
  void SetUp() override {
    auto opened = database::Database::in_memory();
    ASSERT_TRUE(opened.has_value()) << opened.error().message();
    db = std::move(*opened);
  }
  std::shared_ptr<database::Database> db;
};

inline support::rfc3339::Timestamp at(std::string_view text) { return *support::rfc3339::parse(text); }

inline std::vector<std::uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }

// A text clip whose flavor and hash follow from `text`.
inline history::model::NewClip text_clip(std::string_view text, std::string_view captured_at = "2025-03-01T09:30:15.250000Z",
                                         std::optional<history::model::SourceApp> source = std::nullopt) {
  history::model::NewClip clip;
  clip.content_type = history::model::ContentType::Text;
  clip.preview = std::string(text);
  clip.plain_text = std::string(text);
  clip.flavors = {{"text/plain", bytes(text)}};
  clip.content_hash = "hash-" + std::string(text);
  clip.metadata.char_count = text.size();
  clip.source_app = std::move(source);
  clip.captured_at = at(captured_at);
  return clip;
}

// The first column of the first row of `sql` (with `args` bound) as text,
// "NULL" for NULL, or "<none>" when there is no row.
template <class... Args>
std::string scalar(database::Database& db, std::string_view sql, const Args&... args) {
  auto conn = db.connection_for_tests();
  EXPECT_TRUE(conn.has_value());
  auto stmt = (*conn)->prepare(sql);
  EXPECT_TRUE(stmt.has_value()) << (stmt ? "" : stmt.error().text());
  EXPECT_TRUE(sqlite::bind_all(*stmt, args...).has_value());
  auto step = stmt->step();
  EXPECT_TRUE(step.has_value());
  if (*step == sqlite::Step::Done) return "<none>";
  if (stmt->column_is_null(0)) return "NULL";
  auto text = stmt->column_text(0);
  if (text) return *text;
  return std::to_string(*stmt->column_int64(0));
}

// Runs one statement with `args` bound.
template <class... Args>
void run(database::Database& db, std::string_view sql, const Args&... args) {
  auto conn = db.connection_for_tests();
  ASSERT_TRUE(conn.has_value());
  auto stmt = (*conn)->prepare(sql);
  ASSERT_TRUE(stmt.has_value()) << stmt.error().text();
  ASSERT_TRUE(sqlite::bind_all(*stmt, args...).has_value());
  auto done = stmt->run();
  ASSERT_TRUE(done.has_value()) << done.error().text();
}

// Runs a fixed statement on the store's connection.
inline void exec(database::Database& db, std::string_view sql) {
  auto conn = db.connection_for_tests();
  ASSERT_TRUE(conn.has_value());
  auto r = (*conn)->exec(sql);
  ASSERT_TRUE(r.has_value()) << r.error().text();
}

}  // namespace jorvabel::storage::testing
