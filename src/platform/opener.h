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
  // address; System Settings addresses always fail on Linux (below).
  virtual error::Result<void> open_url(std::string_view address) = 0;
  virtual error::Result<void> open_path(const std::filesystem::path& path) = 0;
};

// True for the addresses of the other desktop's System Settings panes
// ("x-apple.systempreferences:..."), which no Linux handler serves.
bool is_system_settings_address(std::string_view address);

// What an opener answers for such an address: logs WARN naming the address
// (target "jorvabel_lib::platform::opener") and returns Platform, so a pane
// that was never opened is never reported as opened.
error::AppError refuse_system_settings(std::string_view address);

}  // namespace jorvabel::platform
