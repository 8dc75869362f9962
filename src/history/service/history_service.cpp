#include "history/service/history_service.h"

#include <utility>

#include "support/unicode.h"

namespace jorvabel::history::service {

namespace {

// `text` cut after its kDetailTextLimit-th character with the mark appended,
// or unchanged when it is not longer. take_scalars never splits a character.
std::string cut_detail_text(std::string text) {
  // Counting first keeps the common short text from being copied.
  if (support::unicode::scalar_count(text) <= kDetailTextLimit) return text;
  std::string cut(support::unicode::take_scalars(text, kDetailTextLimit));
  cut += kTextCutMark;
  return cut;
}

}  // namespace

HistoryService::HistoryService(std::shared_ptr<storage::database::Database> database)
    : database_(std::move(database)), lifecycle_(std::make_shared<LifecycleMutex>()) {}

error::Result<HistoryService::LifecycleGuard> HistoryService::lock_lifecycle() const {
  auto guard = lifecycle_->lock();
  if (!guard) return std::unexpected(error::AppError::storage("history lifecycle lock poisoned"));
  return std::move(*guard);
}

// Each write holds the guard only across its one database call; the guard is
// released on every return, whatever the database answered.
error::Result<std::string> HistoryService::capture(const model::NewClip& clip) const {
  auto guard = lock_lifecycle();
  if (!guard) return std::unexpected(std::move(guard.error()));
  return database_->capture_clip(clip);
}

error::Result<bool> HistoryService::mark_used(std::string_view id, bool move_to_top) const {
  auto guard = lock_lifecycle();
  if (!guard) return std::unexpected(std::move(guard.error()));
  return database_->touch_clip(id, move_to_top);
}

error::Result<void> HistoryService::set_favorite(std::string_view id, bool favorite) const {
  auto guard = lock_lifecycle();
  if (!guard) return std::unexpected(std::move(guard.error()));
  return database_->set_favorite(id, favorite);
}

error::Result<model::ClipDetail> HistoryService::get(std::string_view id) const {
  auto detail = database_->get_clip(id);
  if (!detail) return detail;
  if (detail->plain_text) *detail->plain_text = cut_detail_text(std::move(*detail->plain_text));
  return detail;
}

}  // namespace jorvabel::history::service
