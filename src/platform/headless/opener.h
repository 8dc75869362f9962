// The opener as a record of what was opened, in order.
// Failure switches: "open_url", "open_path". System Settings addresses fail
// as on Linux (platform::common::refuse_system_settings) and are not recorded.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/headless/fail_switch.h"
#include "platform/opener.h"

namespace jorvabel::platform::headless {

class HeadlessOpener : public Opener {
 public:
  error::Result<void> open_url(std::string_view address) override;
  error::Result<void> open_path(const std::filesystem::path& path) override;

  // Every address and path opened, in order (paths as their text).
  std::vector<std::string> opened() const;
  FailSwitch& failures() { return failures_; }

 private:
  FailSwitch failures_{{"open_url", "open_path"}};
  mutable std::mutex mutex_;
  std::vector<std::string> opened_;
};

}  // namespace jorvabel::platform::headless
