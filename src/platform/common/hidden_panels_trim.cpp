/*
 * Times how long the panels have been hidden and signals once per hidden stretch.
 */
#include "platform/common/hidden_panels_trim.h"

namespace jorvabel::platform::common {

bool HiddenPanelsTrim::observe(Clock::TimePoint now, bool any_shown) {
  if (any_shown) {
    hidden_since_.reset();
    dropped_ = false;
    return false;
  }
  // The stretch starts at the first look that finds the panels hidden, not at the hiding itself.
  if (!hidden_since_) hidden_since_ = now;
  if (dropped_ || now - *hidden_since_ < quiet_) return false;
  dropped_ = true;
  return true;
}

}  // namespace jorvabel::platform::common
