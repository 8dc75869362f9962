/*
 * Counts consecutive probe hits against a deadline, using the given clock for both time and sleep.
 */
#include "paste/stability.h"

namespace jorvabel::paste {

bool wait_until_stable(const std::function<bool()>& probe, unsigned required_hits, std::chrono::milliseconds timeout,
                       platform::Clock& clock) {
  const auto start = clock.now();
  unsigned hits = 0;
  for (;;) {
    hits = probe() ? hits + 1 : 0;
    if (hits >= required_hits) return true;
    auto now = clock.now();
    // Tested after a probe, so even a zero timeout gets one.
    if (now - start >= timeout) return false;
    clock.sleep_until(now + kStabilityPoll);
  }
}

}  // namespace jorvabel::paste
