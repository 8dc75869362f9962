/*
 * Reads and sleeps on std::chrono::steady_clock, so deadlines built from now are unaffected by
 * wall-clock changes.
 */
#include "platform/common/system_clock.h"

#include <thread>

namespace jorvabel::platform::common {

Clock::TimePoint SystemClock::now() { return std::chrono::steady_clock::now(); }

void SystemClock::sleep_until(TimePoint deadline) { std::this_thread::sleep_until(deadline); }

}  // namespace jorvabel::platform::common
