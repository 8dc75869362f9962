// The screens of the desktop and the pointer on them, read on the main thread.
#pragma once

#include <optional>
#include <vector>

#include "platform/geometry.h"

namespace jorvabel::platform {

struct Screen {
  Rect frame;          // the whole screen
  Rect visible_frame;  // the work area: the frame less panels and docks
  double scale_factor = 1.0;
  bool operator==(const Screen&) const = default;
};

class Screens {
 public:
  virtual ~Screens() = default;
  // Every screen in the system's order (possibly none).
  virtual std::vector<Screen> screens() = 0;
  // The primary screen, or none when the system names none.
  virtual std::optional<Screen> main_screen() = 0;
  // Where the pointer is now, in desktop coordinates; it may lie outside
  // every screen (in a gap between screens of different sizes).
  virtual Point pointer() = 0;
};

}  // namespace jorvabel::platform
