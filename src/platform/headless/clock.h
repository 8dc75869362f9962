// A clock that moves only when a test advances it. Sleepers wake when the
// time they wait for is reached.
#pragma once

#include <condition_variable>
#include <mutex>

#include "platform/clock.h"

namespace jorvabel::platform::headless {

class HeadlessClock : public Clock {
 public:
  TimePoint now() override;
  void sleep_until(TimePoint deadline) override;

  void advance(std::chrono::steady_clock::duration by);
  // How many threads are asleep now, for a test that must know a sleeper
  // has started before it advances.
  int sleepers() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable moved_;
  TimePoint now_{};
  int sleepers_ = 0;
};

}  // namespace jorvabel::platform::headless
