#include "platform/headless/page_shell.h"

#include <cstdio>

#include "platform/replace_process.h"

namespace jorvabel::platform::headless {

void HeadlessPageShell::start_dragging(std::string_view label) {
  std::lock_guard lock(mutex_);
  drags_.emplace_back(label);
}

std::string HeadlessPageShell::restart(const std::filesystem::path& executable, const std::vector<std::string>& args) {
  // Whatever the driver wrote must reach its reader before the new image
  // writes its ready line.
  std::fflush(stdout);
  std::fflush(stderr);
  return replace_process(executable, args);
}

std::vector<std::string> HeadlessPageShell::drags() const {
  std::lock_guard lock(mutex_);
  return drags_;
}

}  // namespace jorvabel::platform::headless
