/*
 * Records the paste target under a mutex and hands out one paste session at a time through an
 * atomic flag.
 */
#include "paste/paste_controller.h"

namespace jorvabel::paste {

void PasteController::capture_target(platform::Workspace& workspace) {
  std::optional<PasteTarget> target;
  auto front = workspace.frontmost();
  if (front && front->pid > 0 && front->pid != workspace.own_pid()) target = PasteTarget{front->pid, front->window};
  // Taken after the workspace calls, so readers of the target do not wait for them.
  std::lock_guard lock(target_mutex_);
  paste_target_ = target;
}

std::optional<PasteTarget> PasteController::target() const {
  std::lock_guard lock(target_mutex_);
  return paste_target_;
}

std::optional<PasteSession> PasteController::try_begin() {
  // The exchange returns the old value, so of several simultaneous callers one sees false and
  // wins.
  if (paste_busy_.exchange(true)) return std::nullopt;
  std::uint64_t snapshot = paste_generation_.load();
  return PasteSession(target(), snapshot, &paste_busy_);
}

}  // namespace jorvabel::paste
