// The desktop's file manager over D-Bus: org.freedesktop.FileManager1's
// ShowItems on the session bus, never through a shell.
#pragma once

#include "platform/file_manager.h"

namespace jorvabel::platform::linux_desktop {

class DbusFileManager final : public FileManager {
 public:
  // Waits at most 5 s for the answer. No session bus: Platform with GIO's
  // text; an error answer (no file manager offers the call, or it refused):
  // false.
  error::Result<bool> reveal(const std::filesystem::path& path) override;
};

}  // namespace jorvabel::platform::linux_desktop
