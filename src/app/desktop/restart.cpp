/*
 * Keeps a copy of the start's arguments in a file-local vector and later builds an argv from it
 * for execv, which replaces the program but keeps the process id. remember_arguments must have run
 * before restart, or the new start gets no arguments.
 */
#include "desktop/restart.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "shell/executable_path.h"

namespace jorvabel::desktop_app {
namespace {

std::vector<std::string> g_args;

void close_on_exec_everything() {
  std::error_code ec;
  std::vector<int> fds;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
    fds.push_back(std::atoi(entry.path().filename().c_str()));
  }
  // Marking waits until the listing is done: the iterator's own descriptor is in the list too, but
  // it is closed by now, so F_GETFD normally fails for it and it is skipped.
  for (int fd : fds) {
    if (fd <= 2) continue;
    int flags = fcntl(fd, F_GETFD);
    if (flags >= 0) fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
  }
}

}  // namespace

void remember_arguments(const std::vector<std::string>& args) { g_args = args; }

std::string restart() {
  const auto& executable = shell::executable_path();
  if (!executable) return "the program's own path is not known";
  std::vector<std::string> args{executable->string()};
  // Starts at 1 because the captured executable path already takes the place of argument 0.
  for (std::size_t i = 1; i < g_args.size(); ++i) {
    if (g_args[i] != "--autostart") args.push_back(g_args[i]);
  }
  // These pointers lead into the strings of args, so args must stay unchanged until execv.
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  close_on_exec_everything();
  execv(executable->c_str(), argv.data());
  return "cannot restart " + executable->string() + ": " + std::strerror(errno);
}

}  // namespace jorvabel::desktop_app
