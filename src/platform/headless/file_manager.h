// The file manager as a list of the paths it was asked to show.
//
// Failure switches: "start" (no file manager can be reached: Platform with
// the text), "refuse" (it answers with an error: reveal answers false).
#pragma once

#include <filesystem>
#include <mutex>
#include <vector>

#include "platform/file_manager.h"
#include "platform/headless/fail_switch.h"

namespace jorvabel::platform::headless {

class HeadlessFileManager final : public FileManager {
 public:
  HeadlessFileManager() : failures_({"start", "refuse"}) {}

  error::Result<bool> reveal(const std::filesystem::path& path) override;

  // Paths shown, oldest first (refused requests are not).
  std::vector<std::filesystem::path> revealed() const;
  FailSwitch& failures() { return failures_; }

 private:
  FailSwitch failures_;
  mutable std::mutex mutex_;
  std::vector<std::filesystem::path> revealed_;
};

}  // namespace jorvabel::platform::headless
