/*
 * Carries a settings change through the stored record and two platform services, the hotkeys and
 * the login item. An update validates first, then changes the services while remembering what it
 * changed, and hands that to compensate when a later step fails; with_compensation folds any
 * failed undo into the error. Updates and the start-up reconciliation take the same mutation lock,
 * so their read, compare and write steps do not interleave. Plain reading takes no lock and
 * overlays the live login state on the stored record.
 */
#include "workflows/settings_update/settings_update.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/common/hotkey_chord.h"
#include "runtime/events.h"
#include "settings/hotkey/validate.h"
#include "support/json.h"
#include "support/log.h"
#include "tray/tray.h"

namespace jorvabel::workflows::settings_update {
namespace {

constexpr std::string_view kTarget = "jorvabel_lib::workflows::settings_update";
// Both lists are spelled out again in the validation messages of update, so a new value has to be
// added in both places.
constexpr std::array<std::uint32_t, 5> kRetentionDays = {1, 7, 30, 90, 365};
constexpr std::array<std::uint32_t, 4> kHistoryLimits = {100, 500, 1000, 5000};

using settings::model::Settings;

// An absent value passes, which makes null a legal choice; otherwise only an exact match does.
// With the retention list, 30 passes while 0 and 31 fail.
template <std::size_t N>
bool allowed(const std::optional<std::uint32_t>& value, const std::array<std::uint32_t, N>& values) {
  return !value || std::ranges::find(values, *value) != values.end();
}

error::AppError platform_error(std::string_view prefix, const error::AppError& service_error) {
  return error::AppError::platform(std::string(prefix) + service_error.text());
}

error::Result<void> set_login_item(runtime::App& app, bool enabled) {
  auto& login_item = *app.platform().login_item;
  return enabled ? login_item.enable() : login_item.disable();
}

std::string settings_changed_payload(const Settings& stored) {
  std::string out = "{\"theme\":";
  support::json::append_string(out, settings::model::to_text(stored.theme));
  out += ",\"language\":";
  support::json::append_string(out, settings::model::to_text(stored.language));
  out += '}';
  return out;
}

}  // namespace

error::Result<Settings> update(runtime::App& app, const settings::service::SettingsService& settings,
                               const state::HistoryRuntime& runtime, RetentionPass retention, Settings requested) {
  // Held until return, so no other holder of this lock can replace the record between reading the
  // previous one and storing or restoring it.
  auto guard = settings.lock_mutation();
  if (!guard) return std::unexpected(std::move(guard.error()));

  if (!allowed(requested.retention_days, kRetentionDays)) {
    return std::unexpected(error::AppError::validation("retention_days must be null, 1, 7, 30, 90, or 365"));
  }
  if (!allowed(requested.history_limit, kHistoryLimits)) {
    return std::unexpected(error::AppError::validation("history_limit must be null, 100, 500, 1000, or 5000"));
  }
  if (auto valid = settings::hotkey::validate_hotkey(requested.hotkey); !valid) {
    return std::unexpected(settings::hotkey::to_app_error(valid.error()));
  }
  auto previous = settings.get_stored();
  if (!previous) return std::unexpected(std::move(previous.error()));
  // Read before anything is changed: if the state cannot be read, the update ends with nothing to
  // undo. The value is also what a rollback restores.
  auto previous_autostart = app.platform().login_item->is_enabled();
  if (!previous_autostart) {
    return std::unexpected(platform_error("failed to read autostart state: ", previous_autostart.error()));
  }

  auto& hotkeys = *app.platform().hotkeys;
  const bool hotkey_changed = requested.hotkey != previous->hotkey;
  // Becomes true only when this call made the registration. A chord that was already held must
  // survive a rollback.
  bool newly_registered = false;
  if (hotkey_changed && !hotkeys.is_registered(requested.hotkey)) {
    if (auto registered = register_hotkey(app, requested.hotkey); !registered) {
      // A plain return is enough here, since the login item is still untouched.
      return std::unexpected(error::AppError::hotkey_unavailable(registered.error().text()));
    }
    newly_registered = true;
  }

  // Compared with the live state, not with the previous record. If the record says true but the
  // login item is off, a request for true still switches it on.
  const bool autostart_changed = requested.launch_at_login != *previous_autostart;
  // What a rollback sets the login item back to from step 9 on.
  const std::optional<bool> restore = autostart_changed ? std::optional<bool>(*previous_autostart) : std::nullopt;
  auto roll_back = [&](error::AppError e) {
    return std::unexpected(with_compensation(std::move(e), compensate(app, requested.hotkey, newly_registered, restore)));
  };
  if (autostart_changed) {
    // The restore value is already filled in when this call fails, so a change that took effect
    // despite the error is put back too.
    if (auto changed = set_login_item(app, requested.launch_at_login); !changed) {
      support::log::warn(kTarget, "failed to update autostart state: {}", changed.error().text());
      return roll_back(error::AppError::platform(changed.error().text()));
    }
  }
  // Runs even when nothing was set, so the record is stored only after the service reports the
  // requested state.
  auto verified = app.platform().login_item->is_enabled();
  if (!verified) return roll_back(platform_error("failed to verify autostart state: ", verified.error()));
  if (*verified != requested.launch_at_login) {
    return roll_back(error::AppError::platform("autostart state did not match requested value"));
  }

  auto stored = settings.update_preserving_check_time(requested);
  if (!stored) return roll_back(std::move(stored.error()));

  // The previous chord goes only when it is another chord: a change of
  // letter case names the same grab, which step 7 kept.
  if (hotkey_changed && hotkeys.is_registered(previous->hotkey) &&
      !platform::common::same_chord(previous->hotkey, requested.hotkey)) {
    if (auto released = hotkeys.unregister(previous->hotkey); !released) {
      // This failure comes after the store, so roll_back is not enough: the previous record has to
      // be written back as well. Undo failures are listed in the order login item, shortcut,
      // settings.
      auto rollback = compensate(app, requested.hotkey, newly_registered, restore);
      if (auto restored = settings.update_preserving_check_time(*previous); !restored) {
        rollback.push_back("settings rollback: " + restored.error().message());
      }
      return std::unexpected(with_compensation(
          platform_error("failed to unregister previous global shortcut: ", released.error()), rollback));
    }
  }

  // Kept after the last step that can roll back, because compensate has no way to bring removed
  // clips back.
  auto removed = runtime.with_current([&](const state::HistoryEnvironment& environment) {
    return retention(environment, stored->retention_days, stored->history_limit);
  });
  if (!removed) {
    support::log::warn(kTarget, "settings saved but immediate history cleanup failed; capture will retry: {}",
                       removed.error());
  } else if (*removed > 0) {
    (void)app.emit(runtime::events::kHistoryChanged, R"({"latest_id":null})");
  }
  if (auto sent = app.emit(runtime::events::kSettingsChanged, settings_changed_payload(*stored)); !sent) {
    support::log::warn(kTarget, "settings saved but UI preference broadcast failed: {}", sent.error());
  }
  return std::move(*stored);
}

error::Result<Settings> get(runtime::App& app, const settings::service::SettingsService& settings) {
  auto stored = settings.get_stored();
  if (!stored) return std::unexpected(std::move(stored.error()));
  auto live = app.platform().login_item->is_enabled();
  if (!live) return std::unexpected(platform_error("failed to read autostart state: ", live.error()));
  // Changes only the returned copy; the stored record keeps its own value.
  stored->launch_at_login = *live;
  return std::move(*stored);
}

error::Result<void> reconcile_autostart(runtime::App& app, const settings::service::SettingsService& settings) {
  auto guard = settings.lock_mutation();
  if (!guard) return std::unexpected(std::move(guard.error()));
  auto stored = settings.get_stored();
  if (!stored) return std::unexpected(std::move(stored.error()));
  auto live = app.platform().login_item->is_enabled();
  if (!live) return std::unexpected(platform_error("failed to read autostart state: ", live.error()));
  // Here the stored value wins over the live one, the reverse of get. When they already agree, the
  // service is not called to change anything.
  if (*live == stored->launch_at_login) return {};
  if (auto changed = set_login_item(app, stored->launch_at_login); !changed) {
    return std::unexpected(platform_error("failed to reconcile autostart: ", changed.error()));
  }
  return {};
}

std::vector<std::string> compensate(runtime::App& app, std::string_view chord, bool newly_registered,
                                    std::optional<bool> restore_autostart) {
  std::vector<std::string> rollback;
  // Undoes in the reverse of update's order, and a failed step does not stop the next. An absent
  // value leaves the login item alone, while a present false switches it off.
  if (restore_autostart) {
    if (auto restored = set_login_item(app, *restore_autostart); !restored) {
      rollback.push_back("autostart rollback: " + restored.error().text());
    }
  }
  if (newly_registered) {
    if (auto released = app.platform().hotkeys->unregister(chord); !released) {
      rollback.push_back("shortcut rollback: " + released.error().text());
    }
  }
  return rollback;
}

// For an error message "E" and failures "a" and "b" the text becomes "E; compensation failed: a;
// b". The original error kind survives only when the list is empty, so callers cannot rely on it
// after a failed undo.
error::AppError with_compensation(error::AppError error, const std::vector<std::string>& rollback) {
  if (rollback.empty()) return error;
  std::string text = error.message() + "; compensation failed: ";
  for (std::size_t i = 0; i < rollback.size(); ++i) {
    if (i > 0) text += "; ";
    text += rollback[i];
  }
  support::log::error(kTarget, "{}", text);
  return error::AppError::platform(std::move(text));
}

error::Result<void> register_hotkey(runtime::App& app, std::string_view chord) {
  return app.platform().hotkeys->register_chord(chord, tray::toggle_on_press(app));
}

}  // namespace jorvabel::workflows::settings_update
