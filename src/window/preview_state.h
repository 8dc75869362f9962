// Whether a preview opened by this program may be showing. One per process,
// registered as a shared state at start-up; set when a preview opens,
// cleared when it closes (also when it closes itself) and when a panel
// gains focus or is hidden. Changed only by atomic exchanges.
#pragma once

#include <atomic>

namespace jorvabel::window {

struct PreviewState {
  std::atomic<bool> open{false};
};

}  // namespace jorvabel::window
