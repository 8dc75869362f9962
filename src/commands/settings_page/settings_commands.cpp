/*
 * Carries out the settings page's requests through the platform services: opening addresses and
 * the log directory, the haptic tap, and suspending the global hotkey while a shortcut is
 * recorded. Failures of those services are turned into AppError values here, so callers see one
 * error type.
 */
#include "commands/settings_page/settings_commands.h"

#include <filesystem>
#include <system_error>

#include "runtime/identity.h"
#include "state/hotkey_recording_state.h"
#include "support/log.h"
#include "tray/tray.h"

namespace jorvabel::commands::settings_page {

error::Result<void> open_url(runtime::App& app, std::string_view address) {
  auto opened = app.platform().opener->open_url(address);
  if (!opened) return std::unexpected(error::AppError::platform(opened.error().text()));
  return {};
}

error::Result<void> open_file_preview_settings(runtime::App& app) { return open_url(app, kFilePreviewSettingsAddress); }

error::Result<void> open_quicklook_install_page(runtime::App& app) {
  return open_url(app, runtime::identity::kQuickLookInstallPage);
}

error::Result<void> open_log_dir(runtime::App& app) {
  auto dir = app.platform().directories->log_dir();
  if (!dir) return std::unexpected(error::AppError::platform(dir.error().text()));
  std::error_code ec;
  // Creates missing parents too, and an existing directory is not an error. The error_code form
  // reports a failure through ec, where the other overload would throw.
  std::filesystem::create_directories(*dir, ec);
  if (ec) return std::unexpected(error::AppError::platform(ec.message()));
  support::log::info("jorvabel_lib::commands::settings", "opening log directory: {}", dir->string());
  auto opened = app.platform().opener->open_path(*dir);
  if (!opened) return std::unexpected(error::AppError::platform(opened.error().text()));
  return {};
}

void perform_pager_haptic(runtime::App& app) { app.platform().haptics->perform_alignment(); }

error::Result<void> set_hotkey_recording(runtime::App& app, state::HotkeyRecordingState& flag, bool recording) {
  flag.recording.store(recording);
  auto state = app.states().get<state::AppState>();
  if (!state) return std::unexpected(error::AppError::platform("state not managed"));
  // The stored hotkey is read on each call, so ending a recording registers the chord that is
  // stored at that moment.
  auto stored = state->settings_service.get_stored();
  if (!stored) return std::unexpected(error::AppError::platform(stored.error().message()));
  auto& hotkeys = *app.platform().hotkeys;
  error::Result<void> done;
  if (recording) {
    // While recording, the chord is given up so that pressing it does not trigger the toggle; the
    // else branch registers it again with a new toggle handler.
    done = hotkeys.unregister(stored->hotkey);
  } else {
    done = hotkeys.register_chord(stored->hotkey, tray::toggle_on_press(app));
  }
  if (!done) return std::unexpected(error::AppError::hotkey_unavailable(done.error().text()));
  return {};
}

}  // namespace jorvabel::commands::settings_page
