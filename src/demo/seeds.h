// The sample clips of the demo history: two tables of ten rows, English and
// Simplified Chinese, the same rows in the same order. Row 0 is the newest.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "history/model/content_type.h"
#include "settings/model.h"

namespace jorvabel::demo {

struct DemoSeed {
  std::string content;
  std::string_view source_name;
  // Names the built-in icon of the source id "demo:<key>".
  std::string_view source_key;
  history::model::ContentType content_type;
};

enum class SeedLanguage { English, Chinese };

inline constexpr std::size_t kSeedRows = 10;

std::array<DemoSeed, kSeedRows> demo_seeds(SeedLanguage language);

// "zh-CN" gives Chinese and "en" English; "system" asks `system_language`
// (a locale or language tag, none when there is none): Chinese when it
// begins with "zh" in any letter case, else English.
SeedLanguage seed_language(settings::model::LanguagePreference language,
                           const std::optional<std::string>& system_language);

}  // namespace jorvabel::demo
