// A scripted update service for the download commands' tests: each
// operation answers from a function the test sets, a Gate can hold a call
// until the test releases it, and every call is counted.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "updater/plugin.h"

namespace jorvabel::testing {

using updater::Bytes;
using updater::CancelToken;
using updater::ChunkCallback;
using updater::Outcome;
using updater::UpdateDescription;

// Holds whoever calls pass() until release(); entered() tells the test it is held.
class Gate {
 public:
  // Sets entered_ and notifies before waiting, so wait_entered() can return while this call is
  // still held. The wait gives up mutex_, which lets the other two methods in. Neither flag is
  // ever reset: after release() the gate stays open and later calls go straight through.
  void pass() {
    std::unique_lock lock(mutex_);
    entered_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return released_; });
  }
  // Returns false if nobody has entered by the deadline, so a test can fail instead of hanging.
  // pass() has no such limit: a test that never calls release() leaves its caller blocked.
  bool wait_entered(std::chrono::milliseconds deadline = std::chrono::seconds(5)) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, deadline, [this] { return entered_; });
  }
  // May come before pass(); the flag remembers it, so the later caller does not block.
  void release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool entered_ = false;
  bool released_ = false;
};

inline UpdateDescription offered(std::string version) {
  UpdateDescription u;
  u.version = std::move(version);
  u.current_version = "0.13.0";
  u.url = "https://example.test/pkg";
  u.signature = "sig";
  return u;
}

class FakeUpdateService final : public updater::UpdateService {
 public:
  // Offers 0.13.1 over the installed 0.13.0 by default. These functions are read without a lock,
  // so set them before another thread can call the service.
  std::function<Outcome<std::optional<UpdateDescription>>()> on_check = [] {
    return Outcome<std::optional<UpdateDescription>>(offered("0.13.1"));
  };
  // The default reports a single chunk of 3 out of 3, matching the three bytes it returns.
  std::function<Outcome<Bytes>(const UpdateDescription&, const ChunkCallback&, const CancelToken&)> on_download =
      [](const UpdateDescription&, const ChunkCallback& chunk, const CancelToken&) {
        chunk(3, 3);
        return Outcome<Bytes>(Bytes{1, 2, 3});
      };
  std::function<Outcome<void>(std::span<const std::uint8_t>)> on_verify = [](std::span<const std::uint8_t>) {
    return Outcome<void>();
  };
  std::function<Outcome<void>(const UpdateDescription&, std::span<const std::uint8_t>)> on_install =
      [](const UpdateDescription&, std::span<const std::uint8_t>) { return Outcome<void>(); };
  // Raised before the scripted function runs, so a call held in a Gate is already counted. Atomic
  // because the test may read them while a call is on another thread.
  std::atomic<int> checks{0}, downloads{0}, installs{0};

  Outcome<std::optional<UpdateDescription>> check(const CancelToken&) override {
    ++checks;
    return on_check();
  }
  Outcome<Bytes> download(const UpdateDescription& u, const ChunkCallback& chunk, const CancelToken& c) override {
    ++downloads;
    return on_download(u, chunk, c);
  }
  Outcome<void> verify(std::span<const std::uint8_t> p, const UpdateDescription&) override { return on_verify(p); }
  Outcome<void> install(const UpdateDescription& u, std::span<const std::uint8_t> p) override {
    ++installs;
    return on_install(u, p);
  }
};

}  // namespace jorvabel::testing
