// store-tool settings-skip DB VERSION: records VERSION as the update version
// to skip through the settings service; prints "ok".
#include <string>

#include "settings/service/settings_service.h"
#include "storage/database/database.h"
#include "tools/store-tool/command.h"

namespace jorvabel::tools {

error::Result<std::string> run_settings_skip(std::span<const std::string_view> args) {
  auto db = open_database(args[0]);
  if (!db) return std::unexpected(db.error());
  auto skipped = settings::service::SettingsService(*db).skip_update_version(args[1]);
  if (!skipped) return std::unexpected(skipped.error());
  return "ok";
}

}  // namespace jorvabel::tools
