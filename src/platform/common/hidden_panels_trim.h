// When the web pages give their caches back: once every panel has been
// hidden for a while (a minute), and then not again until a panel has been
// shown. The desktop looks at its panels now and then and asks.
#pragma once

#include <chrono>
#include <optional>

#include "platform/clock.h"

namespace jorvabel::platform::common {

class HiddenPanelsTrim {
 public:
  static constexpr std::chrono::seconds kQuiet{60};

  explicit HiddenPanelsTrim(Clock::TimePoint::duration quiet = kQuiet) : quiet_(quiet) {}

  // One look at `now`: `any_shown` tells whether a panel is on screen.
  // Answers true exactly when the caches are to be dropped now.
  bool observe(Clock::TimePoint now, bool any_shown);

 private:
  Clock::TimePoint::duration quiet_;
  std::optional<Clock::TimePoint> hidden_since_;
  bool dropped_ = false;
};

}  // namespace jorvabel::platform::common
