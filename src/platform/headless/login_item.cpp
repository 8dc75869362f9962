/*
 * Models the login item as a flag behind one mutex. Requests from the program pass the failure
 * switches, while enabled and set_enabled reach the flag directly.
 */
#include "platform/headless/login_item.h"

namespace jorvabel::platform::headless {

error::Result<bool> HeadlessLoginItem::is_enabled() {
  if (auto failed = failures_.check("query"); !failed) return std::unexpected(failed.error());
  // enabled() takes the lock itself, so it must not be held here.
  return enabled();
}

error::Result<void> HeadlessLoginItem::change(const char* operation, bool enabled) {
  if (auto failed = failures_.check(operation); !failed) return failed;
  std::lock_guard lock(mutex_);
  // With changes ignored, enable() on a false flag reports success and is_enabled() still answers
  // false.
  if (!ignores_changes_) enabled_ = enabled;
  return {};
}

error::Result<void> HeadlessLoginItem::enable() { return change("enable", true); }
error::Result<void> HeadlessLoginItem::disable() { return change("disable", false); }

bool HeadlessLoginItem::enabled() const {
  std::lock_guard lock(mutex_);
  return enabled_;
}

void HeadlessLoginItem::set_enabled(bool enabled) {
  std::lock_guard lock(mutex_);
  enabled_ = enabled;
}

void HeadlessLoginItem::set_ignores_changes(bool ignores) {
  std::lock_guard lock(mutex_);
  ignores_changes_ = ignores;
}

}  // namespace jorvabel::platform::headless
