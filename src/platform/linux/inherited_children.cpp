/*
 * Finds this process's children by reading /proc and waits for them to end. child_processes keeps
 * each numeric entry whose parent_of is our own pid. wait_for_inherited_children takes that list
 * once, then polls a pidfd per child in rounds, reaping those that ended and keeping the rest for
 * the next round, until none is left or the time is up.
 */
#include "platform/linux/inherited_children.h"

#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "support/fd.h"

namespace jorvabel::platform::linux_desktop {
namespace {

// The parent id in /proc/PID/stat: the fourth field, counted after the
// command name's closing parenthesis (the name may hold spaces).
std::optional<pid_t> parent_of(const std::filesystem::path& stat) {
  std::ifstream in(stat);
  // A process that ended since /proc was listed leaves the text empty, which the check below
  // answers with nullopt.
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto close = text.rfind(')');
  // The last parenthesis is taken because the name may hold some itself: in "12 (a) b) S 7 ..."
  // the parent id 7 starts four characters after it.
  if (close == std::string::npos || close + 4 >= text.size()) return std::nullopt;
  const char* p = text.data() + close + 4;  // ") S " then the parent id
  pid_t parent = 0;
  auto [end, ec] = std::from_chars(p, text.data() + text.size(), parent);
  if (ec != std::errc()) return std::nullopt;
  return parent;
}

}  // namespace

std::vector<pid_t> child_processes() {
  std::vector<pid_t> children;
  const pid_t self = ::getpid();
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    const auto name = entry.path().filename().string();
    pid_t pid = 0;
    auto [end, parsed] = std::from_chars(name.data(), name.data() + name.size(), pid);
    // The whole name must be a number, which skips entries such as "self".
    if (parsed != std::errc() || end != name.data() + name.size()) continue;
    if (parent_of(entry.path() / "stat") == self) children.push_back(pid);
  }
  return children;
}

std::vector<pid_t> wait_for_inherited_children(std::chrono::milliseconds deadline) {
  const auto until = std::chrono::steady_clock::now() + deadline;
  auto running = child_processes();
  while (!running.empty()) {
    std::vector<support::fd::UniqueFd> handles;
    std::vector<pollfd> polls;
    std::vector<pid_t> watched;
    for (pid_t pid : running) {
      support::fd::UniqueFd handle(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
      if (!handle.valid()) {
        ::waitpid(pid, nullptr, WNOHANG);  // gone already: reap it
        continue;
      }
      // polls and watched grow together, so polls[i] belongs to watched[i]. handles keeps the
      // descriptors open until the round ends.
      polls.push_back({handle.get(), POLLIN, 0});
      handles.push_back(std::move(handle));
      watched.push_back(pid);
    }
    if (watched.empty()) return {};
    // The rest is worked out anew each round, so the deadline covers the whole wait: of 500 ms, a
    // child ending after 200 leaves 300 for the others.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0) return watched;
    int ready = ::poll(polls.data(), polls.size(), static_cast<int>(left.count()));
    // After an interrupted poll revents is still 0 everywhere, so every child stays in running and
    // the loop goes round again.
    if (ready < 0 && errno != EINTR) return watched;
    running.clear();
    for (std::size_t i = 0; i < watched.size(); ++i) {
      if (polls[i].revents & POLLIN) {
        ::waitpid(watched[i], nullptr, WNOHANG);
      } else {
        running.push_back(watched[i]);
      }
    }
  }
  return {};
}

}  // namespace jorvabel::platform::linux_desktop
