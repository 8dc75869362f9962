// The advisory lock that keeps a second process (or a second open in this
// one) away from a database file. Only the lock matters: the file is never
// written, truncated or deleted, so a left-over file blocks nothing.
#pragma once

#include <filesystem>

#include "error/app_error.h"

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

  LockFile(LockFile&& other) noexcept;
  LockFile& operator=(LockFile&&) = delete;
  LockFile(const LockFile&) = delete;
  LockFile& operator=(const LockFile&) = delete;
  // Closing the descriptor releases the lock.
  ~LockFile();

 private:
  explicit LockFile(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace jorvabel::storage::database
