/*
 * Reads and rewrites one settings row through the settings table's get and update calls. The
 * locking writers share one shape: take the mutation guard, give `update` a callback that edits
 * the record in place, then pass on the error or build the answer. Each edit so starts from the
 * record the table hands over, not from a copy read earlier. update_preserving_check_time leaves
 * out the first step and relies on a guard its caller holds across several steps.
 */
#include "settings/service/settings_service.h"

#include <utility>

#include "storage/database/settings_table.h"
#include "support/unicode.h"

namespace jorvabel::settings::service {

using model::Settings;

// Delegates with the system clock, so both forms build the mutex in one place.
SettingsService::SettingsService(std::shared_ptr<storage::database::Database> database)
    : SettingsService(std::move(database), support::rfc3339::now) {}

SettingsService::SettingsService(std::shared_ptr<storage::database::Database> database, Clock clock)
    : database_(std::move(database)), mutation_(std::make_shared<MutationMutex>()), clock_(std::move(clock)) {}

error::Result<Settings> SettingsService::get_stored() const {
  auto stored = storage::database::get_setting<Settings>(*database_, kSettingsKey);
  if (!stored) return std::unexpected(std::move(stored.error()));
  // A failed read has already returned, so only an absent row turns into the defaults here.
  return stored->value_or(Settings::defaults());
}

error::Result<SettingsService::MutationGuard> SettingsService::lock_mutation() const {
  // The guard is moved out to the caller, and the mutex stays held for as long as that result
  // lives.
  auto guard = mutation_->lock();
  if (!guard) return std::unexpected(error::AppError::platform("settings mutation lock poisoned"));
  return std::move(*guard);
}

// Answers the record as it stands after `change`. Takes no mutation lock itself, so each caller
// must hold the guard first.
template <class Change>
error::Result<Settings> SettingsService::update(Change&& change) const {
  return storage::database::update_setting<Settings>(*database_, kSettingsKey, std::forward<Change>(change));
}

error::Result<void> SettingsService::set_internal(const Settings& settings) const {
  // The named local keeps the mutex held until the function returns, past the end of the
  // transaction.
  auto guard = lock_mutation();
  if (!guard) return std::unexpected(std::move(guard.error()));
  auto written = update([&](Settings& record) { record = settings; });
  if (!written) return std::unexpected(std::move(written.error()));
  return {};
}

error::Result<model::LanguagePreference> SettingsService::set_language(model::LanguagePreference language) const {
  auto guard = lock_mutation();
  if (!guard) return std::unexpected(std::move(guard.error()));
  auto written = update([&](Settings& record) { record.language = language; });
  if (!written) return std::unexpected(std::move(written.error()));
  return language;
}

error::Result<std::string> SettingsService::record_update_check() const {
  auto guard = lock_mutation();
  if (!guard) return std::unexpected(std::move(guard.error()));
  // Reading the clock under the lock stamps competing checks in the order they are written.
  std::string checked_at = support::rfc3339::format_offset(clock_());
  auto written = update([&](Settings& record) { record.last_update_check = checked_at; });
  if (!written) return std::unexpected(std::move(written.error()));
  return checked_at;
}

error::Result<void> SettingsService::skip_update_version(std::string_view version) const {
  if (!is_valid_update_version(version)) return std::unexpected(error::AppError::validation("invalid update version"));
  auto guard = lock_mutation();
  if (!guard) return std::unexpected(std::move(guard.error()));
  auto written = update([&](Settings& record) { record.skipped_update_version = std::string(version); });
  if (!written) return std::unexpected(std::move(written.error()));
  return {};
}

// The update bookkeeping and the stored unrecognised keys are the store's,
// not the caller's: a settings screen that loaded the record earlier must not
// undo a check or a skip recorded since, nor drop keys it never saw.
error::Result<Settings> SettingsService::update_preserving_check_time(const Settings& settings) const {
  // The kept fields must leave `record` before the last line overwrites it. If the screen loaded
  // no check time and a check was stored since, `next` starts with none and takes the stored time.
  return update([&](Settings& record) {
    Settings next = settings;
    next.last_update_check = std::move(record.last_update_check);
    next.skipped_update_version = std::move(record.skipped_update_version);
    next.extra = std::move(record.extra);
    record = std::move(next);
  });
}

bool is_valid_update_version(std::string_view version) {
  if (version.empty() || version.size() > kMaxUpdateVersionBytes) return false;
  // White space inside the text passes: "1.2 beta" equals its trimmed form, while " 1.2" trims to
  // "1.2" and is refused.
  return support::unicode::trim_white_space(version) == version;
}

}  // namespace jorvabel::settings::service
