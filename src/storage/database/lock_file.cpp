#include "storage/database/lock_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

namespace jorvabel::storage::database {
namespace {

error::AppError system_error(int err) { return error::AppError::storage(std::generic_category().message(err)); }

}  // namespace

std::filesystem::path LockFile::path_for(const std::filesystem::path& database_path) {
  std::filesystem::path lock = database_path;
  lock.replace_extension("db.lock");
  return lock;
}

error::Result<LockFile> LockFile::acquire(const std::filesystem::path& path) {
  // O_CLOEXEC: a child process must not inherit the descriptor, or it would
  // keep the lock (and the database blocked) after this process ended.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return std::unexpected(system_error(errno));
  LockFile file(fd);  // closes the descriptor on every failure below
  int rc;
  do {
    rc = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    if (errno == EWOULDBLOCK) return std::unexpected(error::AppError::database_in_use());
    return std::unexpected(system_error(errno));
  }
  return file;
}

LockFile::LockFile(LockFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

LockFile::~LockFile() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace jorvabel::storage::database
