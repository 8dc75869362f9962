// The login item as one flag.
// Failure switches: "query", "enable", "disable". set_ignores_changes makes
// enable and disable succeed without changing the flag, as a system that
// accepts a request and then does not follow it.
#pragma once

#include <mutex>

#include "platform/headless/fail_switch.h"
#include "platform/login_item.h"

namespace jorvabel::platform::headless {

class HeadlessLoginItem : public LoginItem {
 public:
  error::Result<bool> is_enabled() override;
  error::Result<void> enable() override;
  error::Result<void> disable() override;

  // The flag itself, read without the failure switches.
  bool enabled() const;
  void set_enabled(bool enabled);
  void set_ignores_changes(bool ignores);
  FailSwitch& failures() { return failures_; }

 private:
  error::Result<void> change(const char* operation, bool enabled);

  FailSwitch failures_{{"query", "enable", "disable"}};
  mutable std::mutex mutex_;
  bool enabled_ = false;
  bool ignores_changes_ = false;
};

}  // namespace jorvabel::platform::headless
