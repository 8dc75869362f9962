// Removing files and folders the program made in its own directories (demo
// sessions, preview caches): one function, so a test can make it fail.
#pragma once

#include <filesystem>

#include "error/app_error.h"

namespace jorvabel::platform {

class Files {
 public:
  virtual ~Files() = default;
  // Removes `path` with everything under it, whether a folder, a file or a
  // symbolic link (never followed). A missing path is success; any other
  // failure is Platform with the system's text.
  virtual error::Result<void> remove_tree(const std::filesystem::path& path) = 0;
};

}  // namespace jorvabel::platform
