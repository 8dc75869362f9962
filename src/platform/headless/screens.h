// Screens and pointer that a test sets (the driver's "screens" control line).
#pragma once

#include <mutex>
#include <optional>
#include <vector>

#include "platform/screens.h"

namespace jorvabel::platform::headless {

class HeadlessScreens : public Screens {
 public:
  // One 1280 × 800 screen at the origin, work area the whole screen, scale
  // 1, primary, pointer at its centre.
  HeadlessScreens();

  std::vector<Screen> screens() override;
  std::optional<Screen> main_screen() override;
  Point pointer() override;

  // Replaces the screens; `main` indexes the primary one (none: no primary).
  void set_screens(std::vector<Screen> screens, std::optional<std::size_t> main);
  void set_pointer(Point pointer);

 private:
  std::mutex mutex_;
  std::vector<Screen> screens_;
  std::optional<std::size_t> main_;
  Point pointer_;
};

}  // namespace jorvabel::platform::headless
