// The update download's shared state, registered at start-up. The download
// commands that use it join with the updater; until then it only holds its
// first value: nothing downloaded, no active request, generation 0, no
// running task.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace jorvabel::commands::updater {

struct UpdaterDownloadState {
  std::mutex mutex;
  std::optional<std::vector<std::uint8_t>> downloaded;
  std::optional<std::string> active_request_id;
  std::uint64_t generation = 0;
  bool task_running = false;
};

}  // namespace jorvabel::commands::updater
