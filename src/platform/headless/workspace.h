// The frontmost application as a settable process id (the driver's
// "frontmost" control line).
#pragma once

#include <mutex>

#include "platform/workspace.h"

namespace jorvabel::platform::headless {

class HeadlessWorkspace : public Workspace {
 public:
  std::optional<std::int32_t> frontmost_pid() override {
    std::lock_guard lock(mutex_);
    if (pid_ && *pid_ <= 0) return std::nullopt;
    return pid_;
  }
  // None: no application is in front.
  void set_frontmost(std::optional<std::int32_t> pid) {
    std::lock_guard lock(mutex_);
    pid_ = pid;
  }

 private:
  std::mutex mutex_;
  std::optional<std::int32_t> pid_;
};

}  // namespace jorvabel::platform::headless
