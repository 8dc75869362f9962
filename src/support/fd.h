// An owned POSIX file descriptor: closed exactly once, on every way out.
#pragma once

#include <expected>
#include <system_error>

namespace jorvabel::support::fd {

class UniqueFd {
 public:
  // Takes ownership of `fd`; a negative value owns nothing (an open that
  // failed), so the result of ::open can be wrapped before it is checked.
  explicit UniqueFd(int fd) noexcept : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept;
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  // Closes the descriptor when one is owned; a failure to close is lost
  // here, so a caller that must know calls close() first.
  ~UniqueFd();

  int get() const noexcept { return fd_; }
  bool valid() const noexcept { return fd_ >= 0; }

  // fsync(2): on Linux the data reaches stable storage.
  std::expected<void, std::error_code> sync() const;
  // Closes now and reports close(2)'s failure. Owns nothing afterwards,
  // whatever the result (a descriptor is never closed twice).
  std::expected<void, std::error_code> close();

 private:
  int fd_;
};

// errno as an error code, for a system call that has just failed.
std::error_code last_error() noexcept;

}  // namespace jorvabel::support::fd
