// The background build of the search indexes on a history that lacks them:
// answers while it runs, writes between its slices, a close in the middle.
// After each, both full-text indexes must match their stored rows exactly and
// the answers must be the reference statements'.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "support/log.h"
#include "unit/storage/database/search_build_fixture.h"

namespace jorvabel::storage::database::testing {
namespace {

// Every kind of write, one between each two slices of the short-term fill,
// on rows the fill has indexed (lowest rowid) and rows it has not (highest):
// the writers must keep clips_short exact below the watermark and leave it
// alone above.
TEST_F(SearchBuild, WritesBetweenSlicesKeepTheIndexesExact) {
  make_unprepared_history(60);
  using Write = std::function<void(Database&)>;
  int minute = 10'000;
  const std::vector<std::pair<const char*, Write>> writes = {
      {"capture",
       [&](Database& db) { ASSERT_TRUE(db.capture_clip(text_clip("new ku kumquat", stamp(++minute))).has_value()); }},
      {"delete indexed", [](Database& db) { ASSERT_TRUE(db.delete_clip(id_at(db, "ASC")).has_value()); }},
      {"delete not indexed", [](Database& db) { ASSERT_TRUE(db.delete_clip(id_at(db, "DESC")).has_value()); }},
      {"refresh indexed with a new source",
       [&](Database& db) {
         ASSERT_TRUE(db.capture_clip(text_clip(clip_text(7), stamp(++minute), kBuildSources[0])).has_value());
       }},
      {"refresh not indexed with a new source",
       [&](Database& db) {
         ASSERT_TRUE(db.capture_clip(text_clip(clip_text(58), stamp(++minute), kBuildSources[1])).has_value());
       }},
      {"delete a list across the watermark",
       [](Database& db) {
         const std::vector<std::string> ids = {id_at(db, "ASC"), id_at(db, "DESC"), "no-such-clip"};
         ASSERT_EQ(db.delete_clip_ids(ids), 2u);
       }},
      {"use and star",
       [](Database& db) {
         ASSERT_TRUE(db.touch_clip(id_at(db, "ASC"), true).has_value());
         ASSERT_TRUE(db.set_favorite(id_at(db, "DESC"), true).has_value());
       }},
  };
  std::size_t next = 0;
  bool reused = false;
  std::string last = "none";
  std::vector<std::string> steps;
  auto store = open_building([&](Database& db, std::string_view step, const std::atomic<bool>&) {
    steps.emplace_back(step);
    if (step == "check" || step == "idx_clips_type") expect_reference_answers(db, step);
    if (step != "short-term slice") return;
    const SearchSupport now = db.search_support();
    ASSERT_TRUE(now.short_through.has_value());
    // The newest clip deleted once the watermark has reached it: the next
    // capture takes its rowid again, below the watermark.
    if (!reused && *now.short_through != kAllRows && *now.short_through >= max_rowid(db)) {
      reused = true;
      ASSERT_TRUE(db.delete_clip(id_at(db, "DESC")).has_value());
      ASSERT_TRUE(db.capture_clip(text_clip("reused rowid ku", stamp(++minute))).has_value());
      ASSERT_TRUE(db.search_support().short_indexed(max_rowid(db)));
      last = "rowid reused below the watermark";
    } else if (next < writes.size()) {
      last = writes[next].first;
      SCOPED_TRACE(last);
      writes[next++].second(db);
    } else {
      return;
    }
    expect_reference_answers(db, last);
  });
  ASSERT_TRUE(store);
  ASSERT_TRUE(store->wait_for_search_build(kDeadline));
  EXPECT_EQ(next, writes.size());
  EXPECT_TRUE(reused);
  EXPECT_EQ(steps.front(), "check");
  const SearchSupport done = store->search_support();
  EXPECT_EQ(done.plans, SearchPlans::Indexed);
  EXPECT_TRUE(done.short_terms);
  EXPECT_FALSE(done.building);
  EXPECT_TRUE(done.checked && done.short_built);
  EXPECT_EQ(done.short_through, kAllRows);
  expect_sound_indexes(*store);
  expect_reference_answers(*store, "after the build");
  std::vector<std::string> names;
  for (const BuildStep& s : store->search_build_steps()) names.push_back(s.name);
  EXPECT_EQ(names, (std::vector<std::string>{"check", "idx_clips_source", "idx_clips_type", "idx_clips_unstarred_used",
                                             "idx_clips_unstarred_order", "idx_clips_starred_order",
                                             "short-term reset", "short-term fill"}));
}

// A close at any point of the build stops it at once; the next open goes on
// from what was committed.
TEST_F(SearchBuild, CloseDuringTheBuildStopsItAndTheNextOpenFinishes) {
  for (const std::string_view at : {"check", "idx_clips_unstarred_used", "short-term slice"}) {
    SCOPED_TRACE(at);
    make_unprepared_history(30);
    support::log::ScopedCapture log;
    std::mutex mutex;
    std::condition_variable changed;
    bool reached = false;
    int slices = 0;
    auto db = open_building([&](Database&, std::string_view step, const std::atomic<bool>& stopping) {
      if (step != at || (step == "short-term slice" && ++slices < 4)) return;
      {
        std::lock_guard lock(mutex);
        reached = true;
      }
      changed.notify_all();
      // Held here until the close asks the build to stop.
      stopping.wait(false);
    });
    ASSERT_TRUE(db);
    {
      std::unique_lock lock(mutex);
      ASSERT_TRUE(changed.wait_for(lock, kDeadline, [&] { return reached; }));
    }
    db.reset();  // returns once the build's thread has ended
    bool stopped = false;
    for (const auto& line : log.lines()) stopped = stopped || line.find("background build stopped") != std::string::npos;
    EXPECT_TRUE(stopped);

    auto again = Database::open(db_path());
    ASSERT_TRUE(again.has_value()) << again.error().message();
    ASSERT_TRUE((*again)->wait_for_search_build(kDeadline));
    EXPECT_TRUE((*again)->search_support().short_terms);
    expect_sound_indexes(**again);
    expect_reference_answers(**again, "after the next open");
    again->reset();
    std::filesystem::remove_all(dir());
    std::filesystem::create_directories(dir());
  }
}

}  // namespace
}  // namespace jorvabel::storage::database::testing
