/*
 * Appends accepted addresses and paths to one mutex-guarded list, so both kinds share a single
 * order. A refusal or a set switch returns before the append and leaves no entry.
 */
#include "platform/headless/opener.h"

#include "platform/common/system_settings_address.h"

namespace jorvabel::platform::headless {

error::Result<void> HeadlessOpener::open_url(std::string_view address) {
  // Refused before the switch is asked, so a settings address gets the same error whatever
  // "open_url" is set to.
  if (common::is_system_settings_address(address)) return std::unexpected(common::refuse_system_settings(address));
  if (auto failed = failures_.check("open_url"); !failed) return failed;
  std::lock_guard lock(mutex_);
  opened_.emplace_back(address);
  return {};
}

error::Result<void> HeadlessOpener::open_path(const std::filesystem::path& path) {
  if (auto failed = failures_.check("open_path"); !failed) return failed;
  std::lock_guard lock(mutex_);
  opened_.push_back(path.string());
  return {};
}

std::vector<std::string> HeadlessOpener::opened() const {
  std::lock_guard lock(mutex_);
  return opened_;
}

}  // namespace jorvabel::platform::headless
