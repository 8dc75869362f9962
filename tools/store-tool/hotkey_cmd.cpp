// store-tool hotkey CHORD: "ok", or the rejection's code (exit status 1).
#include <string>

#include "settings/hotkey/validate.h"
#include "tools/store-tool/command.h"

namespace jorvabel::tools {

error::Result<std::string> run_hotkey(std::span<const std::string_view> args) {
  auto valid = settings::hotkey::validate_hotkey(args[0]);
  if (!valid) return std::unexpected(settings::hotkey::to_app_error(valid.error()));
  return std::string("ok");
}

}  // namespace jorvabel::tools
