// The advisory lock that keeps a second process (or a second open in this
// one) away from a database file. Only the lock matters: the file is never
// written, truncated or deleted, so a left-over file blocks nothing.
#pragma once

#include <filesystem>
#include <utility>

#include "error/app_error.h"
#include "support/fd.h"

namespace jorvabel::storage::database {

class LockFile {
 public:
  // "<path with its extension replaced by db.lock>": jorvabel.db gives
  // jorvabel.db.lock.
  static std::filesystem::path path_for(const std::filesystem::path& database_path);

  // Opens or creates `path` (read-write, mode 0666 before the umask, close
  // on exec) and takes an exclusive non-blocking flock on it. DatabaseInUse
  // when another open file description holds it; Storage with the system's
  // text for any other failure.
  static error::Result<LockFile> acquire(const std::filesystem::path& path);

  LockFile(LockFile&& other) noexcept = default;
  LockFile& operator=(LockFile&&) = delete;
  LockFile(const LockFile&) = delete;
  LockFile& operator=(const LockFile&) = delete;

 private:
  explicit LockFile(support::fd::UniqueFd fd) : fd_(std::move(fd)) {}
  // Closing the descriptor (when the value is dropped) releases the lock.
  support::fd::UniqueFd fd_;
};

}  // namespace jorvabel::storage::database
