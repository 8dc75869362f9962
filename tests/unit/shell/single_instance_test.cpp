/*
 * Plays three launches against one directory inside a single process. The first acquire holds the
 * Primary, the second passes its arguments to the first one's callback and gets HandedOver, and a
 * third becomes Primary after the first is destroyed. The callback's list is guarded by a mutex
 * and announced through a condition variable.
 */
#include "shell/single_instance.h"

#include <condition_variable>
#include <mutex>

#include <gtest/gtest.h>

#include "common/temp_dir.h"

namespace jorvabel {
namespace {

using shell::SingleInstance;

TEST(SingleInstance, ALaterLaunchHandsOverItsArguments) {
  tests::common::TempDir tmp;
  std::mutex mutex;
  std::condition_variable heard;
  std::vector<std::vector<std::string>> launches;
  auto first = SingleInstance::acquire(tmp.path(), "app", {"jorvabel"}, [&](std::vector<std::string> args, std::string) {
    // The callback may run on another thread than the test, so the list is only touched under the
    // mutex.
    std::lock_guard lock(mutex);
    launches.push_back(std::move(args));
    heard.notify_all();
  });
  ASSERT_TRUE(first);
  ASSERT_TRUE(std::holds_alternative<SingleInstance::Primary>(*first));

  auto second = SingleInstance::acquire(tmp.path(), "app", {"jorvabel", "--autostart"}, [](auto, auto) {
    ADD_FAILURE() << "a handed-over launch listens to nothing";
  });
  ASSERT_TRUE(second) << second.error().text();
  EXPECT_TRUE(std::holds_alternative<SingleInstance::HandedOver>(*second));
  {
    std::unique_lock lock(mutex);
    // The predicate also covers a callback that ran before the wait began.
    ASSERT_TRUE(heard.wait_for(lock, std::chrono::seconds(5), [&] { return !launches.empty(); }));
    EXPECT_EQ(launches[0], (std::vector<std::string>{"jorvabel", "--autostart"}));
  }

  // Once the first instance is gone, the next launch becomes the first.
  first->emplace<SingleInstance::HandedOver>();
  // The emplace above destroyed the Primary held in the variant, which is what frees the place.
  auto third = SingleInstance::acquire(tmp.path(), "app", {"jorvabel"}, [](auto, auto) {});
  ASSERT_TRUE(third);
  EXPECT_TRUE(std::holds_alternative<SingleInstance::Primary>(*third));
}

}  // namespace
}  // namespace jorvabel
