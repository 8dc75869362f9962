// store-tool settings-get DB: the stored settings record as the store writes
// it, or the default record when none is stored (nothing is written).
#include <string>

#include "settings/model.h"
#include "settings/service/settings_service.h"
#include "storage/database/database.h"
#include "tools/store-tool/command.h"

namespace jorvabel::tools {

error::Result<std::string> run_settings_get(std::span<const std::string_view> args) {
  auto db = open_database(args[0]);
  if (!db) return std::unexpected(db.error());
  auto settings = settings::service::SettingsService(*db).get_stored();
  if (!settings) return std::unexpected(settings.error());
  return settings::model::to_json(*settings);
}

}  // namespace jorvabel::tools
