// The one door through which the program reads and changes the settings
// record (key "app"). Every change runs under the mutation mutex, then the
// connection mutex, then an immediate transaction; reads take no mutation
// lock, so a read never waits for a writer's longer sequence.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "error/app_error.h"
#include "settings/model.h"
#include "storage/database/database.h"
#include "support/rfc3339.h"
#include "support/sync.h"

namespace jorvabel::settings::service {

inline constexpr std::string_view kSettingsKey = "app";
// Longest version text skip_update_version accepts, in bytes of UTF-8.
inline constexpr std::size_t kMaxUpdateVersionBytes = 80;

class SettingsService {
 public:
  // Holding the mutation mutex is the right to change the record; it guards
  // no data of its own.
  using MutationMutex = support::sync::Mutex<std::monostate>;
  using MutationGuard = MutationMutex::Guard;
  using Clock = std::function<support::rfc3339::Timestamp()>;

  // A service over the shared database with a fresh mutation mutex. Copies
  // share both. The second form sets the clock record_update_check reads.
  explicit SettingsService(std::shared_ptr<storage::database::Database> database);
  SettingsService(std::shared_ptr<storage::database::Database> database, Clock clock);

  // The stored record, or the default record when none is stored (writing
  // nothing). Takes no mutation lock, so it works after the lock is poisoned.
  // An unreadable stored text is Storage.
  error::Result<model::Settings> get_stored() const;
  // The mutation guard, for a caller that changes the record in several
  // steps. Poisoned: Platform "settings mutation lock poisoned", for good.
  error::Result<MutationGuard> lock_mutation() const;

  // Each of these takes the mutation lock and rewrites the stored (or
  // default) record in one transaction; a failure leaves the row unchanged.
  //
  // Replaces the whole record, unrecognised keys included.
  error::Result<void> set_internal(const model::Settings& settings) const;
  // Changes the language only; answers it.
  error::Result<model::LanguagePreference> set_language(model::LanguagePreference language) const;
  // Sets last_update_check to the current UTC time in the "+00:00" form
  // (time taken after the lock, before the transaction); answers that text.
  error::Result<std::string> record_update_check() const;
  // Validation "invalid update version" unless `version` is 1 to 80 bytes
  // with no leading or trailing white space (checked before any lock);
  // then stores it as skipped_update_version.
  error::Result<void> skip_update_version(std::string_view version) const;

  // Writes `settings` but keeps the stored last_update_check,
  // skipped_update_version and unrecognised keys; answers the record as
  // written. Takes no lock: the caller must hold lock_mutation's guard.
  error::Result<model::Settings> update_preserving_check_time(const model::Settings& settings) const;

 private:
  template <class Change>
  error::Result<model::Settings> update(Change&& change) const;

  std::shared_ptr<storage::database::Database> database_;
  std::shared_ptr<MutationMutex> mutation_;
  Clock clock_;
};

// True when `version` may be skipped: 1 to kMaxUpdateVersionBytes bytes and
// equal to itself without leading and trailing Unicode white space.
bool is_valid_update_version(std::string_view version);

}  // namespace jorvabel::settings::service
