// Opening addresses and folders with the user's default application,
// without waiting for it.
#pragma once

#include <filesystem>
#include <string_view>

#include "error/app_error.h"

namespace jorvabel::platform {

class Opener {
 public:
  virtual ~Opener() = default;
  // Fails (Platform, with the opener's text) when nothing can take the
  // address; System Settings addresses always fail on Linux
  // (platform/common/system_settings_address.h).
  virtual error::Result<void> open_url(std::string_view address) = 0;
  virtual error::Result<void> open_path(const std::filesystem::path& path) = 0;
};

}  // namespace jorvabel::platform
