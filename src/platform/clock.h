// Time for code with fixed delays (the panels' blur debounce), so
// tests can move it by hand instead of waiting.
#pragma once

#include <chrono>

namespace jorvabel::platform {

class Clock {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  virtual ~Clock() = default;
  virtual TimePoint now() = 0;
  // Blocks the calling thread until now() >= deadline.
  virtual void sleep_until(TimePoint deadline) = 0;
};

}  // namespace jorvabel::platform
