// What the update service works with: the description of an offered update,
// outcomes as values with the service's failure text, and the cancel token a
// running check or transfer watches.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <expected>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace jorvabel::updater {

using Bytes = std::vector<std::uint8_t>;

// A success, or the failure's text as the callers pass it on.
template <class T>
using Outcome = std::expected<T, std::string>;

struct UpdateDescription {
  std::string version;          // the offered version, a semantic version
  std::string current_version;  // the running program's
  std::optional<std::string> date;  // the manifest's "pub_date"
  std::optional<std::string> body;  // its "notes"
  std::string url;              // the package
  std::string signature;        // Base64 of the package's .minisig file
  std::vector<std::pair<std::string, std::string>> headers;  // sent with the package request
};

// Set once by whoever aborts a task; a transfer sees it at its next progress
// callback, and a back-off wait ends at once.
class CancelToken {
 public:
  void cancel() {
    {
      std::lock_guard lock(mutex_);
      cancelled_ = true;
    }
    changed_.notify_all();
  }
  bool cancelled() const {
    std::lock_guard lock(mutex_);
    return cancelled_;
  }
  // Waits `duration` unless cancelled first; answers whether it was cancelled.
  bool wait_for(std::chrono::milliseconds duration) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, duration, [this] { return cancelled_; });
  }

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  bool cancelled_ = false;
};

// Called for every received chunk of the package: its length and the total
// length the server announced (none without a Content-Length).
using ChunkCallback = std::function<void(std::size_t length, std::optional<std::uint64_t> total)>;

}  // namespace jorvabel::updater
