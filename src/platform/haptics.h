// Haptic feedback of the pointing device. Linux desktops have none to drive;
// the call exists so the page scrubber's tick has one place to go.
#pragma once

namespace jorvabel::platform {

class Haptics {
 public:
  virtual ~Haptics() = default;
  // Plays the "alignment" pattern once; never fails visibly.
  virtual void perform_alignment() = 0;
};

}  // namespace jorvabel::platform
