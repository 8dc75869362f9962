// Shared pieces of the service tests: fresh in-memory databases, a text clip
// builder, and a wait on a condition with a deadline (never a sleep).
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "history/model/clip.h"
#include "storage/database/database.h"
#include "support/rfc3339.h"

namespace jorvabel::services_testing {

inline std::shared_ptr<storage::database::Database> memory_database() {
  auto db = storage::database::Database::in_memory();
  EXPECT_TRUE(db.has_value()) << db.error().message();
  return db.value_or(nullptr);
}

// A text clip; `key` makes the content hash, so clips with different keys
// never merge by de-duplication.
inline history::model::NewClip text_clip(const std::string& text, const std::string& key) {
  history::model::NewClip clip;
  clip.preview = text.substr(0, 64);
  clip.plain_text = text;
  clip.flavors.push_back({"text/plain", std::vector<std::uint8_t>(text.begin(), text.end())});
  clip.content_hash = "hash-" + key;
  clip.captured_at = support::rfc3339::now();
  return clip;
}

// How long a test waits for something that must happen promptly.
inline constexpr std::chrono::seconds kDeadline{10};

// A set of named events that threads signal and tests wait for.
class Events {
 public:
  void signal(const std::string& name) {
    {
      std::lock_guard lock(mutex_);
      seen_.push_back(name);
    }
    changed_.notify_all();
  }
  // True once `name` was signalled; false when the deadline passed first.
  bool wait_for(const std::string& name) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kDeadline, [&] { return has_locked(name); });
  }
  bool has(const std::string& name) {
    std::lock_guard lock(mutex_);
    return has_locked(name);
  }
  // Every signal so far, in order.
  std::vector<std::string> order() {
    std::lock_guard lock(mutex_);
    return seen_;
  }

 private:
  bool has_locked(const std::string& name) const {
    for (const auto& s : seen_) {
      if (s == name) return true;
    }
    return false;
  }
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> seen_;
};

}  // namespace jorvabel::services_testing
