/*
 * Swaps the running program for another through execv, first marking inherited descriptors so that
 * they close when the exec succeeds.
 */
#include "platform/replace_process.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace jorvabel::platform {
namespace {

void close_on_exec_above_stderr() {
  std::error_code ec;
  std::vector<int> fds;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
    fds.push_back(std::atoi(entry.path().filename().c_str()));
  }
  // Runs after the listing ends: the listing's own descriptor is among the numbers, and F_GETFD
  // fails for it once closed.
  for (int fd : fds) {
    if (fd <= STDERR_FILENO) continue;
    int flags = ::fcntl(fd, F_GETFD);
    if (flags >= 0 && (flags & FD_CLOEXEC) == 0) ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
  }
}

}  // namespace

std::string replace_process(const std::filesystem::path& executable, const std::vector<std::string>& args) {
  // execv wants mutable char pointers; argv points into these copies, so they must stay unchanged
  // until the call.
  std::vector<std::string> copies = args;
  std::vector<char*> argv;
  for (auto& arg : copies) argv.push_back(arg.data());
  argv.push_back(nullptr);
  close_on_exec_above_stderr();
  ::execv(executable.c_str(), argv.data());
  return std::strerror(errno);
}

}  // namespace jorvabel::platform
