// store-tool settings-record-check DB: records the current time as the last
// update check through the settings service; prints the time text it stored.
#include <string>

#include "settings/service/settings_service.h"
#include "storage/database/database.h"
#include "tools/store-tool/command.h"

namespace jorvabel::tools {

error::Result<std::string> run_settings_record_check(std::span<const std::string_view> args) {
  auto db = open_database(args[0]);
  if (!db) return std::unexpected(db.error());
  return settings::service::SettingsService(*db).record_update_check();
}

}  // namespace jorvabel::tools
