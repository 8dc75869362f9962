/*
 * Records each path it is asked to reveal unless a switch stops the request, in which case the
 * list stays as it was.
 */
#include "platform/headless/file_manager.h"

namespace jorvabel::platform::headless {

error::Result<bool> HeadlessFileManager::reveal(const std::filesystem::path& path) {
  if (auto failed = failures_.check("start"); !failed) return std::unexpected(failed.error());
  // Only the presence of this failure counts; its text is dropped.
  if (failures_.failure("refuse")) return false;
  std::lock_guard lock(mutex_);
  revealed_.push_back(path);
  return true;
}

std::vector<std::filesystem::path> HeadlessFileManager::revealed() const {
  std::lock_guard lock(mutex_);
  return revealed_;
}

}  // namespace jorvabel::platform::headless
