// The bodies of the settings module's thin commands: opening the log folder
// and outside pages, the haptic tick, and suspending the global hotkey while
// the page records a new shortcut.
#pragma once

#include <string_view>

#include "error/app_error.h"
#include "runtime/app.h"
#include "state/app_state.h"
#include "state/hotkey_recording_state.h"

namespace jorvabel::commands::settings_page {

// "x-apple.systempreferences:..." Full Disk Access pane; no Linux handler
// serves it, so it fails honestly (PLATFORM_ERROR).
inline constexpr std::string_view kFilePreviewSettingsAddress =
    "x-apple.systempreferences:com.apple.preference.security?Privacy_AllFiles";

// Opens `address` with the default handler, without waiting; an opener
// failure is Platform with the opener's text.
error::Result<void> open_url(runtime::App& app, std::string_view address);
error::Result<void> open_file_preview_settings(runtime::App& app);
error::Result<void> open_quicklook_install_page(runtime::App& app);
// Creates the log directory when missing, logs INFO "opening log directory:
// {}" (target "jorvabel_lib::commands::settings") and opens it.
error::Result<void> open_log_dir(runtime::App& app);
void perform_pager_haptic(runtime::App& app);
// Stores `recording` first; then unregisters (true) or registers again
// with the press handler (false) the stored chord. A failed read is
// Platform with its message; a hotkey-service failure HotkeyUnavailable.
error::Result<void> set_hotkey_recording(runtime::App& app, state::HotkeyRecordingState& flag, bool recording);

}  // namespace jorvabel::commands::settings_page
