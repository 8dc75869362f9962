/*
 * Holds a time that changes only through advance; sleepers wait on a condition variable and
 * compare their deadline again after each advance.
 */
#include "platform/headless/clock.h"

namespace jorvabel::platform::headless {

Clock::TimePoint HeadlessClock::now() {
  std::lock_guard lock(mutex_);
  return now_;
}

void HeadlessClock::sleep_until(TimePoint deadline) {
  std::unique_lock lock(mutex_);
  // Counted under the lock that the wait gives up, so whoever reads the new count can advance
  // without the sleeper missing it.
  ++sleepers_;
  moved_.wait(lock, [&] { return now_ >= deadline; });
  --sleepers_;
}

void HeadlessClock::advance(std::chrono::steady_clock::duration by) {
  {
    std::lock_guard lock(mutex_);
    now_ += by;
  }
  moved_.notify_all();
}

int HeadlessClock::sleepers() const {
  std::lock_guard lock(mutex_);
  return sleepers_;
}

}  // namespace jorvabel::platform::headless
