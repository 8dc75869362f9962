/*
 * Picks the expired or surplus clips, removes their preview files and then their rows. Locks are
 * taken history first, preview second, and both are held until the rows are gone.
 */
#include "workflows/clip_actions/apply_retention.h"

#include "workflows/clip_actions/retention_cutoff.h"

namespace jorvabel::workflows::clip_actions {

error::Result<std::uint64_t> apply_retention(const platform::Directories& dirs,
                                             const history::service::HistoryService& history,
                                             const preview::ExternalPreviewService& preview,
                                             std::optional<std::uint32_t> retention_days,
                                             std::optional<std::uint32_t> history_limit,
                                             support::rfc3339::Timestamp now) {
  auto history_guard = history.lock_lifecycle();
  if (!history_guard) return std::unexpected(history_guard.error());
  auto candidates = history.database()->cleanup_candidate_ids(retention_cutoff(now, retention_days), history_limit);
  if (!candidates) return std::unexpected(candidates.error());
  // With nothing to remove, the preview lock is never taken.
  if (candidates->empty()) return 0;
  // Held across file and row deletion, so a preview being published for a
  // candidate cannot land between the two.
  auto preview_guard = preview.lock_lifecycle();
  if (!preview_guard) return std::unexpected(preview_guard.error());
  // Files removed before a failure are not restored: if the second of three fails, the first has
  // lost its files, yet all three rows stay.
  for (const std::string& id : *candidates) {
    if (auto removed = preview.delete_cached(dirs, id); !removed) return std::unexpected(removed.error());
  }
  return history.database()->delete_clip_ids(*candidates);
}

}  // namespace jorvabel::workflows::clip_actions
