// Retention: the clips too old or beyond the history limit go, with their
// preview files. Capture runs it after every stored clip, a settings save
// after every save.
#pragma once

#include <cstdint>
#include <optional>

#include "error/app_error.h"
#include "history/service/history_service.h"
#include "platform/directories.h"
#include "preview/external_preview_service.h"
#include "support/rfc3339.h"

namespace jorvabel::workflows::clip_actions {

// Under the history lifecycle mutex, deletes the non-favourites last used
// before `now` − `retention_days` days and those beyond the newest
// `history_limit`; answers how many. With candidates, takes the preview
// lifecycle mutex and removes each one's preview files first: the first
// file failure ends the pass before any row is deleted. Errors come back
// unchanged (Storage for the store and the history lock, Platform for
// preview files and their lock).
error::Result<std::uint64_t> apply_retention(const platform::Directories& dirs,
                                             const history::service::HistoryService& history,
                                             const preview::ExternalPreviewService& preview,
                                             std::optional<std::uint32_t> retention_days,
                                             std::optional<std::uint32_t> history_limit,
                                             support::rfc3339::Timestamp now = support::rfc3339::now());

}  // namespace jorvabel::workflows::clip_actions
