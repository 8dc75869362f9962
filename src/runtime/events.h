// The back-end events, each sent to every window through runtime::App::emit. Payloads are JSON:
//   history_changed              {"latest_id": id or null}
//   settings_changed             {"theme", "language"}
//   main_panel_shown             {"selectedId", "settings", "permissionGuide"}
//   quick_panel_shown            null
//   runtime_mode_changed         "real" or "demo"
//   permission_restart_requested null
//   jorvabel://update-download   {"requestId", "kind", "percent", "error"}
// The back end sends no other event.
#pragma once

#include <string_view>

namespace jorvabel::runtime::events {

inline constexpr std::string_view kHistoryChanged = "history_changed";
inline constexpr std::string_view kSettingsChanged = "settings_changed";
inline constexpr std::string_view kMainPanelShown = "main_panel_shown";
inline constexpr std::string_view kQuickPanelShown = "quick_panel_shown";
inline constexpr std::string_view kRuntimeModeChanged = "runtime_mode_changed";
inline constexpr std::string_view kPermissionRestartRequested = "permission_restart_requested";
inline constexpr std::string_view kUpdateDownload = "jorvabel://update-download";

}  // namespace jorvabel::runtime::events
