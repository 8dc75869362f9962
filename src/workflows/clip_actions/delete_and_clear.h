// Deleting one clip and clearing the history, each with its preview files.
// Preview files go before database rows, under the preview lifecycle mutex,
// so a failure can leave a clip without its preview file (written again on
// the next preview) but never a preview file without its clip. Neither sends
// an event: the front end reloads after its own delete or clear.
#pragma once

#include <cstdint>
#include <string_view>

#include "error/app_error.h"
#include "history/service/history_service.h"
#include "platform/directories.h"
#include "preview/external_preview_service.h"

namespace jorvabel::workflows::clip_actions {

// Removes the clip's preview files, then the clip. An id that is not one
// safe file-name component touches no file (the store then answers
// NotFound). NotFound for no clip; Platform for file failures and a poisoned
// preview lock (the clip then stays); Storage for database failures.
error::Result<void> delete_clip(const platform::Directories& dirs,
                                const history::service::HistoryService& history,
                                const preview::ExternalPreviewService& preview, std::string_view id);

// Removes the whole preview cache directory, then every clip that is not a
// favourite; answers how many clips went. A file failure deletes no clip.
error::Result<std::uint64_t> clear_history(const platform::Directories& dirs, platform::Files& files,
                                           const history::service::HistoryService& history,
                                           const preview::ExternalPreviewService& preview);

}  // namespace jorvabel::workflows::clip_actions
