/*
 * Calls instance_dir with a made-up runtime folder, fallback base and user id, then checks the
 * folder it answers or the text of its error. An absolute runtime folder comes back as it is.
 * Otherwise the expected place is the base joined with the app name and user id, and the tests
 * plant obstacles at exactly that path before the call. Temporary directories keep each attempt
 * apart.
 */
#include "shell/instance_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include <gtest/gtest.h>

#include "common/temp_dir.h"

namespace jorvabel {
namespace {

using shell::instance_dir;

// lstat reads the entry itself, so a link would show its own mode and not its target's. The mask
// drops the file type bits and keeps the permission, set-id and sticky bits.
mode_t mode_of(const std::filesystem::path& p) {
  struct stat st{};
  EXPECT_EQ(::lstat(p.c_str(), &st), 0);
  return st.st_mode & 07777;
}

TEST(InstanceDir, TheSessionsRuntimeFolderWhenItIsAbsolute) {
  auto dir = instance_dir({"/run/user/1000", "/nowhere", 1000}, "app");
  ASSERT_TRUE(dir);
  EXPECT_EQ(*dir, "/run/user/1000");
}

TEST(InstanceDir, APrivateFolderOfOurOwnWithoutOne) {
  tests::common::TempDir tmp;
  const uid_t uid = ::geteuid();
  // The cast gives the braced list one element type. All three rounds share one temporary
  // directory, so the later rounds also show that a private folder left by an earlier call is
  // accepted again.
  for (const char* runtime : {static_cast<const char*>(nullptr), "", "relative/run"}) {
    auto dir = instance_dir({runtime, tmp.path().c_str(), uid}, "app");
    ASSERT_TRUE(dir) << dir.error().text();
    EXPECT_EQ(*dir, tmp.path() / fmt::format("app-{}", uid));
    EXPECT_EQ(mode_of(*dir), 0700u);
  }
}

// What may already sit where the private folder goes: only our own private
// folder is taken; everything else is refused, never followed or widened.
TEST(InstanceDir, ARefusedPlaceIsNeverUsed) {
  const uid_t uid = ::geteuid();
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path& place, const std::filesystem::path& outside)> plant;
    const char* why;
  };
  // The umask can narrow the mode given to mkdir, so the open folder gets an explicit chmod to be
  // exactly 0755.
  const Case cases[] = {
      {"link to a folder", [](auto& place, auto& outside) { std::filesystem::create_directory_symlink(outside, place); },
       "is a symbolic link"},
      {"plain file", [](auto& place, auto&) { std::FILE* f = std::fopen(place.c_str(), "w"); std::fclose(f); },
       "is not a folder"},
      {"open folder", [](auto& place, auto&) { ::mkdir(place.c_str(), 0755); ::chmod(place.c_str(), 0755); },
       "is open to other users (mode 0755)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tests::common::TempDir tmp;
    auto outside = tmp.path() / "outside";
    std::filesystem::create_directory(outside);
    ::chmod(outside.c_str(), 0755);
    auto place = tmp.path() / fmt::format("app-{}", uid);
    c.plant(place, outside);
    auto dir = instance_dir({nullptr, tmp.path().c_str(), uid}, "app");
    ASSERT_FALSE(dir);
    EXPECT_NE(dir.error().text().find(c.why), std::string::npos) << dir.error().text();
    // Had the link been followed and tightened, this folder would now be 0700.
    EXPECT_EQ(mode_of(outside), 0755u);
  }
}

TEST(InstanceDir, AFolderOfAnotherUserIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "handing a folder to another user needs root";
  tests::common::TempDir tmp;
  // The name must match the user id 0 passed below, or the call would make a new folder elsewhere.
  auto place = tmp.path() / "app-0";
  ASSERT_EQ(::mkdir(place.c_str(), 0700), 0);
  ASSERT_EQ(::chown(place.c_str(), 4242, 4242), 0);
  auto dir = instance_dir({nullptr, tmp.path().c_str(), 0}, "app");
  ASSERT_FALSE(dir);
  EXPECT_NE(dir.error().text().find("is owned by user 4242"), std::string::npos) << dir.error().text();
}

}  // namespace
}  // namespace jorvabel
