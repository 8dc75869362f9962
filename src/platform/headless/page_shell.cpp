#include "platform/headless/page_shell.h"

namespace jorvabel::platform::headless {

void HeadlessPageShell::start_dragging(std::string_view label) {
  std::lock_guard lock(mutex_);
  drags_.emplace_back(label);
}

std::string HeadlessPageShell::restart() {
  std::lock_guard lock(mutex_);
  ++restarts_;
  return std::string(kRestartRefusal);
}

std::vector<std::string> HeadlessPageShell::drags() const {
  std::lock_guard lock(mutex_);
  return drags_;
}

int HeadlessPageShell::restarts() const {
  std::lock_guard lock(mutex_);
  return restarts_;
}

}  // namespace jorvabel::platform::headless
