// Linux pointing devices have no haptic engine to drive: the tick is dropped.
#pragma once

#include "platform/haptics.h"

namespace jorvabel::platform::linux_desktop {

class NoHaptics final : public Haptics {
 public:
  void perform_alignment() override {}
};

}  // namespace jorvabel::platform::linux_desktop
