// The update service as the shell holds it for the life of the process:
// how to build one, and the handles of the checks the pages still hold
// ("plugin:updater|check" answers a "rid", "plugin:resources|close" drops it).
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

#include "updater/update_service.h"

namespace jorvabel::updater {

class UpdaterPlugin {
 public:
  explicit UpdaterPlugin(UpdaterBuilder build) : build_(std::move(build)) {}

  Outcome<std::shared_ptr<UpdateService>> build(std::chrono::milliseconds limit) const { return build_(limit); }

  // Keeps `update` under a new handle.
  std::uint32_t hold(UpdateDescription update) {
    std::lock_guard lock(mutex_);
    auto rid = next_rid_++;
    handles_.emplace(rid, std::move(update));
    return rid;
  }
  // Drops a handle; an unknown one is no error.
  void close(std::uint32_t rid) {
    std::lock_guard lock(mutex_);
    handles_.erase(rid);
  }
  std::size_t handle_count() const {
    std::lock_guard lock(mutex_);
    return handles_.size();
  }

  // Set as the program ends: a check in flight stops at once instead of
  // holding the exit until its time limit.
  const CancelToken& closing() const { return closing_; }
  void close_all() { closing_.cancel(); }

 private:
  UpdaterBuilder build_;
  mutable std::mutex mutex_;
  std::map<std::uint32_t, UpdateDescription> handles_;
  std::uint32_t next_rid_ = 1;
  CancelToken closing_;
};

}  // namespace jorvabel::updater
