// Child processes for the X11 tests (xclip, the selection owner): started
// with posix_spawn, read with a deadline, stopped by their process id.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace jorvabel::x11_testing {

using namespace std::chrono_literals;

class Child {
 public:
  // Starts `argv`, its standard output on a pipe we read; stdin from `input`
  // when given (a file path), else /dev/null.
  explicit Child(const std::vector<std::string>& argv, const std::string& input = "/dev/null") {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    if (posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    out_ = out[0];
  }
  ~Child() {
    stop();
    if (out_ >= 0) ::close(out_);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool started() const { return pid_ > 0; }

  // Reads standard output until `want` has appeared (or EOF / deadline).
  bool wait_for_output(const std::string& want, std::chrono::milliseconds limit = 5000ms) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (output_.find(want) == std::string::npos) {
      if (!read_some(deadline)) return false;
    }
    return true;
  }

  // Everything up to EOF, then the exit status; none at the deadline (the
  // child is then killed).
  std::optional<std::string> finish(std::chrono::milliseconds limit = 5000ms) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (read_some(deadline)) {
    }
    if (!eof_) return std::nullopt;
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return output_;
  }

  void stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  // One read; false at EOF or the deadline.
  bool read_some(std::chrono::steady_clock::time_point deadline) {
    if (eof_ || out_ < 0) return false;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd fd{out_, POLLIN, 0};
    if (::poll(&fd, 1, static_cast<int>(left.count())) <= 0) return false;
    char buffer[65536];
    ssize_t n = ::read(out_, buffer, sizeof buffer);
    if (n <= 0) {
      eof_ = true;
      return false;
    }
    output_.append(buffer, static_cast<std::size_t>(n));
    return true;
  }

  pid_t pid_ = -1;
  int out_ = -1;
  bool eof_ = false;
  std::string output_;
};

// Runs `argv` to its end and answers its standard output; none when it
// fails or outlives `limit`.
inline std::optional<std::string> output_of(const std::vector<std::string>& argv,
                                            std::chrono::milliseconds limit = 5000ms) {
  Child child(argv);
  if (!child.started()) return std::nullopt;
  return child.finish(limit);
}

}  // namespace jorvabel::x11_testing
