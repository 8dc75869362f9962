// The main-thread bridge: how code on another thread runs window work on the
// main thread and gets its value back, waiting a bounded time.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <variant>
#include <utility>

#include "error/app_error.h"
#include "runtime/app.h"
#include "runtime/panic.h"

namespace jorvabel::window::macos {

inline constexpr std::chrono::milliseconds kBridgeWait{500};
inline constexpr std::string_view kBridgeTimeout = "failed to receive message";

namespace detail {

template <class T>
struct BridgeSlot {
  std::mutex mutex;
  std::condition_variable done;
  std::optional<std::function<T()>> job;  // taken out by whoever gets it first
  bool ended = false;                     // the posted task has ended (value set on success)
  std::optional<std::conditional_t<std::is_void_v<T>, std::monostate, T>> value;
};

}  // namespace detail

// Runs `job` (answering T) on the main thread: at once when called there,
// else posted to the main loop with a wait of at most `wait`. A job the main
// thread has not started by then is taken back and never runs; the caller
// gets Platform "failed to receive message" (also when the job panicked). A
// job that had already started runs on and its value is dropped. A failed
// post answers the loop's error.
template <class F, class T = std::invoke_result_t<F&>>
error::Result<T> on_main(runtime::App& app, F job, std::chrono::milliseconds wait = kBridgeWait) {
  if (app.is_main_thread()) {
    if constexpr (std::is_void_v<T>) {
      job();
      return {};
    } else {
      return job();
    }
  }
  auto slot = std::make_shared<detail::BridgeSlot<T>>();
  slot->job.emplace(std::move(job));
  auto posted = app.post([slot] {
    std::optional<std::function<T()>> taken;
    {
      std::lock_guard lock(slot->mutex);
      taken.swap(slot->job);
    }
    if (!taken) return;  // the caller gave up and took it back
    // Wakes the caller however the job ends, a panic included.
    struct End {
      detail::BridgeSlot<T>& slot;
      ~End() {
        std::lock_guard lock(slot.mutex);
        slot.ended = true;
        slot.done.notify_all();
      }
    } end{*slot};
    if constexpr (std::is_void_v<T>) {
      (*taken)();
      std::lock_guard lock(slot->mutex);
      slot->value.emplace();
    } else {
      auto value = (*taken)();
      std::lock_guard lock(slot->mutex);
      slot->value.emplace(std::move(value));
    }
  });
  if (!posted) return std::unexpected(posted.error());
  std::unique_lock lock(slot->mutex);
  slot->done.wait_for(lock, wait, [&] { return slot->ended; });
  if (!slot->value) {
    slot->job.reset();  // never runs now
    return std::unexpected(error::AppError::platform(std::string(kBridgeTimeout)));
  }
  if constexpr (std::is_void_v<T>) {
    return {};
  } else {
    return std::move(*slot->value);
  }
}

}  // namespace jorvabel::window::macos
