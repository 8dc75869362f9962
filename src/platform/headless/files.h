// The real file system with one failure switch per name: CI runs as root,
// where no permission can make a removal fail.
//
// Failure switches: "remove:NAME" makes removing any path whose last
// component is NAME fail with the text (nothing is removed).
#pragma once

#include "platform/common/local_files.h"
#include "platform/headless/fail_switch.h"

namespace jorvabel::platform::headless {

class HeadlessFiles final : public Files {
 public:
  HeadlessFiles() : failures_({"remove:"}) {}

  error::Result<void> remove_tree(const std::filesystem::path& path) override;
  FailSwitch& failures() { return failures_; }

 private:
  FailSwitch failures_;
  common::LocalFiles local_;
};

}  // namespace jorvabel::platform::headless
