// The other applications on the desktop, as far as the panels need them:
// which one is in front (its process), so a paste can go back to it.
// The source-application tracker and the paste sequence add what they need
// (the active window, activation) here.
#pragma once

#include <cstdint>
#include <optional>

namespace jorvabel::platform {

class Workspace {
 public:
  virtual ~Workspace() = default;
  // The process id of the frontmost application, or none when there is
  // none (or the desktop reports 0 or less). Main thread.
  virtual std::optional<std::int32_t> frontmost_pid() = 0;
};

}  // namespace jorvabel::platform
