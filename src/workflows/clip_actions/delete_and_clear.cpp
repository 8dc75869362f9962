#include "workflows/clip_actions/delete_and_clear.h"

namespace jorvabel::workflows::clip_actions {

error::Result<void> delete_clip(const platform::Directories& dirs,
                                const history::service::HistoryService& history,
                                const preview::ExternalPreviewService& preview, std::string_view id) {
  // The preview lock spans the file and the row deletion, so a concurrent
  // preview cannot publish a file for a clip that is on its way out.
  auto guard = preview.lock_lifecycle();
  if (!guard) return std::unexpected(guard.error());
  if (auto removed = preview.delete_cached(dirs, id); !removed) return removed;
  return history.database()->delete_clip(id);
}

error::Result<std::uint64_t> clear_history(const platform::Directories& dirs, platform::Files& files,
                                           const history::service::HistoryService& history,
                                           const preview::ExternalPreviewService& preview) {
  auto guard = preview.lock_lifecycle();
  if (!guard) return std::unexpected(guard.error());
  if (auto cleared = preview.clear_cached(dirs, files); !cleared) return std::unexpected(cleared.error());
  return history.database()->clear();
}

}  // namespace jorvabel::workflows::clip_actions
