// store-tool settings-normalize: reads a settings record as JSON text on
// standard input and prints it as the store would write it back.
#include <string>

#include "settings/model.h"
#include "tools/store-tool/command.h"

namespace jorvabel::tools {

error::Result<std::string> run_settings_normalize(std::span<const std::string_view>) {
  auto settings = settings::model::read_settings(read_stdin());
  // A record the store cannot read is a storage failure there, so here too.
  if (!settings) return std::unexpected(error::AppError::from_json(settings.error().text()));
  return settings::model::to_json(*settings);
}

}  // namespace jorvabel::tools
