/*
 * Lets one process per lock file run and passes later launches to it over a unix socket. acquire
 * tries the lock: the winner replaces the socket, starts a listener thread and returns Primary,
 * while a loser sends one JSON line through hand_over and returns HandedOver only after a reply.
 * The listener serves one connection at a time: it reads the message, calls the handler, then
 * answers. The lock decides who is first, so the socket is made after taking it and removed before
 * releasing it.
 */
#include "shell/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include <fmt/format.h>

#include "runtime/panic.h"
#include "support/json.h"
#include "support/log.h"

namespace jorvabel::shell {

namespace {

constexpr std::string_view kTarget = "jorvabel_lib";
// Bounds both ends: the sender's connecting and waiting for the reply together, and the listener's
// reading of one message.
constexpr auto kHandOverWait = std::chrono::seconds(2);

error::AppError system_error(std::string_view what) {
  return error::AppError::platform(fmt::format("{}: {}", what, std::strerror(errno)));
}

// Gives nothing when the path and its terminating zero do not fit. With the 108-byte sun_path of
// Linux, 107 characters pass and 108 are refused.
std::optional<sockaddr_un> socket_address(const std::filesystem::path& path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string text = path.string();
  if (text.size() >= sizeof(addr.sun_path)) return std::nullopt;
  std::memcpy(addr.sun_path, text.c_str(), text.size() + 1);
  return addr;
}

bool write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    // Without MSG_NOSIGNAL, a peer that has closed its end would raise SIGPIPE and could end the
    // process; here the send just fails.
    ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Sends one line {"args":[...],"cwd":"..."} and waits for the "ok" line.
// The running instance may still be starting, so connecting is retried.
error::Result<void> hand_over(const sockaddr_un& addr, const std::vector<std::string>& args) {
  char cwd_buf[4096];
  std::string cwd = ::getcwd(cwd_buf, sizeof cwd_buf) ? cwd_buf : "";
  std::string line = support::json::write(support::json::Object{{"args", support::json::array_of(args)}, {"cwd", support::json::Value(cwd)}}) + "\n";
  auto deadline = std::chrono::steady_clock::now() + kHandOverWait;
  for (;;) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::unexpected(system_error("socket"));
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0) {
      bool sent = write_all(fd, line);
      ::shutdown(fd, SHUT_WR);
      char reply[8] = {};
      pollfd p{fd, POLLIN, 0};
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      // A negative timeout would make poll wait without end, so a passed deadline becomes 0. When
      // the listener refuses a message it closes without replying; recv then gives 0 or an error,
      // which does not count as an acknowledgement.
      bool acked = sent && ::poll(&p, 1, static_cast<int>(std::max<long>(left.count(), 0))) == 1 &&
                   ::recv(fd, reply, sizeof reply - 1, 0) > 0;
      ::close(fd);
      if (acked) return {};
      return std::unexpected(error::AppError::platform("the running instance did not take the hand-over"));
    }
    ::close(fd);
    if (std::chrono::steady_clock::now() >= deadline)
      return std::unexpected(error::AppError::platform("the running instance did not answer"));
    // The running instance holds the lock but has not bound its socket yet.
    pollfd none{-1, 0, 0};
    ::poll(&none, 0, 20);
  }
}

}  // namespace

error::Result<std::variant<SingleInstance::Primary, SingleInstance::HandedOver>> SingleInstance::acquire(
    const std::filesystem::path& dir, std::string_view name, const std::vector<std::string>& args,
    SecondInstanceHandler handler) {
  auto lock_path = dir / fmt::format("{}.lock", name);
  auto socket_path = dir / fmt::format("{}.sock", name);
  auto addr = socket_address(socket_path);
  if (!addr) return std::unexpected(error::AppError::platform("socket path too long: " + socket_path.string()));

  // The lock lasts as long as this descriptor is open, and the kernel drops it when the process
  // ends, even in a crash. O_CLOEXEC keeps programs started from here from holding it on.
  int lock_fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (lock_fd < 0) return std::unexpected(system_error(lock_path.string()));
  if (::flock(lock_fd, LOCK_EX | LOCK_NB) != 0) {
    // close may change errno, so the flock error is kept and put back before system_error reads
    // it. Only EWOULDBLOCK means that another process holds the lock.
    int err = errno;
    ::close(lock_fd);
    if (err != EWOULDBLOCK) {
      errno = err;
      return std::unexpected(system_error(lock_path.string()));
    }
    auto handed = hand_over(*addr, args);
    if (!handed) return std::unexpected(handed.error());
    return HandedOver{};
  }

  // The lock is ours, so a socket file left here is from a process that ended.
  ::unlink(socket_path.c_str());
  int listen_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listen_fd < 0) {
    ::close(lock_fd);
    return std::unexpected(system_error("socket"));
  }
  // bind fails on a path that already exists, hence the unlink above. That unlink must follow the
  // lock, or a second launch would remove a live socket.
  if (::bind(listen_fd, reinterpret_cast<const sockaddr*>(&*addr), sizeof *addr) != 0 || ::listen(listen_fd, 8) != 0) {
    auto e = system_error(socket_path.string());
    ::close(listen_fd);
    ::close(lock_fd);
    return std::unexpected(e);
  }
  int stop[2];
  if (::pipe2(stop, O_CLOEXEC) != 0) {
    auto e = system_error("pipe");
    ::close(listen_fd);
    ::close(lock_fd);
    return std::unexpected(e);
  }
  return Primary{std::unique_ptr<SingleInstance>(
      new SingleInstance(lock_fd, listen_fd, stop, socket_path, std::move(handler)))};
}

SingleInstance::SingleInstance(int lock_fd, int listen_fd, int stop_fd[2], std::filesystem::path socket_path,
                               SecondInstanceHandler handler)
    : lock_fd_(lock_fd),
      listen_fd_(listen_fd),
      stop_read_(stop_fd[0]),
      stop_write_(stop_fd[1]),
      socket_path_(std::move(socket_path)),
      handler_(std::move(handler)) {
  listener_ = std::thread([this] { listen(); });
}

SingleInstance::~SingleInstance() {
  char byte = 0;
  (void)!::write(stop_write_, &byte, 1);
  // The thread uses the descriptors and handler_, so it must end before they go. The socket file
  // is removed while the lock is still held; after release, the path could already belong to a new
  // first instance.
  if (listener_.joinable()) listener_.join();
  ::unlink(socket_path_.c_str());
  ::close(listen_fd_);
  ::close(stop_read_);
  ::close(stop_write_);
  ::close(lock_fd_);
}

void SingleInstance::listen() {
  pthread_setname_np(pthread_self(), "jorvabel-single");
  for (;;) {
    pollfd fds[2] = {{listen_fd_, POLLIN, 0}, {stop_read_, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents != 0) return;
    int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    // Only a launch by this same user may hand over.
    ucred peer{};
    socklen_t peer_len = sizeof peer;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &peer_len) != 0 || peer.uid != ::getuid()) {
      support::log::warn(kTarget, "refused a hand-over from another user");
      ::close(fd);
      continue;
    }
    // One short line; a peer that sends nothing within 2 s is dropped.
    std::string data;
    char buf[4096];
    auto deadline = std::chrono::steady_clock::now() + kHandOverWait;
    for (;;) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd p{fd, POLLIN, 0};
      if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) != 1) break;
      ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      // The size is tested before appending, so data can reach 1,048,576 + 4,096 = 1,052,672 bytes
      // before reading stops.
      if (n <= 0 || data.size() > (1u << 20)) break;
      data.append(buf, static_cast<std::size_t>(n));
      if (data.find('\n') != std::string::npos) break;
    }
    // With no newline, find gives npos and substr keeps everything, so a message ended by closing
    // is parsed too. Bytes after the first newline are dropped.
    auto parsed = support::json::parse(data.substr(0, data.find('\n')));
    bool taken = false;
    if (parsed && parsed->object()) {
      std::vector<std::string> args;
      std::string cwd;
      bool well_formed = true;
      // Unknown keys are skipped and missing ones leave empty values. An args array such as ["a",
      // 1] clears well_formed, so the handler is not called with a shortened list.
      for (const auto& [key, value] : *parsed->object()) {
        if (key == "cwd" && value.string()) cwd = *value.string();
        if (key == "args" && value.array()) {
          for (const auto& arg : *value.array()) {
            if (arg.string()) args.push_back(*arg.string());
            else well_formed = false;
          }
        }
      }
      if (well_formed) {
        // The handler only posts work, so the launch is acknowledged after
        // it: what it posted is queued before the second launch ends.
        taken = true;
        runtime::run_guarded([&] { handler_(std::move(args), std::move(cwd)); });
        write_all(fd, "ok\n");
      }
    }
    if (!taken) support::log::warn(kTarget, "ignored a malformed message from a second launch");
    ::close(fd);
  }
}

}  // namespace jorvabel::shell
