// The stability wait: consecutive hits end it at once, a miss starts over,
// and the time-out is measured on the injected clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "paste/paste_controller.h"
#include "paste/stability.h"
#include "platform/clock.h"

namespace jorvabel::paste {
namespace {

// A clock that moves only when slept on, so a test counts the sleeps.
class StepClock : public platform::Clock {
 public:
  TimePoint now() override { return now_; }
  void sleep_until(TimePoint deadline) override {
    ++sleeps;
    if (deadline > now_) now_ = deadline;
  }
  int sleeps = 0;

 private:
  TimePoint now_{};
};

TEST(WaitUntilStable, PollTable) {
  struct Case {
    std::string polls;  // one letter per poll: h = hit, m = miss (then misses for ever)
    bool stable;
    int sleeps;
  } cases[] = {
      {"hhh", true, 2},       // the quickest success: three polls, two sleeps
      {"mhhh", true, 3},
      {"hhmhhh", true, 5},    // a miss starts the count over
      {"m", false, 50},       // 500 ms of 10 ms polls, then false
      {"hh", false, 50},
  };
  for (const auto& c : cases) {
    StepClock clock;
    std::size_t next = 0;
    auto probe = [&] { return next < c.polls.size() && c.polls[next++] == 'h'; };
    EXPECT_EQ(wait_until_stable(probe, 3, std::chrono::milliseconds(500), clock), c.stable) << c.polls;
    EXPECT_EQ(clock.sleeps, c.sleeps) << c.polls;
  }
}

TEST(PasteController, OneClaimAtATimeReleasedOnEveryPath) {
  PasteController controller;
  {
    auto first = controller.try_begin();
    ASSERT_TRUE(first);
    EXPECT_FALSE(controller.try_begin());
    auto moved = std::move(*first);  // the claim travels with the session
    first.reset();
    EXPECT_FALSE(controller.try_begin());
  }
  controller.advance_generation();
  auto again = controller.try_begin();
  ASSERT_TRUE(again);
  EXPECT_EQ(again->generation, 1u);
  EXPECT_FALSE(again->target);
}

}  // namespace
}  // namespace jorvabel::paste
