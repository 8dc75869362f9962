// The bodies of preview_clip and preview_onboarding_example: one press of
// the preview key on a clip, and the guide's example previews.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "error/app_error.h"
#include "platform/platform.h"
#include "preview/guide_examples.h"
#include "state/app_state.h"
#include "window/panel_states.h"
#include "workflows/preview_clip/preview.h"

namespace jorvabel::commands::preview {

// Logs INFO "preview requested: index=<index or 0>", then runs the preview
// workflow against the environment in force.
error::Result<workflows::preview_clip::PreviewOutcome> preview_clip(const platform::Platform& app,
                                                                    const state::AppState& state,
                                                                    window::PreviewState& preview_state,
                                                                    std::string_view id,
                                                                    std::optional<std::uint64_t> index);

// Closes a showing preview first; with `open` false answers NativeClosed,
// else opens the example: NativeOpened. Errors pass unchanged (NotFound and
// Validation are not turned into NotPreviewable here).
error::Result<workflows::preview_clip::PreviewOutcome> preview_onboarding_example(
    const platform::Platform& app, const state::AppState& state, window::PreviewState& preview_state,
    ::jorvabel::preview::GuideExample example, bool open);

}  // namespace jorvabel::commands::preview
