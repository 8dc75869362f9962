// The background build of the search indexes: a clear in the middle of the
// short-term fill, a step that fails, and the writers' wait once it ended. (The writes between slices and a
// close at each step are in search_build_slow_test.cpp.)
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/log.h"
#include "unit/storage/database/search_build_fixture.h"

namespace jorvabel::storage::database::testing {
namespace {

// A clear in the middle of the fill makes the index whole from what is
// left; the build then has nothing more to fill.
TEST_F(SearchBuild, ClearDuringTheFillLeavesAWholeIndex) {
  make_unprepared_history(40);
  int slices = 0;
  auto store = open_building([&](Database& db, std::string_view step, const std::atomic<bool>&) {
    if (step == "short-term slice" && ++slices == 3) {
      ASSERT_TRUE(db.clear().has_value());
      EXPECT_EQ(db.search_support().short_through, kAllRows);
    }
  });
  ASSERT_TRUE(store);
  ASSERT_TRUE(store->wait_for_search_build(kDeadline));
  EXPECT_TRUE(store->search_support().short_terms);
  ASSERT_TRUE(store->capture_clip(text_clip("after the clear ku", stamp(5000))).has_value());
  expect_sound_indexes(*store);
  expect_reference_answers(*store, "after the clear");
}

// An index that cannot be made (a table has its name) ends the build with a
// warning; the store goes on with the reference statements and writes
// soundly.
TEST_F(SearchBuild, AFailedStepLeavesTheReferencePlans) {
  make_unprepared_history(40);
  {
    RawDb raw(db_path());
    raw.exec("CREATE TABLE idx_clips_starred_order (x)");
  }
  support::log::ScopedCapture log;
  auto db = Database::open(db_path());
  ASSERT_TRUE(db.has_value());
  ASSERT_TRUE((*db)->wait_for_search_build(kDeadline));
  const SearchSupport after = (*db)->search_support();
  EXPECT_EQ(after.plans, SearchPlans::Reference);
  EXPECT_FALSE(after.short_terms);
  EXPECT_FALSE(after.building);
  bool warned = false;
  for (const auto& r : log.sink().records()) {
    warned = warned || (r.level == support::log::Level::Warn && r.message.find("background build failed") != std::string::npos);
  }
  EXPECT_TRUE(warned);
  ASSERT_TRUE((*db)->capture_clip(text_clip("after the failure ku", stamp(5000))).has_value());
  ASSERT_TRUE((*db)->delete_clip(id_at(**db, "ASC")).has_value());
  expect_reference_answers(**db, "after the failure");
}

// The writers wait for the build's write lock only while it runs: once it
// has ended, a write that meets a lock held elsewhere fails at once, as it
// did before the build, instead of hanging for the build's minute.
TEST_F(SearchBuild, WritesWaitForALockOnlyWhileTheBuildRuns) {
  make_unprepared_history(40);
  auto db = Database::open(db_path());
  ASSERT_TRUE(db.has_value());
  ASSERT_TRUE((*db)->wait_for_search_build(kDeadline));
  RawDb raw(db_path());
  raw.exec("BEGIN IMMEDIATE");
  std::promise<bool> wrote;
  auto answer = wrote.get_future();
  std::thread writer([&] { wrote.set_value((*db)->capture_clip(text_clip("while locked", stamp(5000))).has_value()); });
  const bool answered = answer.wait_for(kDeadline) == std::future_status::ready;
  raw.exec("ROLLBACK");
  writer.join();
  ASSERT_TRUE(answered) << "the write waited for the lock";
  EXPECT_FALSE(answer.get());
}

}  // namespace
}  // namespace jorvabel::storage::database::testing
