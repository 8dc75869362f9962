/*
 * Exercises on_main from both sides: called on the main thread it runs the job at once, called
 * elsewhere it posts the job and waits for the answer. The tests use a second thread as the caller
 * while the test's own thread runs the loop. The failures covered are a timeout, a panic in the
 * job and a loop that has ended.
 */
#include "window/macos/on_main.h"

#include <atomic>
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "unit/runtime/app_fixture.h"

namespace jorvabel {
namespace {

using window::macos::on_main;

TEST(OnMain, RunsInlineOnTheMainThread) {
  testing::AppFixture f;
  // The loop is not running here, so a posted job would get no answer.
  auto value = on_main(*f.app, [] { return 7; });
  ASSERT_TRUE(value);
  EXPECT_EQ(*value, 7);
}

TEST(OnMain, PostsFromAnotherThreadAndAnswersTheValue) {
  testing::AppFixture f;
  auto answer = std::async(std::launch::async, [&] {
    auto r = on_main(*f.app, [&] { return f.app->is_main_thread(); });
    // Ends the loop after the answer has come back, otherwise run() below would not return.
    f.app->exit(0);
    return r;
  });
  f.loop->run();
  auto r = answer.get();
  ASSERT_TRUE(r);
  EXPECT_TRUE(*r);
}

// The main thread is busy past the bound: the caller gets the bridge error
// and the job, still queued, never runs.
TEST(OnMain, ATimedOutJobIsDroppedAndNeverRuns) {
  testing::AppFixture f;
  std::atomic<bool> ran{false};
  std::promise<void> timed_out;
  auto released = timed_out.get_future().share();
  // Keeps the main thread busy until the caller has given up.
  ASSERT_TRUE(f.app->post([released] { released.wait(); }));
  auto caller = std::async(std::launch::async, [&] {
    auto r = on_main(*f.app, [&] { ran = true; }, std::chrono::milliseconds(20));
    // Frees the main thread after on_main has returned, so the job cannot run within its 20 ms
    // bound.
    timed_out.set_value();
    return r;
  });
  ASSERT_TRUE(f.app->post([&] { f.app->exit(0); }));
  f.loop->run();
  auto r = caller.get();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), error::AppError::platform("failed to receive message"));
  EXPECT_FALSE(ran.load());
}

TEST(OnMain, APanickingJobAnswersTheBridgeErrorAtOnce) {
  testing::AppFixture f;
  auto caller = std::async(std::launch::async, [&] {
    // The bound is far longer than the job needs, so the error comes from the panic and not from a
    // timeout.
    auto r = on_main(*f.app, []() -> int { throw runtime::Panic("boom"); }, std::chrono::seconds(30));
    f.app->exit(0);
    return r;
  });
  f.loop->run();
  auto r = caller.get();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text(), "failed to receive message");
}

TEST(OnMain, AnEndedLoopRefusesThePost) {
  testing::AppFixture f;
  f.app->exit(0);
  // Called on the main thread, the job would run inline and no post would be tried.
  auto r = std::async(std::launch::async, [&] { return on_main(*f.app, [] { return 1; }); }).get();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind(), error::AppError::Kind::Platform);
}

}  // namespace
}  // namespace jorvabel
