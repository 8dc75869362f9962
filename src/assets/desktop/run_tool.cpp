#include "assets/desktop/run_tool.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <fmt/format.h>

extern char** environ;

namespace jorvabel::assets::desktop {

namespace {

// waitpid() that retries when a signal interrupts it.
int reap(pid_t pid, int flags, int& status) {
  int rc = 0;
  do {
    rc = ::waitpid(pid, &status, flags);
  } while (rc < 0 && errno == EINTR);
  return rc;
}

// Waits for `pid` to end until `deadline`; true once it has ended and has
// been reaped into `status`. A process descriptor lets poll() wait without
// waking up on a timer; without one (older kernels) the wait polls every 10 ms.
bool wait_until(pid_t pid, std::chrono::steady_clock::time_point deadline, int& status) {
  const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  while (true) {
    if (reap(pid, WNOHANG, status) == pid) {
      if (pidfd >= 0) ::close(pidfd);
      return true;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd pfd{pidfd, POLLIN, 0};
    if (pidfd >= 0) {
      ::poll(&pfd, 1, static_cast<int>(left.count()));
    } else {
      ::poll(nullptr, 0, static_cast<int>(std::min<long>(left.count(), 10)));
    }
  }
  if (pidfd >= 0) ::close(pidfd);
  return false;
}

}  // namespace

error::Result<int> run_tool(const std::vector<std::string>& argv, std::chrono::milliseconds limit) {
  if (argv.empty()) return std::unexpected(error::AppError::platform("no tool to run"));
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int fd : {0, 1, 2}) {
    posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
  }
  pid_t pid = 0;
  const int rc = ::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    return std::unexpected(error::AppError::platform(fmt::format("cannot run {}: {}", argv[0], std::strerror(rc))));
  }
  int status = 0;
  if (!wait_until(pid, std::chrono::steady_clock::now() + limit, status)) {
    ::kill(pid, SIGKILL);
    reap(pid, 0, status);
    return std::unexpected(
        error::AppError::platform(fmt::format("{} did not finish within {} ms", argv[0], limit.count())));
  }
  if (!WIFEXITED(status)) {
    return std::unexpected(error::AppError::platform(fmt::format("{} ended abnormally", argv[0])));
  }
  return WEXITSTATUS(status);
}

}  // namespace jorvabel::assets::desktop
