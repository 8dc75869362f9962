// One press of the preview key: close the preview this program has showing,
// or open the clip's preview.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "error/app_error.h"
#include "platform/platform.h"
#include "preview/external_preview_service.h"
#include "window/panel_states.h"

namespace jorvabel::workflows::preview_clip {

enum class PreviewOutcome { NativeOpened, NativeClosed, NotPreviewable };

// "native_opened", "native_closed" or "not_previewable".
std::string_view outcome_text(PreviewOutcome outcome);
// Appends the outcome as a JSON string, for command replies.
void write_json(std::string& out, PreviewOutcome outcome);

// With the preview flag set: close the preview (Platform when that cannot be
// queued) and answer NativeClosed. Otherwise open clip `id` (file `index` of
// a file clip): NativeOpened; NotPreviewable when the clip has nothing to
// show (NotFound and Validation are dropped); other errors pass unchanged.
error::Result<PreviewOutcome> preview(const platform::Platform& app, window::PreviewState& preview_state,
                                      const preview::ExternalPreviewService& service, std::string_view id,
                                      std::uint64_t index);

}  // namespace jorvabel::workflows::preview_clip
