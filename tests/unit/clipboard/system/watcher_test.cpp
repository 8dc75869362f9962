// The watcher loop, stepped by hand: one capture per change seen however
// many changes happened in one interval, and the restart rules.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "unit/clipboard/system/capture_fixture.h"
#include "clipboard/system/watcher.h"

namespace jorvabel::capture_testing {
namespace {

using namespace std::chrono_literals;
using platform::headless::HeadlessPasteboard;

// Bounds each wait for the watcher, so one that stalls fails the test instead of hanging it.
constexpr auto kDeadline = 10s;

// Lets the watcher's waits pass one at a time; counts the waits begun.
class SteppedSleep {
 public:
  // Runs on the watcher's thread in place of a real sleep. It records the wait first, which lets
  // reach() see it, then blocks until a release or a stop request. A release given early is kept
  // in released_ and lets the next wait pass.
  void operator()(std::chrono::milliseconds duration, std::stop_token stop) {
    std::unique_lock lock(mutex_);
    waits_.push_back(duration);
    changed_.notify_all();
    std::stop_callback wake(stop, [this] { changed_.notify_all(); });
    changed_.wait(lock, [&] { return released_ > 0 || stop.stop_requested(); });
    // A stop request can end the wait with no release pending, and the count must not drop below
    // zero then.
    if (released_ > 0) --released_;
  }
  // Waits until the watcher is inside wait number `n` (1-based).
  bool reach(std::size_t n) {
    std::unique_lock lock(mutex_);
    // Waits are recorded before they block and are not removed, so being inside wait n + 1 means
    // that the loop's pass after wait n is complete. The tests rely on this to read the captures
    // without racing the watcher.
    return changed_.wait_for(lock, kDeadline, [&] { return waits_.size() >= n; });
  }
  void release() {
    std::lock_guard lock(mutex_);
    ++released_;
    changed_.notify_all();
  }
  std::vector<std::chrono::milliseconds> waits() {
    std::lock_guard lock(mutex_);
    return waits_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::chrono::milliseconds> waits_;
  int released_ = 0;
};

class WatcherTest : public ::testing::Test {
 protected:
  // Starts the loop on its own thread. Whatever the watcher must find at its start, such as
  // contents or a failing switch, has to be set before this call.
  void start() {
    clipboard::system::WatcherOptions options;
    options.pasteboard = pasteboard_;
    options.source = std::make_shared<clipboard::source::FixedSourceApp>();
    options.sleep = [this](std::chrono::milliseconds d, std::stop_token stop) { sleep_(d, stop); };
    auto callback = std::make_shared<const clipboard::system::CaptureCallback>(
        [this](history::model::NewClip clip) -> error::Result<void> {
          // The callback runs on the watcher's thread while the test reads clips_ from its own, so
          // both sides take mutex_.
          std::lock_guard lock(mutex_);
          clips_.push_back(*clip.plain_text);
          return {};
        });
    // The options and the callback are captured by value because start() returns while the loop
    // still uses them.
    thread_ = std::jthread([options, callback](std::stop_token stop) {
      clipboard::system::run_watcher(options, callback, stop);
    });
  }
  std::vector<std::string> clips() {
    std::lock_guard lock(mutex_);
    return clips_;
  }

  std::shared_ptr<HeadlessPasteboard> pasteboard_ = std::make_shared<HeadlessPasteboard>();
  SteppedSleep sleep_;
  std::mutex mutex_;
  std::vector<std::string> clips_;
  support::log::ScopedCapture log_;
  std::jthread thread_;  // last: stopped and joined first
};

TEST_F(WatcherTest, CapturesOncePerIntervalWithAChange) {
  pasteboard_->set_contents({typed("UTF8_STRING", "before start")});
  start();
  // The first wait must have begun before the contents change, so that the watcher has already
  // taken note of the state it started from. That state, "before start", is not captured.
  ASSERT_TRUE(sleep_.reach(1));
  // Two copies within one interval: one capture, of the second.
  pasteboard_->set_contents({typed("UTF8_STRING", "first")});
  pasteboard_->set_contents({typed("UTF8_STRING", "second")});
  // One step of the loop: release the current wait, then reach the next one, after which the
  // captures of that pass can be checked.
  sleep_.release();
  ASSERT_TRUE(sleep_.reach(2));
  EXPECT_EQ(clips(), (std::vector<std::string>{"second"}));
  // No change: no capture.
  sleep_.release();
  ASSERT_TRUE(sleep_.reach(3));
  EXPECT_EQ(clips().size(), 1u);
  pasteboard_->set_contents({typed("UTF8_STRING", "third")});
  sleep_.release();
  ASSERT_TRUE(sleep_.reach(4));
  EXPECT_EQ(clips(), (std::vector<std::string>{"second", "third"}));
  for (auto d : sleep_.waits()) EXPECT_EQ(d, 500ms);
  EXPECT_TRUE(log_.lines().empty());
}

TEST_F(WatcherTest, RetriesAContextEverySecondWithAnError) {
  pasteboard_->set_failing(HeadlessPasteboard::Operation::Context, true);
  start();
  ASSERT_TRUE(sleep_.reach(1));
  sleep_.release();
  ASSERT_TRUE(sleep_.reach(2));
  pasteboard_->set_failing(HeadlessPasteboard::Operation::Context, false);
  sleep_.release();
  ASSERT_TRUE(sleep_.reach(3));
  // Two failed attempts are each followed by a wait of one second. The switch goes off during the
  // second wait, so the third attempt succeeds and the usual 500 ms interval follows.
  EXPECT_EQ(sleep_.waits(), (std::vector<std::chrono::milliseconds>{1000ms, 1000ms, 500ms}));
  auto lines = log_.lines();
  // One line for each failed attempt, none for the recovery.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(lines[0].ends_with("[jorvabel_lib::clipboard::system][ERROR] clipboard context unavailable: "
                                 "context failed (test switch)"))
      << lines[0];
}

}  // namespace
}  // namespace jorvabel::capture_testing
