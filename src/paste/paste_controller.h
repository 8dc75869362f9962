// The process-wide memory of the automatic paste: the paste target, the busy
// flag and the paste generation. `state::AppState` holds the one controller
// of the process; its cells and operations arrive with the paste machinery.
#pragma once

namespace jorvabel::paste {

class PasteController {
 public:
  // The controller in its first state: no target, not busy, generation 0.
  PasteController() = default;
};

}  // namespace jorvabel::paste
