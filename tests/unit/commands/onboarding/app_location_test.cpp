/*
 * Checks how the path of the running executable is turned into an install location. app_bundle_of
 * first drops a missing path or one inside a build tree, and classify_app_location then sorts what
 * is left by its folder, treating an absent bundle as development. Build trees are recognised
 * through a callback, so the test needs no real folders.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include "commands/onboarding/app_location.h"

namespace jorvabel::commands::onboarding {
namespace {

namespace fs = std::filesystem;

TEST(AppLocation, TheExecutableStandsForTheBundle) {
  // Folders that hold a CMakeCache.txt.
  const std::set<fs::path> build_trees = {"/work/build", "/srv/tree"};
  // Matches whole paths only. /work/build/src/app is therefore found through its ancestor
  // /work/build, while /work/buildx, which merely shares a prefix, is not. /srv/tree/bin shows
  // that a build tree outranks a folder named bin.
  auto is_build_tree = [&](const fs::path& dir) { return build_trees.contains(dir); };
  struct Case {
    std::optional<fs::path> executable;
    std::string_view location;
    bool has_path;
  } cases[] = {
      {std::nullopt, kDevelopment, false},
      {"/work/build/src/app/jorvabel", kDevelopment, false},
      {"/work/build/jorvabel", kDevelopment, false},
      {"/srv/tree/bin/jorvabel", kDevelopment, false},
      {"/usr/bin/jorvabel", kApplications, true},
      {"/usr/local/bin/jorvabel", kApplications, true},
      {"/home/someone/.local/bin/jorvabel", kApplications, true},
      {"/opt/jorvabel/bin/jorvabel", kApplications, true},
      {"/opt/jorvabel/Bin/jorvabel", kOtherBundle, true},
      {"/opt/jorvabel/binaries/jorvabel", kOtherBundle, true},
      {"/home/someone/Downloads/jorvabel", kOtherBundle, true},
      {"/work/buildx/jorvabel", kOtherBundle, true},
      {"/jorvabel", kOtherBundle, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.executable ? c.executable->string() : "no executable");
    auto bundle = app_bundle_of(c.executable, is_build_tree);
    EXPECT_EQ(classify_app_location(bundle), c.location);
    // Only development cases lack a path.
    EXPECT_EQ(bundle.has_value(), c.has_path);
    if (bundle) {
      EXPECT_EQ(*bundle, *c.executable);  // as it stands, nothing resolved
    }
  }
}

TEST(AppLocation, PathTextReplacesInvalidUtf8) {
  // The single byte \xff becomes the three bytes of U+FFFD; the rest of the path is unchanged.
  EXPECT_EQ(path_text(fs::path("/opt/a\xff/bin/jorvabel")), "/opt/a\xEF\xBF\xBD/bin/jorvabel");
}

}  // namespace
}  // namespace jorvabel::commands::onboarding
