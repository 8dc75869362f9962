// The command rows, grouped by the module that owns their bodies. Each
// add_*_rows adds that module's rows to the table (commands/table.cpp calls
// every one of them).
#pragma once

namespace jorvabel::commands {

class CommandTable;

// query_history, get_history_facets, get_clip, get_clip_page, copy_clip,
// set_quick_selection, hide_panel, show_full_panel (commands/history_rows.cpp)
void add_history_rows(CommandTable& table);
// get_settings, update_settings, record_update_check, skip_update_version,
// set_hotkey_recording, perform_pager_haptic, the opener commands, open_log_dir
// (commands/settings_rows.cpp)
void add_settings_rows(CommandTable& table);
// get_preview_capability, quit_app, get_startup_failure,
// get_onboarding_state, save_onboarding_state (commands/shell_rows.cpp)
void add_shell_rows(CommandTable& table);
// paste_clip (commands/paste_rows.cpp)
void add_paste_rows(CommandTable& table);
// delete_clip, set_clip_favorite, clear_history, the four asset getters,
// preview_clip, open_clip_link, preview_onboarding_example
// (commands/preview_rows.cpp)
void add_preview_rows(CommandTable& table);
// start_update_download, cancel_update_download, discard_downloaded_update,
// install_downloaded_update (commands/updater_rows.cpp)
void add_updater_rows(CommandTable& table);
// open_permission_guide, close_permission_guide, start_current_app_drag,
// reveal_current_app, get_auto_paste_permission_status,
// open_auto_paste_settings, set_language_preference
// (commands/onboarding_rows.cpp)
void add_onboarding_rows(CommandTable& table);
// enter_demo_mode, exit_demo_mode, get_runtime_mode (commands/demo_rows.cpp)
void add_demo_rows(CommandTable& table);

}  // namespace jorvabel::commands
