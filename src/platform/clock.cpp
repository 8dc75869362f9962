/*
 * Implements the clock on steady_clock, so changes to the system time do not disturb delays.
 */
#include "platform/clock.h"

#include <thread>

namespace jorvabel::platform {

Clock::TimePoint SystemClock::now() { return std::chrono::steady_clock::now(); }

void SystemClock::sleep_until(TimePoint deadline) { std::this_thread::sleep_until(deadline); }

}  // namespace jorvabel::platform
