#include "paste/paste_controller.h"

#include <unistd.h>

namespace jorvabel::paste {

void PasteController::capture_target(std::optional<std::int32_t> frontmost_pid) {
  std::optional<PasteTarget> target;
  if (frontmost_pid && *frontmost_pid > 0 && *frontmost_pid != static_cast<std::int32_t>(::getpid())) {
    target = PasteTarget{*frontmost_pid};
  }
  std::lock_guard lock(target_mutex_);
  paste_target_ = target;
}

std::optional<PasteTarget> PasteController::target() const {
  std::lock_guard lock(target_mutex_);
  return paste_target_;
}

}  // namespace jorvabel::paste
