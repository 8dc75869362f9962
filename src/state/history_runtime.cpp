/*
 * Keeps the state behind one shared read-write lock; lock waits for exclusive access and turns a
 * failed acquisition into a Storage error.
 */
#include "state/history_runtime.h"

#include <string>
#include <utility>

namespace jorvabel::state {

HistoryRuntime::HistoryRuntime(HistoryRuntimeState state) : lock_(std::make_shared<Lock>(std::move(state))) {}

error::Result<HistoryRuntime::WriteGuard> HistoryRuntime::lock() const {
  auto guard = lock_->write();
  if (!guard) return std::unexpected(error::AppError::storage(std::string(kRuntimeLockPoisoned)));
  return std::move(*guard);
}

}  // namespace jorvabel::state
