/*
 * Runs a program with its standard output caught in a pipe and its other standard streams tied to
 * /dev/null. The parent drains the pipe until end of output and then reaps the child, with one
 * deadline covering both phases. Past the deadline the child is killed and still reaped, so no
 * zombie stays, and the output read so far is dropped.
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>

extern char** environ;

namespace jorvabel::support::child_process {

std::optional<Finished> run(const std::vector<std::string>& argv, std::chrono::milliseconds bound) {
  if (argv.empty()) return std::nullopt;
  int out[2];
  // Close-on-exec keeps both pipe ends out of the new program; the copy dup2 makes on standard
  // output does not inherit the flag.
  if (::pipe2(out, O_CLOEXEC) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (spawned != 0) {
    ::close(out[0]);
    return std::nullopt;
  }

  Finished finished;
  const auto deadline = std::chrono::steady_clock::now() + bound;
  bool timed_out = false;
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // Less than a whole millisecond truncates to 0 and counts as expired. This also keeps a
    // negative timeout, which means waiting forever, from reaching poll.
    if (left.count() <= 0) {
      timed_out = true;
      break;
    }
    pollfd fd{out[0], POLLIN, 0};
    int ready = ::poll(&fd, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;
    std::array<char, 4096> buffer;
    ssize_t n = ::read(out[0], buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // end of output: the child closed it (or ended)
    finished.output.append(buffer.data(), static_cast<std::size_t>(n));
  }
  ::close(out[0]);
  if (timed_out) ::kill(pid, SIGKILL);
  int status = 0;
  // The output is closed; the child ends at once or was killed. A child that
  // closed its output early but keeps running is waited for up to the bound.
  while (!timed_out) {
    pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(pid, SIGKILL);
      timed_out = true;
      break;
    }
    ::usleep(1000);
  }
  if (timed_out) {
    ::waitpid(pid, &status, 0);
    return std::nullopt;
  }
  // A child that exits with 3 gives 3; one ended by a signal has no exit code and gives -1.
  finished.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return finished;
}

}  // namespace jorvabel::support::child_process
