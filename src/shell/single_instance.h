// One running instance per user session. The first launch holds an
// exclusive lock on "<dir>/<name>.lock" and listens on the unix socket
// "<dir>/<name>.sock"; a later launch finds the lock taken, hands its
// arguments and working directory to the socket and ends. The directory is
// $XDG_RUNTIME_DIR, private to the user.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "error/app_error.h"

namespace jorvabel::shell {

// Called on the listener thread (never the main thread) with the second
// launch's arguments (its program path first) and working directory.
using SecondInstanceHandler = std::function<void(std::vector<std::string> args, std::string cwd)>;

class SingleInstance {
 public:
  // This process is the first: it holds the lock and the listener runs
  // until the object goes.
  struct Primary {
    std::unique_ptr<SingleInstance> instance;
  };
  // Another process is running and has been handed this launch's arguments.
  struct HandedOver {};

  // Takes the lock or hands over. `handler` hears each later launch.
  // Fails (Platform) when the lock or socket cannot be set up, or when the
  // running instance does not take the hand-over within 2 s.
  static error::Result<std::variant<Primary, HandedOver>> acquire(const std::filesystem::path& dir,
                                                                  std::string_view name,
                                                                  const std::vector<std::string>& args,
                                                                  SecondInstanceHandler handler);

  // Stops listening, removes the socket and releases the lock.
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

 private:
  SingleInstance(int lock_fd, int listen_fd, int stop_fd[2], std::filesystem::path socket_path,
                 SecondInstanceHandler handler);
  void listen();

  int lock_fd_;
  int listen_fd_;
  int stop_read_;
  int stop_write_;
  std::filesystem::path socket_path_;
  SecondInstanceHandler handler_;
  std::thread listener_;
};

}  // namespace jorvabel::shell
