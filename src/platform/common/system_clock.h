// The machine's steady clock behind platform::Clock.
#pragma once

#include "platform/clock.h"

namespace jorvabel::platform::common {

class SystemClock : public Clock {
 public:
  TimePoint now() override;
  void sleep_until(TimePoint deadline) override;
};

}  // namespace jorvabel::platform::common
