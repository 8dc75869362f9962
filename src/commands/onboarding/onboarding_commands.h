// The onboarding commands: the permission-guide window (open, close, drag
// the program out of it, reveal the program), the automatic-paste
// permission's status and settings pane, and the guide's language choice.
// Log target "jorvabel_lib::commands::onboarding".
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "error/app_error.h"
#include "runtime/app.h"
#include "settings/model.h"
#include "state/app_state.h"
#include "support/json.h"

namespace jorvabel::commands::onboarding {

inline constexpr std::string_view kLogTarget = "jorvabel_lib::commands::onboarding";
inline constexpr std::string_view kGuideLabel = "permission-guide";
inline constexpr std::string_view kAccessibilityPane =
    "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility";
inline constexpr std::string_view kFilesPane =
    "x-apple.systempreferences:com.apple.preference.security?Privacy_AllFiles";
inline constexpr std::string_view kNoBundle = "current process is not running from an app bundle";
inline constexpr std::string_view kNoGuide = "permission guide window is unavailable";
inline constexpr std::string_view kRevealRefused = "Finder could not reveal the current app";

// Which permission the guide is opened for ("accessibility", "files").
enum class PermissionKind { Accessibility, Files };
std::expected<PermissionKind, support::json::Error> read_permission_kind(const support::json::Value& value);

// Builds the guide window (theme from the stored settings) or shows the
// one that exists, logs "permission guide opened: ...", then names the
// kind's System Settings pane, which Linux does not have (INFO line).
// Runs off the main thread; window work goes through the main-thread bridge.
error::Result<void> open_permission_guide(runtime::App& app, state::AppState& state, PermissionKind kind);

// Queues the guide's close, then shows "main", asks for a restart when
// `restart` (event "permission_restart_requested") and focuses "main".
// No "main": nothing after the close. Main thread.
error::Result<void> close_permission_guide(runtime::App& app, bool restart);

// Drags the program out of the guide window from under the pointer.
error::Result<void> start_current_app_drag(runtime::App& app);

// Shows the program in the file manager.
error::Result<void> reveal_current_app(runtime::App& app);

// {"status","app_location","app_path"}; never fails.
std::string auto_paste_permission_status(runtime::App& app);

// Logs the request, then opens the Accessibility pane through the opener
// (which has no such pane on Linux: Platform).
error::Result<void> open_auto_paste_settings(runtime::App& app);

// Stores the language alone and reads the settings back; no event.
error::Result<settings::model::LanguagePreference> set_language_preference(
    state::AppState& state, settings::model::LanguagePreference language);

}  // namespace jorvabel::commands::onboarding
