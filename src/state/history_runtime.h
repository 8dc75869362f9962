// Which history the program works on: the normal environment over the real
// database and, while demo mode is on, a demo environment that takes its
// place. Every history command runs through with_current under the read
// lock; demo mode swaps environments under the write lock (lock), so a swap
// waits for every running body and no body starts during one.
#pragma once

#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <type_traits>

#include "error/app_error.h"
#include "state/history_environment.h"
#include "support/sync.h"

namespace jorvabel::state {

inline constexpr std::string_view kRuntimeLockPoisoned = "history runtime lock poisoned";

struct HistoryRuntimeState {
  // The environment over the real database, present for the life of the state.
  HistoryEnvironment normal;
  // Present only while demo mode is on.
  std::optional<HistoryEnvironment> demo;

  // The environment in force: the demo one when present, else the normal one.
  const HistoryEnvironment& current() const { return demo ? *demo : normal; }
};

// A shared handle: copies share one lock and one state.
class HistoryRuntime {
 public:
  using Lock = support::sync::RwLock<HistoryRuntimeState>;
  using WriteGuard = Lock::WriteGuard;

  explicit HistoryRuntime(HistoryRuntimeState state);

  // Runs `body(const HistoryEnvironment&)` against the environment in force,
  // holding the read lock for the body's whole run, and answers its result
  // unchanged. The body answers error::Result<T>; a poisoned lock is Storage
  // "history runtime lock poisoned" and the body does not run. A body must
  // not take the runtime lock again.
  template <class Body>
    requires std::same_as<typename std::invoke_result_t<Body&, const HistoryEnvironment&>::error_type,
                          error::AppError>
  std::invoke_result_t<Body&, const HistoryEnvironment&> with_current(Body&& body) const {
    auto guard = lock_->read();
    if (!guard) return std::unexpected(error::AppError::storage(std::string(kRuntimeLockPoisoned)));
    return std::invoke(body, (**guard).current());
  }

  // Exclusive access to the state, for filling, replacing, emptying or
  // inspecting the demo slot; released when the guard is dropped. A poisoned
  // lock is Storage "history runtime lock poisoned".
  error::Result<WriteGuard> lock() const;

 private:
  std::shared_ptr<Lock> lock_;
};

}  // namespace jorvabel::state
