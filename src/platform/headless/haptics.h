// Haptic feedback counted instead of felt.
#pragma once

#include <atomic>

#include "platform/haptics.h"

namespace jorvabel::platform::headless {

class HeadlessHaptics : public Haptics {
 public:
  void perform_alignment() override { ++performed_; }
  int performed() const { return performed_.load(); }

 private:
  std::atomic<int> performed_{0};
};

}  // namespace jorvabel::platform::headless
