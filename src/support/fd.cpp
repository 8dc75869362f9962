/*
 * Owns a descriptor through a single number, where moving or closing leaves -1 behind to mean
 * nothing is owned.
 */
#include "support/fd.h"

#include <unistd.h>

#include <cerrno>
#include <utility>

namespace jorvabel::support::fd {

UniqueFd::UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  // Without this test, self-assignment would close the descriptor and then keep its stale number.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

UniqueFd::~UniqueFd() {
  if (fd_ >= 0) ::close(fd_);
}

std::expected<void, std::error_code> UniqueFd::sync() const {
  if (::fsync(fd_) != 0) return std::unexpected(last_error());
  return {};
}

std::expected<void, std::error_code> UniqueFd::close() {
  // close(2) releases the descriptor even when it reports an error, so it
  // is never retried.
  const int fd = std::exchange(fd_, -1);
  // With nothing owned this is close(-1), which fails with EBADF.
  if (::close(fd) != 0) return std::unexpected(last_error());
  return {};
}

// Must run before another call can overwrite errno.
std::error_code last_error() noexcept { return {errno, std::system_category()}; }

}  // namespace jorvabel::support::fd
