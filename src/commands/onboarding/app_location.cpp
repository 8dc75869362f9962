/*
 * Judges where the executable lies by walking up its folders in search of a build tree, then by
 * the name of the folder holding it.
 */
#include "commands/onboarding/app_location.h"

#include <system_error>

#include "runtime/executable_path.h"
#include "support/unicode.h"

namespace jorvabel::commands::onboarding {

bool holds_build_cache(const std::filesystem::path& dir) {
  std::error_code ec;
  // The error code overload keeps an unreadable folder from throwing; it counts as holding no
  // cache.
  return std::filesystem::is_regular_file(dir / "CMakeCache.txt", ec);
}

std::optional<std::filesystem::path> app_bundle_of(const std::optional<std::filesystem::path>& executable,
                                                   const BuildTreeTest& is_build_tree) {
  if (!executable || !executable->has_parent_path()) return std::nullopt;
  // For /work/build/bin/app this tests /work/build/bin, then /work/build, and so on up. The root
  // is its own parent, which ends the walk after it too was tested.
  for (auto dir = executable->parent_path();; dir = dir.parent_path()) {
    if (is_build_tree(dir)) return std::nullopt;
    if (dir == dir.parent_path()) break;
  }
  return executable;
}

std::optional<std::filesystem::path> current_app_bundle() { return app_bundle_of(runtime::executable_path()); }

std::string_view classify_app_location(const std::optional<std::filesystem::path>& bundle) {
  if (!bundle) return kDevelopment;
  return bundle->parent_path().filename() == "bin" ? kApplications : kOtherBundle;
}

std::string path_text(const std::filesystem::path& path) { return support::unicode::to_valid_utf8(path.native()); }

}  // namespace jorvabel::commands::onboarding
