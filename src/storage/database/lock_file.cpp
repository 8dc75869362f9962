#include "storage/database/lock_file.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <utility>

namespace jorvabel::storage::database {

std::filesystem::path LockFile::path_for(const std::filesystem::path& database_path) {
  std::filesystem::path lock = database_path;
  lock.replace_extension("db.lock");
  return lock;
}

error::Result<LockFile> LockFile::acquire(const std::filesystem::path& path) {
  // O_CLOEXEC: a child process must not inherit the descriptor, or it would
  // keep the lock (and the database blocked) after this process ended.
  support::fd::UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (!fd.valid()) return std::unexpected(error::AppError::from_system(support::fd::last_error()));
  // Every failure below drops `fd`, closing it.
  int rc;
  do {
    rc = ::flock(fd.get(), LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    if (errno == EWOULDBLOCK) return std::unexpected(error::AppError::database_in_use());
    return std::unexpected(error::AppError::from_system(support::fd::last_error()));
  }
  return LockFile(std::move(fd));
}

}  // namespace jorvabel::storage::database
