// Building the demo history: an in-memory database seeded with the ten
// sample clips, its own preview cache ("demo-external-preview") and a demo
// directory "demo-session-<uuid v7>" in the cache directory holding the
// file the sample file clip names.
#pragma once

#include <filesystem>
#include <string_view>

#include "error/app_error.h"
#include "platform/platform.h"
#include "settings/model.h"
#include "state/history_environment.h"

namespace jorvabel::demo {

inline constexpr std::string_view kDemoFileName = "Jorvabel.dmg";
inline constexpr std::string_view kDemoFileContent = "Jorvabel demo file\n";

// Builds and seeds a demo environment; `language` picks the seed table
// ("system" asks the user's language, platform/common/user_languages.h). The
// directory stays behind when the file or the database fails (the next
// start removes it); a failed capture removes it. Platform for the cache
// directory and file-system failures; the database's and capture's own
// errors otherwise.
error::Result<state::HistoryEnvironment> create_environment(const platform::Platform& platform,
                                                            settings::model::LanguagePreference language);

// Removes a demo directory with everything in it; a missing one is
// success; other failures are Platform with the system's text.
error::Result<void> remove_directory(platform::Files& files, const std::filesystem::path& path);

}  // namespace jorvabel::demo
