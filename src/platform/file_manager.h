// The desktop's file manager: showing a file in its folder.
#pragma once

#include <filesystem>

#include "error/app_error.h"

namespace jorvabel::platform {

class FileManager {
 public:
  virtual ~FileManager() = default;
  // Asks the file manager to show `path` selected in its folder and waits
  // (bounded) for its answer: true when it took the request, false when it
  // answered with an error. Platform with the system's text when no file
  // manager can be reached.
  virtual error::Result<bool> reveal(const std::filesystem::path& path) = 0;
};

}  // namespace jorvabel::platform
