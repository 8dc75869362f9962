// A history without its search indexes, opened with a hook into the
// background build, and the checks the build's tests share: answers against
// the reference statements, and FTS5's integrity check of both full-text
// indexes against their stored rows.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "history/model/model.h"
#include "storage/database/database.h"
#include "unit/storage/database/clip_fixture.h"
#include "unit/storage/database/reference_statements.h"
#include "unit/storage/migrations/schema_fixture.h"

namespace jorvabel::storage::database::testing {

using history::model::HistoryQuery;
using migrations::testing::RawDb;
using storage::testing::text_clip;

constexpr auto kDeadline = std::chrono::seconds(30);

inline const std::vector<std::string> kBuildWords = {"kumquat", "the", "ku", "a", "Café", "é", "invoice", "KU", "then", "x"};
inline const std::vector<history::model::SourceApp> kBuildSources = {{"org.example.Editor", "Editor"},
                                                         {"org.example.Mail", "Mail"}};

inline std::string clip_text(int n) {
  std::string text = kBuildWords[n % kBuildWords.size()];
  for (int k = 1; k <= n % 3; ++k) text += " " + kBuildWords[(n * 7 + k) % kBuildWords.size()];
  return text + " #" + std::to_string(n);
}

inline std::string stamp(int minute) {
  return fmt::format("2026-01-01T{:02}:{:02}:00.000000Z", minute / 60, minute % 60);
}

// Queries that reach each kind of plan: none, short terms, long terms, both,
// the favourites scope.
inline std::vector<HistoryQuery> queries() {
  std::vector<HistoryQuery> out;
  for (const char* text : {"", "ku", "a", "é", "kumquat", "kumquat ku", "invoice the"}) {
    for (const bool favorites : {false, true}) {
      HistoryQuery q;
      q.query = text;
      q.favorites_only = favorites;
      q.page_size = 100;
      out.push_back(q);
    }
  }
  return out;
}

inline reference::Page ids_and_total(const history::model::HistoryPage& page) {
  reference::Page out{{}, page.total};
  for (const auto& item : page.items) out.ids.push_back(item.id);
  return out;
}

inline void expect_reference_answers(Database& db, std::string_view when) {
  for (const HistoryQuery& q : queries()) {
    auto ours = db.query_history(q);
    ASSERT_TRUE(ours.has_value()) << ours.error().message();
    auto conn = db.connection_for_tests();
    ASSERT_TRUE(conn.has_value());
    EXPECT_EQ(ids_and_total(*ours), reference::page(**conn, q)) << when << ": \"" << q.query << "\" favourites "
                                                                << q.favorites_only;
  }
}

// FTS5's own check of each index against its stored rows, and the
// full-text invariant.
inline void expect_sound_indexes(Database& db) {
  auto conn = db.connection_for_tests();
  ASSERT_TRUE(conn.has_value());
  for (const char* table : {"clips_fts", "clips_short"}) {
    auto checked =
        (*conn)->exec(fmt::format("INSERT INTO {0}({0}, rank) VALUES ('integrity-check', 1)", table));
    EXPECT_TRUE(checked.has_value()) << table << ": " << checked.error().message();
  }
  const std::vector<QueryParam> none;
  EXPECT_EQ(reference::count(**conn,
                             "SELECT COUNT(*) FROM clips c JOIN clips_fts_content f ON f.id = c.rowid AND f.c0 = c.id",
                             none),
            reference::count(**conn, "SELECT COUNT(*) FROM clips", none));
  EXPECT_EQ(reference::count(**conn, "SELECT COUNT(*) FROM clips_fts_content", none),
            reference::count(**conn, "SELECT COUNT(*) FROM clips", none));
}

class SearchBuild : public migrations::testing::TempDirTest {
 protected:
  // A history of `n` clips (some starred, some with a source) without what
  // the build makes: the added indexes and the short-term index.
  void make_unprepared_history(int n) {
    {
      auto db = Database::open(db_path());
      ASSERT_TRUE(db.has_value()) << db.error().message();
      ASSERT_FALSE((*db)->search_support().building) << "an empty history is prepared at once";
      {
        // Nothing here needs to survive a power cut: no sync per capture.
        auto conn = (*db)->connection_for_tests();
        ASSERT_TRUE(conn && (*conn)->exec("PRAGMA synchronous = OFF").has_value());
      }
      for (int i = 0; i < n; ++i) {
        const auto source = i % 3 == 0 ? std::nullopt : std::optional(kBuildSources[i % kBuildSources.size()]);
        auto id = (*db)->capture_clip(text_clip(clip_text(i), stamp(i), source));
        ASSERT_TRUE(id.has_value());
        if (i % 5 == 0) {
          ASSERT_TRUE((*db)->set_favorite(*id, true).has_value());
        }
      }
      // On the store's connection, which knows the short-term tokenizer.
      auto conn = (*db)->connection_for_tests();
      ASSERT_TRUE(conn.has_value());
      ASSERT_TRUE((*conn)
                      ->exec("DROP INDEX idx_clips_source; DROP INDEX idx_clips_type; "
                             "DROP INDEX idx_clips_unstarred_used; DROP INDEX idx_clips_unstarred_order; "
                             "DROP INDEX idx_clips_starred_order; DROP TABLE clips_short")
                      .has_value());
    }
  }

  // Opens with the build's hook; the hook sees the store once open returned.
  std::shared_ptr<Database> open_building(std::function<void(Database&, std::string_view, const std::atomic<bool>&)> hook) {
    hook_ = std::move(hook);
    SearchBuildOptions options;
    options.batch_rows = 4;
    options.slice_budget = std::chrono::milliseconds(0);  // one batch a slice
    options.pause = std::chrono::milliseconds(0);
    options.between_steps = [this](std::string_view step, const std::atomic<bool>& stopping) {
      std::unique_lock lock(mutex_);
      if (!opened_.wait_for(lock, kDeadline, [&] { return db_ != nullptr; })) return;
      Database* db = db_;
      lock.unlock();
      hook_(*db, step, stopping);
    };
    auto db = Database::open(db_path(), support::rfc3339::now, options);
    EXPECT_TRUE(db.has_value()) << db.error().message();
    if (!db) return nullptr;
    EXPECT_TRUE((*db)->search_support().building);
    {
      std::lock_guard lock(mutex_);
      db_ = db->get();
    }
    opened_.notify_all();
    return *db;
  }

  std::function<void(Database&, std::string_view, const std::atomic<bool>&)> hook_;
  std::mutex mutex_;
  std::condition_variable opened_;
  Database* db_ = nullptr;
};

inline std::int64_t max_rowid(Database& db) {
  auto conn = db.connection_for_tests();
  const std::vector<QueryParam> none;
  return static_cast<std::int64_t>(reference::count(**conn, "SELECT MAX(rowid) FROM clips", none));
}

inline std::string id_at(Database& db, const char* order) {
  auto conn = db.connection_for_tests();
  const std::vector<QueryParam> none;
  return reference::rows(**conn, fmt::format("SELECT id FROM clips ORDER BY rowid {} LIMIT 1", order), none)[0][0];
}

}  // namespace jorvabel::storage::database::testing
