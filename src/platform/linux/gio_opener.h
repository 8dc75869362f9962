// Addresses and folders opened with the user's default application through
// GIO, never through a shell.
#pragma once

#include "platform/opener.h"

namespace jorvabel::platform::linux_desktop {

class GioOpener final : public Opener {
 public:
  // Fails with GIO's text when no application takes the address; System
  // Settings addresses always fail (refuse_system_settings).
  error::Result<void> open_url(std::string_view address) override;
  // Opens the folder or file `path` (absolute) with its default application.
  error::Result<void> open_path(const std::filesystem::path& path) override;
};

}  // namespace jorvabel::platform::linux_desktop
