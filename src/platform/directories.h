// The per-user directories of the program, each named by the application
// identifier. They are resolved, never created, here.
#pragma once

#include <filesystem>

#include "error/app_error.h"

namespace jorvabel::platform {

class Directories {
 public:
  virtual ~Directories() = default;
  // Where the database lives. Fails (Platform) when it cannot be resolved.
  virtual error::Result<std::filesystem::path> data_dir() const = 0;
  // Preview files and demo sessions.
  virtual error::Result<std::filesystem::path> cache_dir() const = 0;
  // The log file's directory.
  virtual error::Result<std::filesystem::path> log_dir() const = 0;
};

}  // namespace jorvabel::platform
