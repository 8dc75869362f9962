/*
 * Brings the App from bare platform services to a running program. `open_storage` yields the
 * shared state and the settings record, and the states are registered before the tray, clipboard
 * watcher, hotkey and panels that work through the App. An error from storage switches to failure
 * mode and still counts as success. Later errors are returned and end the program, except where a
 * step only logs them. The first showing of the panel comes last, once everything it uses is in
 * place.
 */
#include "shell/setup.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>

#include "clipboard/source/tracker.h"
#include "commands/updater/download_state.h"
#include "config/updater_config.h"
#include "demo/cleanup.h"
#include "onboarding/service/onboarding_service.h"
#include "runtime/identity.h"
#include "runtime/panic.h"
#include "settings/hotkey/validate.h"
#include "settings/model.h"
#include "shell/autostart.h"
#include "runtime/executable_path.h"
#include "startup/startup_failure.h"
#include "state/app_state.h"
#include "state/hotkey_recording_state.h"
#include "storage/database/database.h"
#include "storage/database/settings_table.h"
#include "support/log.h"
#include "tray/tray.h"
#include "updater/plugin.h"
#include "window/lifecycle/panel_lifecycle_state.h"
#include "window/panel_states.h"
#include "window/panels.h"
#include "workflows/capture/capture.h"
#include "workflows/settings_update/settings_update.h"

namespace jorvabel::shell {

namespace {

constexpr std::string_view kTarget = "jorvabel_lib";
constexpr std::string_view kSettingsKey = "app";
constexpr std::uint64_t kNonactivatingPanelMask = 128;

#if defined(__linux__)
// Chosen at compile time and used only in the session-start log line.
constexpr std::string_view kOs = "linux";
#else
constexpr std::string_view kOs = "unknown";
#endif
#if defined(__x86_64__)
constexpr std::string_view kArch = "x86_64";
#elif defined(__aarch64__)
constexpr std::string_view kArch = "aarch64";
#else
constexpr std::string_view kArch = "unknown";
#endif

using settings::model::Settings;

// Steps 5 to 11: the storage. Answers the state and the record in force, or
// the error that puts the program into start-up failure mode.
struct Storage {
  std::shared_ptr<state::AppState> state;
  // The record after any hotkey repair, so registering the chord needs no second read.
  Settings settings;
};

// Opens the database, reads and repairs the settings, then initializes onboarding. Any error
// returns early, and the locals release what was opened.
error::Result<Storage> open_storage(runtime::App& app) {
  auto data_dir = app.platform().directories->data_dir();
  if (!data_dir) return std::unexpected(error::AppError::storage(data_dir.error().text()));
  auto path = *data_dir / "jorvabel.db";
  std::error_code ec;
  // Asked before the open below, after which a first run could no longer be told from a later one.
  // A failed check counts as a new user.
  const bool existing_user = std::filesystem::exists(path, ec) && !ec;

  support::log::info(kTarget, "opening database at {}", path.string());
  auto database = storage::database::Database::open(path);
  if (!database) return std::unexpected(database.error());

  auto stored = storage::database::get_setting<Settings>(**database, kSettingsKey);
  if (!stored) return std::unexpected(stored.error());
  // Defaults stay in memory here; an absent row is not written by this line.
  Settings settings = stored->value_or(Settings::defaults());

  if (auto valid = settings::hotkey::validate_hotkey(settings.hotkey); !valid) {
    support::log::warn(kTarget, "stored global shortcut is invalid; restoring the platform default: {}",
                       settings::hotkey::name(valid.error()));
    // Only the chord is replaced, and the other settings keep their stored values. The write goes
    // straight to the table because the state with its settings service is built further down.
    settings.hotkey = std::string(kDefaultHotkey);
    if (auto saved = storage::database::set_setting(**database, kSettingsKey, settings); !saved) return std::unexpected(saved.error());
  }

  auto state = std::make_shared<state::AppState>(*database);
  auto onboarding = onboarding::service::OnboardingService(state->database).initialize(existing_user);
  if (!onboarding) return std::unexpected(onboarding.error());  // dropping the state closes the database
  return Storage{std::move(state), std::move(settings)};
}

// Step 17: the stored chord, else the default, which is then stored.
error::Result<void> register_hotkey(runtime::App& app, state::AppState& state, Settings settings) {
  support::log::info(kTarget, "registering global shortcut: {}", settings.hotkey);
  auto register_panel_hotkey = [&](std::string_view chord) { return tray::register_panel_hotkey(app, chord); };
  auto registered = register_panel_hotkey(settings.hotkey);
  if (registered) return {};
  support::log::error(kTarget, "failed to register stored global shortcut: {}", registered.error().text());
  // The default itself has just failed, so a second try would repeat the same call.
  if (settings.hotkey == kDefaultHotkey) return {};
  auto fallback = register_panel_hotkey(kDefaultHotkey);
  if (!fallback) {
    support::log::error(kTarget, "failed to register the default global shortcut: {}", fallback.error().text());
    return {};
  }
  // Reached only once the default is registered. If both chords fail, the stored one stays as the
  // user set it.
  settings.hotkey = std::string(kDefaultHotkey);
  return state.settings_service.set_internal(settings);
}

// Step 18: both windows become non-activating panels with the focus handler.
error::Result<void> make_panels(runtime::App& app) {
  auto& windows = app.platform().windows;
  bool protection_missing = false;
  for (std::string_view label : {"main", "quick"}) {
    auto window = windows->window(label);
    // A missing window is skipped, while a window that cannot become a panel ends start-up.
    if (!window) continue;
    if (auto made = window->make_panel(); !made) return made;
    window->set_style_mask(kNonactivatingPanelMask);
    // The call stands left of `||` so that it runs for both windows. With the operands swapped, a
    // miss on "main" would skip the call for "quick".
    protection_missing = !window->set_prevents_activation() || protection_missing;
    // The handler owns a copy of its label but only refers to the App, which must therefore
    // outlive it.
    window->set_focus_handler(
        [&app, label = std::string(label)](bool focused) { window::handle_focus_event(app, label, focused); });
  }
  // A desktop without it (X11 has no such thing) is not at fault: said once.
  if (protection_missing) support::log::info(kTarget, "mouse activation protection unavailable on this desktop");
  return {};
}

}  // namespace

// Runs on the main loop's thread before the loop starts. The order of the steps matters, as later
// ones use what earlier ones registered.
error::Result<void> setup(runtime::App& app) {
  // Goes first so that every later step runs with the hook in place.
  runtime::install_panic_hook();
  support::log::info(kTarget, "Jorvabel session start: version={} os={} arch={}", runtime::identity::version(), kOs, kArch);

  // Leftover demo files do not stop the program, so a failure here is only a warning.
  if (auto cleaned = demo::cleanup_stale(*app.platform().directories, *app.platform().files); !cleaned)
    support::log::warn(kTarget, "failed to clean stale demo files: {}", cleaned.error());

  app.platform().activation->set_policy(platform::ActivationPolicy::Accessory);

  // The update service serves the pages' checks even in start-up failure mode.
  auto updater_settings = jorvabel::config::updater_settings(runtime::executable_path().value_or(std::filesystem::path()));
  app.states().manage(std::make_shared<updater::UpdaterPlugin>(updater::http_updater_builder(updater_settings)),
                      "updater::UpdaterPlugin");

  auto storage = open_storage(app);
  if (!storage) {
    // Returning success keeps the main loop alive for the failure window; an error would make
    // `run` exit with 1. Nothing below happens in this mode: no AppState, tray, watcher or hotkey.
    startup::show_failure(app, storage.error());
    return {};
  }
  auto& state = storage->state;

  auto& states = app.states();
  // The registry and this function share ownership, so the state lives on after `storage` goes out
  // of scope.
  states.manage(state, "state::AppState");
  states.manage(std::make_shared<window::lifecycle::PanelLifecycleState>(), "window::lifecycle::PanelLifecycleState");
  states.manage(std::make_shared<window::QuickSelectionState>(), "window::QuickSelectionState");
  states.manage(std::make_shared<window::PreviewState>(), "window::PreviewState");
  states.manage(std::make_shared<state::HotkeyRecordingState>(),
                "commands::settings::HotkeyRecordingState");
  states.manage(std::make_shared<commands::updater::UpdaterDownloadState>(),
                "commands::updater::UpdaterDownloadState");

  // The login item follows the stored setting; a failure is only logged.
  if (auto reconciled = workflows::settings_update::reconcile_autostart(app, state->settings_service); !reconciled) {
    support::log::error(kTarget, "failed to reconcile persisted autostart state: {}", reconciled.error());
  }

  // From here a returned error is fatal: `run` logs it and exits with 1.
  if (auto installed = tray::install(app); !installed) return installed;

  support::log::info(kTarget, "starting clipboard watcher");
  // The source tracker samples the application in front from now on; the
  // watcher asks it where each item came from.
  auto tracker = std::make_shared<clipboard::source::SourceTracker>(app.platform().workspace, app.platform().clock);
  // Started before the watcher, so the tracker is already sampling when the first item arrives.
  if (auto started = tracker->start(); !started) return started;
  if (auto watcher = workflows::capture::start(app, *state, tracker); !watcher) return watcher;

  // Passes a copy of the record, so a fallback to the default chord does not change
  // `storage->settings`.
  if (auto hotkey = register_hotkey(app, *state, storage->settings); !hotkey) return hotkey;

  // Must precede the first showing, so that the window appears as a panel with its focus handler
  // attached.
  if (auto panels = make_panels(app); !panels) return panels;

  // Tests the same marker as a second launch does, so a login start stays hidden in both cases.
  if (is_autostart_launch(app.args())) {
    support::log::info(kTarget, "autostart launch: keeping panel hidden");
  } else {
    support::log::info(kTarget, "interactive launch: showing panel");
    // Called directly because this is already the main thread; a second launch arrives on another
    // thread and has to post.
    window::show_panel(app);
  }

  support::log::info(kTarget, "setup complete");
  return {};
}

}  // namespace jorvabel::shell
