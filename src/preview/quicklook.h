// Opening and closing the preview window for the preview operations. Open
// always shows and close always hides: neither toggles visibility, so an
// "open" never hides a preview and a "close" never shows one again.
#pragma once

#include <filesystem>

#include "error/app_error.h"
#include "platform/platform.h"
#include "window/panel_states.h"

namespace jorvabel::preview {

// Shows `path` (absolute) in the preview window: sets the preview flag,
// hands the window the path's file URL, then queues on the main thread a
// reload and a show. The window's closed handler is (re)set to clear the
// flag, so a window that closes itself leaves the flag clear; `preview_state`
// must outlive the window (it is a shared state kept for the process).
// Validation "preview path is invalid" for a relative path (flag untouched);
// Platform when the window refuses the item or the main loop is gone, with
// the flag cleared again. Answers true.
// `title` names the window (empty: the file's own name).
error::Result<bool> toggle_quicklook(const platform::Platform& app, window::PreviewState& preview_state,
                                     const std::filesystem::path& path, std::string title = {});

// Queues a hide of the preview window on the main thread, then clears the
// flag. Platform when the main loop is gone; the flag then stays set.
error::Result<void> close_quicklook(const platform::Platform& app, window::PreviewState& preview_state);

}  // namespace jorvabel::preview
