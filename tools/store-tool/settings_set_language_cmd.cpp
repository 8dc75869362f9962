// store-tool settings-set-language DB LANG: stores LANG ("zh-CN", "en" or
// "system", exactly) as the record's language through the settings service;
// prints the language.
#include <array>
#include <optional>
#include <string>

#include "settings/model.h"
#include "settings/service/settings_service.h"
#include "storage/database/database.h"
#include "tools/store-tool/command.h"

namespace jorvabel::tools {
namespace {

using settings::model::LanguagePreference;

std::optional<LanguagePreference> language_from_text(std::string_view text) {
  constexpr std::array kAll = {LanguagePreference::ZhCn, LanguagePreference::En, LanguagePreference::System};
  for (auto language : kAll) {
    if (settings::model::to_text(language) == text) return language;
  }
  return std::nullopt;
}

}  // namespace

error::Result<std::string> run_settings_set_language(std::span<const std::string_view> args) {
  auto language = language_from_text(args[1]);
  if (!language) {
    return std::unexpected(
        error::AppError::validation("unknown language: " + std::string(args[1]) + " (zh-CN, en or system)"));
  }
  auto db = open_database(args[0]);
  if (!db) return std::unexpected(db.error());
  auto stored = settings::service::SettingsService(*db).set_language(*language);
  if (!stored) return std::unexpected(stored.error());
  return std::string(settings::model::to_text(*stored));
}

}  // namespace jorvabel::tools
