/*
 * Holds a screen list, a main index and a pointer position that tests replace, starting with one
 * 1280 × 800 screen at scale 1 and the pointer at its centre. Getters answer copies taken under
 * the mutex.
 */
#include "platform/headless/screens.h"

#include <utility>

namespace jorvabel::platform::headless {

HeadlessScreens::HeadlessScreens()
    : screens_{Screen{{0, 0, 1280, 800}, {0, 0, 1280, 800}, 1.0}}, main_(0), pointer_{640, 400} {}

std::vector<Screen> HeadlessScreens::screens() {
  std::lock_guard lock(mutex_);
  return screens_;
}

std::optional<Screen> HeadlessScreens::main_screen() {
  std::lock_guard lock(mutex_);
  // set_screens() stores the index unchecked, so it is tested here: index 2 with two screens, or
  // any index with an empty list, means no main screen.
  if (!main_ || *main_ >= screens_.size()) return std::nullopt;
  return screens_[*main_];
}

Point HeadlessScreens::pointer() {
  std::lock_guard lock(mutex_);
  return pointer_;
}

void HeadlessScreens::set_screens(std::vector<Screen> screens, std::optional<std::size_t> main) {
  std::lock_guard lock(mutex_);
  screens_ = std::move(screens);
  main_ = main;
}

void HeadlessScreens::set_pointer(Point pointer) {
  std::lock_guard lock(mutex_);
  pointer_ = pointer;
}

}  // namespace jorvabel::platform::headless
