// The one gate through which clips of one history environment are captured,
// fetched for display, marked used and starred. The writing operations run
// one at a time under the environment's lifecycle mutex; reads do not wait.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "error/app_error.h"
#include "history/model/clip.h"
#include "storage/database/database.h"
#include "support/sync.h"

namespace jorvabel::history::service {

// Longest plain text a detail carries, in Unicode scalar values; a longer
// text is cut there and ends in kTextCutMark.
inline constexpr std::size_t kDetailTextLimit = 100'000;
inline constexpr std::string_view kTextCutMark = "\u2026";

class HistoryService {
 public:
  // The lifecycle mutex guards no data, only the order of writes.
  using LifecycleMutex = support::sync::Mutex<std::monostate>;
  using LifecycleGuard = LifecycleMutex::Guard;

  // A service over `database` with a fresh lifecycle mutex: two services made
  // this way do not serialise against each other; copies of one service do
  // (they share the database and the mutex).
  explicit HistoryService(std::shared_ptr<storage::database::Database> database);

  // Stores the clip (or refreshes its duplicate) under the lifecycle mutex;
  // answers the clip's id in the store. Database errors pass unchanged.
  error::Result<std::string> capture(const model::NewClip& clip) const;
  // The clip's detail, its plain text cut to kDetailTextLimit characters plus
  // the mark. Takes no lifecycle lock. NotFound for an unknown id.
  error::Result<model::ClipDetail> get(std::string_view id) const;
  // Records a use (and with `move_to_top` moves it up) under the lifecycle
  // mutex; false when no clip has the id.
  error::Result<bool> mark_used(std::string_view id, bool move_to_top) const;
  // Stars or unstars under the lifecycle mutex. NotFound for an unknown id.
  error::Result<void> set_favorite(std::string_view id, bool favorite) const;
  // Holds the lifecycle mutex for a caller's sequence of database calls (the
  // retention pass). A poisoned mutex is Storage "history lifecycle lock
  // poisoned", for good.
  error::Result<LifecycleGuard> lock_lifecycle() const;

  // The database this environment's history lives in.
  const std::shared_ptr<storage::database::Database>& database() const { return database_; }

 private:
  std::shared_ptr<storage::database::Database> database_;
  std::shared_ptr<LifecycleMutex> lifecycle_;
};

}  // namespace jorvabel::history::service
