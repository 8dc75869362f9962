// The application state and the history runtime: one shared database, the
// demo slot redirecting every body, the write lock waiting for running
// bodies, and the poisoned runtime lock.
#include <algorithm>
#include <future>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "settings/model.h"
#include "state/app_state.h"
#include "storage/database/settings_table.h"
#include "unit/state/service_fixture.h"

namespace jorvabel::state {
namespace {

using error::AppError;
using services_testing::text_clip;

// Each test gets its own AppState over a fresh in-memory database, so a filled demo slot or a
// poisoned lock cannot reach the next test.
class HistoryRuntimeTest : public ::testing::Test {
 protected:
  HistoryRuntimeTest() : app(services_testing::memory_database()) {}

  // Ids on the first page of the history in force, through with_current as
  // the query_history command runs it.
  std::set<std::string> listed() {
    history::model::HistoryQuery query;
    query.page_size = 100;
    auto page = app.history_runtime.with_current(
        [&](const HistoryEnvironment& env) { return env.history_service.database()->query_history(query); });
    EXPECT_TRUE(page.has_value()) << page.error().message();
    // A set makes the comparisons independent of the order in which the history is listed.
    std::set<std::string> ids;
    if (page) {
      for (const auto& item : page->items) ids.insert(item.id);
    }
    return ids;
  }

  // The key serves as both text and hash source, so different keys give separate clips. On failure
  // the test is marked failed and an empty id comes back.
  std::string capture_current(const std::string& key) {
    auto id = app.history_runtime.with_current(
        [&](const HistoryEnvironment& env) { return env.history_service.capture(text_clip(key, key)); });
    EXPECT_TRUE(id.has_value());
    return id.value_or("");
  }

  // The guard is held until this function returns, so callers can use with_current right after;
  // that call would otherwise meet the write lock. A failed ASSERT leaves only this helper, not
  // the calling test.
  void set_demo(std::optional<HistoryEnvironment> demo) {
    auto guard = app.history_runtime.lock();
    ASSERT_TRUE(guard.has_value());
    (**guard).demo = std::move(demo);
  }

  AppState app;
};

TEST_F(HistoryRuntimeTest, AppStateSharesOneDatabase) {
  auto normal_db = app.history_runtime.with_current(
      [](const HistoryEnvironment& env) -> error::Result<std::shared_ptr<storage::database::Database>> {
        EXPECT_EQ(env.demo_directory, std::nullopt);
        return env.history_service.database();
      });
  ASSERT_TRUE(normal_db.has_value());
  // This compares pointers: the service must hold the same database object, not an equal one.
  EXPECT_EQ(*normal_db, app.database);

  // The settings service writes into that same database.
  ASSERT_TRUE(app.settings_service.set_language(settings::model::LanguagePreference::En).has_value());
  // Reads the table directly and not through the service, so a value merely remembered by the
  // service would not pass.
  auto stored = storage::database::get_setting<settings::model::Settings>(*app.database, "app");
  ASSERT_TRUE(stored.has_value() && stored->has_value());
  EXPECT_EQ((*stored)->language, settings::model::LanguagePreference::En);
}

TEST_F(HistoryRuntimeTest, DemoSlotRedirectsBodiesAndEmptyingItRestoresNormal) {
  const std::string normal_id = capture_current("normal clip");
  ASSERT_EQ(listed(), std::set<std::string>{normal_id});

  auto demo_db = services_testing::memory_database();
  // This environment is a temporary, but the clip stays because demo_db keeps the database alive.
  // The environment put in the slot below works on the same database and therefore sees it.
  auto demo_id = HistoryEnvironment(demo_db, kDemoPreviewCache).history_service.capture(text_clip("demo", "demo"));
  ASSERT_TRUE(demo_id.has_value());
  set_demo(HistoryEnvironment(demo_db, kDemoPreviewCache));

  EXPECT_EQ(listed(), std::set<std::string>{*demo_id});
  // A capture while demo mode is on lands in the demo database only.
  const std::string during_demo = capture_current("made during demo");
  EXPECT_EQ(listed(), (std::set<std::string>{*demo_id, during_demo}));

  set_demo(std::nullopt);
  EXPECT_EQ(listed(), std::set<std::string>{normal_id});
  // The listing shows one page; asking the normal database by id rules out that the clip was
  // stored there as well.
  EXPECT_EQ(app.database->get_clip(during_demo).error(), AppError::not_found());
}

// A body's own error must come back as it is, so callers can tell a missing clip from a failure of
// the runtime lock.
TEST_F(HistoryRuntimeTest, BodyErrorsPassThroughUnchanged) {
  auto result = app.history_runtime.with_current(
      [](const HistoryEnvironment& env) { return env.history_service.get("no-such-clip"); });
  EXPECT_EQ(result.error(), AppError::not_found());
}

// A demo-mode switch waits until a running body (a paste, say) returns.
TEST_F(HistoryRuntimeTest, WriteLockWaitsForRunningBody) {
  services_testing::Events events;
  std::promise<void> finish_body;
  // The body runs on its own thread and blocks on the promise, which keeps with_current in
  // progress for as long as the test wants.
  auto body_done = std::async(std::launch::async, [&] {
    return app.history_runtime.with_current([&](const HistoryEnvironment&) -> error::Result<void> {
      events.signal("body running");
      finish_body.get_future().wait();
      events.signal("body returning");
      return {};
    });
  });
  // The switcher must not start before the body is inside with_current, or it could take the lock
  // first.
  ASSERT_TRUE(events.wait_for("body running"));
  std::thread switcher([&] {
    events.signal("switch requested");
    auto guard = app.history_runtime.lock();
    EXPECT_TRUE(guard.has_value());
    events.signal("switch locked");
  });
  ASSERT_TRUE(events.wait_for("switch requested"));
  // The request is signalled just before lock is called, so this shows only that the lock is not
  // held yet. The order check at the end compares the two events themselves.
  EXPECT_FALSE(events.has("switch locked"));
  // This must come before the join: the switcher waits for the body, and the body waits for this
  // value.
  finish_body.set_value();
  ASSERT_TRUE(events.wait_for("switch locked"));
  switcher.join();
  EXPECT_TRUE(body_done.get().has_value());

  auto order = events.order();
  // A name that was not signalled gives the length of the list, which is past every real position.
  auto position = [&](const std::string& name) { return std::find(order.begin(), order.end(), name) - order.begin(); };
  EXPECT_LT(position("body returning"), position("switch locked"));
}

TEST_F(HistoryRuntimeTest, PoisonedRuntimeLockStopsEveryBody) {
  const std::string id = capture_current("before");
  try {
    // The guard has to be alive when the exception leaves this block, since its destructor runs
    // during the unwinding and that is what poisons the lock.
    auto guard = app.history_runtime.lock();
    ASSERT_TRUE(guard.has_value());
    throw std::runtime_error("failure during a demo-mode switch");
  } catch (const std::runtime_error&) {
    // The unwinding write guard has poisoned the lock; that is the point.
  }
  const AppError poisoned = AppError::storage("history runtime lock poisoned");

  // Tells an error returned before the body from one the body produced itself.
  bool ran = false;
  auto got = app.history_runtime.with_current([&](const HistoryEnvironment& env) {
    ran = true;
    return env.history_service.get(id);
  });
  ASSERT_FALSE(got.has_value());
  EXPECT_EQ(got.error(), poisoned);
  EXPECT_EQ(got.error().code(), "STORAGE_ERROR");
  EXPECT_FALSE(ran);
  // Taking the write lock fails in the same way, so a new demo switch cannot clear the state.
  EXPECT_EQ(app.history_runtime.lock().error(), poisoned);

  // Copies of the runtime share the lock; the settings are not behind it.
  HistoryRuntime copy = app.history_runtime;
  // The body would return 1, so the error can only come from the lock shared with the original.
  EXPECT_EQ(copy.with_current([](const HistoryEnvironment&) -> error::Result<int> { return 1; }).error(), poisoned);
  EXPECT_TRUE(app.settings_service.get_stored().has_value());
}

}  // namespace
}  // namespace jorvabel::state
