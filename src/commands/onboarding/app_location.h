// Where the running program lies, for the permission rows: a Linux program
// has no bundle, so the executable itself stands for it. In a build tree
// (a folder above it holds CMakeCache.txt) it is a development build with
// nothing to drag; in a folder named exactly "bin" it is installed under a
// prefix (/usr/bin, ~/.local/bin, /opt/NAME/bin); anywhere else it is a
// loose copy.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace jorvabel::commands::onboarding {

inline constexpr std::string_view kDevelopment = "development";
inline constexpr std::string_view kApplications = "applications";
inline constexpr std::string_view kOtherBundle = "other_bundle";

// Whether `dir` holds a build tree's CMakeCache.txt.
using BuildTreeTest = std::function<bool(const std::filesystem::path& dir)>;
bool holds_build_cache(const std::filesystem::path& dir);

// The program that can be dragged or revealed: `executable` as it stands
// (no link resolved), or none without one or when a folder above it is a
// build tree.
std::optional<std::filesystem::path> app_bundle_of(const std::optional<std::filesystem::path>& executable,
                                                   const BuildTreeTest& is_build_tree = holds_build_cache);

// The same for this process's executable (captured at start-up).
std::optional<std::filesystem::path> current_app_bundle();

// "development" without a bundle, "applications" when its folder is named
// "bin", else "other_bundle".
std::string_view classify_app_location(const std::optional<std::filesystem::path>& bundle);

// The path as text, invalid UTF-8 replaced by U+FFFD.
std::string path_text(const std::filesystem::path& path);

}  // namespace jorvabel::commands::onboarding
