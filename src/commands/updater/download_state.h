// The update download's shared state, registered at start-up for the life of
// the process: the one verified package ready to install, the download in
// flight (its request id and its task), and the generation counter that
// fences a superseded task's outcome. One poisonable mutex guards it all and
// stands alone in the lock order.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "support/sync.h"
#include "updater/update.h"

namespace jorvabel::commands::updater {

struct DownloadedUpdate {
  jorvabel::updater::UpdateDescription update;
  std::string version;  // the expectedVersion the download was started with
  std::shared_ptr<const jorvabel::updater::Bytes> bytes;
};

// A running download task: its cancel flag. Aborting sets the flag; the
// transfer stops at its next progress callback, a back-off wait at once.
struct DownloadTask {
  std::shared_ptr<jorvabel::updater::CancelToken> cancel;
  void abort() const { cancel->cancel(); }
};

struct DownloadState {
  std::optional<DownloadedUpdate> downloaded;
  std::optional<std::string> active_request_id;
  std::uint64_t generation = 0;
  std::optional<DownloadTask> task;
};

struct UpdaterDownloadState {
  support::sync::Mutex<DownloadState> state;
  // The pause after failed attempt n is n units (tests shorten it).
  std::chrono::milliseconds backoff_unit{1500};
  // Called by a start between spawning its task and locking again (tests
  // let the task end there); empty in the programs.
  std::function<void()> after_spawn;
};

inline constexpr std::string_view kLockPoisoned = "updater state lock poisoned";

}  // namespace jorvabel::commands::updater
