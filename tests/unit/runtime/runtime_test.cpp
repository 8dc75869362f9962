#include "runtime/runtime.h"

#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>

#include <gtest/gtest.h>

namespace jorvabel {
namespace {

std::string thread_name() {
  char name[16] = {};
  pthread_getname_np(pthread_self(), name, sizeof name);
  return name;
}

TEST(Runtime, BlockingJobsRunOnTheirOwnPoolAndAnswerTheirValue) {
  runtime::Runtime runtime(1, 4);
  std::promise<std::pair<std::string, std::string>> names;
  ASSERT_TRUE(runtime.spawn([&] {
    auto job = runtime::run_blocking(runtime, [] { return thread_name(); });
    names.set_value({thread_name(), job.value_or("")});
  }));
  auto [worker, job] = names.get_future().get();
  EXPECT_EQ(worker, "jorvabel-worker");
  EXPECT_EQ(job, "jorvabel-blocki");  // names are cut to 15 bytes
}

// A single worker waiting on a long blocking job does not keep a second
// blocking job from running: the pool grows instead of queueing behind it.
TEST(Runtime, ABusyBlockingJobDoesNotHoldTheNextOne) {
  runtime::Runtime runtime(2, 4);
  std::mutex mutex;
  std::condition_variable changed;
  bool second_ran = false;
  auto first = std::async(std::launch::async, [&] {
    return runtime::run_blocking(runtime, [&] {
      std::unique_lock lock(mutex);
      return changed.wait_for(lock, std::chrono::seconds(5), [&] { return second_ran; });
    });
  });
  auto second = runtime::run_blocking(runtime, [&] {
    std::lock_guard lock(mutex);
    second_ran = true;
    changed.notify_all();
  });
  EXPECT_TRUE(second);
  EXPECT_EQ(first.get().value_or(false), true);
}

TEST(Runtime, AStoppedRunTimeRefusesWork) {
  runtime::Runtime runtime(1, 1);
  runtime.shutdown();
  EXPECT_FALSE(runtime.spawn([] {}));
  auto refused = runtime::run_blocking(runtime, [] { return 1; });
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind(), error::AppError::Kind::Platform);
}

}  // namespace
}  // namespace jorvabel
