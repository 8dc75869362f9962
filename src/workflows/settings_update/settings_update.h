// Saving the settings record. Two settings live outside the program (the
// global hotkey and the login item) and others must act at once (retention,
// theme, language). An update changes the outside world first, stores the
// record, and undoes its outside changes when a later step fails, so the
// stored record, the registered hotkey and the login item never drift apart.
// Log target "jorvabel_lib::workflows::settings_update".
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "error/app_error.h"
#include "runtime/app.h"
#include "settings/model.h"
#include "settings/service/settings_service.h"
#include "state/history_environment.h"
#include "state/history_runtime.h"

namespace jorvabel::workflows::settings_update {

// One retention pass over the environment in force with the stored limits;
// answers how many clips it removed.
using RetentionPass = std::function<error::Result<std::uint64_t>(
    const state::HistoryEnvironment& environment, std::optional<std::uint32_t> retention_days,
    std::optional<std::uint32_t> history_limit)>;

// Applies `requested` under the settings mutation lock, in this order:
// checks (retention_days, history_limit, hotkey), a changed hotkey
// registered, the login item set and read back, the record stored (keeping
// the stored update bookkeeping and unknown keys), the previous hotkey
// unregistered, retention applied ("history_changed" {"latest_id":null} when
// clips went), "settings_changed" {"theme","language"} sent. Answers the
// stored record. A failure after the checks puts back the login item and a
// hotkey this update registered; a failed undo turns the error into Platform
// "{error}; compensation failed: {undo failures}". Retention and the
// broadcast failing are only logged.
error::Result<settings::model::Settings> update(runtime::App& app, const settings::service::SettingsService& settings,
                                                const state::HistoryRuntime& runtime, RetentionPass retention,
                                                settings::model::Settings requested);

// The stored record with launch_at_login replaced by the login item's live
// state. Takes no mutation lock.
error::Result<settings::model::Settings> get(runtime::App& app, const settings::service::SettingsService& settings);

// At start: makes the login item follow the stored launch_at_login, under
// the mutation lock. Platform "failed to read autostart state: {}" or
// "failed to reconcile autostart: {}" with the service's text.
error::Result<void> reconcile_autostart(runtime::App& app, const settings::service::SettingsService& settings);

// Undoes an update's outside changes: sets the login item back to
// `restore_autostart` when given, unregisters `chord` when this update
// registered it. Answers the texts of the undo steps that failed, in order.
std::vector<std::string> compensate(runtime::App& app, std::string_view chord, bool newly_registered,
                                    std::optional<bool> restore_autostart);

// `error` unchanged when nothing failed to undo; else Platform
// "{error's display text}; compensation failed: {failures joined by "; "}",
// logged at ERROR level.
error::AppError with_compensation(error::AppError error, const std::vector<std::string>& rollback);

// Registers `chord` with the handler that toggles the panels on every press
// (tray::toggle_on_press). Answers the hotkey service's error unchanged.
error::Result<void> register_hotkey(runtime::App& app, std::string_view chord);

}  // namespace jorvabel::workflows::settings_update
