// Which desktop entry names the application behind a window.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "common/temp_dir.h"
#include "platform/common/desktop_apps.h"

namespace jorvabel::platform::common {
namespace {
namespace fs = std::filesystem;

// The tests share one lookup over two temporary roots. SetUp creates no entries, so a test that
// never calls write() looks in application folders that do not exist.
class DesktopAppsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Order matters here: the home folder stands before the system one, and the test on user
    // entries expects the home file to win. With the locales zh_CN and zh, a Name[zh] key serves
    // when there is no Name[zh_CN].
    lookup_.application_dirs = {home_.path() / "applications", system_.path() / "applications"};
    lookup_.locales = {"zh_CN", "zh"};
  }

  // The body lands inside the [Desktop Entry] group, so its keys belong to that group until it
  // opens another one. Writing to the same path again replaces the file.
  fs::path write(const fs::path& dir, const std::string& relative, const std::string& body) {
    fs::path path = dir / "applications" / relative;
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "[Desktop Entry]\nType=Application\n" << body;
    return path;
  }

  std::string own_exe() { return fs::read_symlink("/proc/self/exe").string(); }

  tests::common::TempDir home_;
  tests::common::TempDir system_;
  DesktopLookup lookup_;
};

TEST_F(DesktopAppsTest, EntryChosenByClassThenIdThenExecutable) {
  // An Exec that points nowhere keeps this entry from matching by executable, so a hit must come
  // from the window class.
  auto by_class = write(system_.path(), "editor.desktop", "Name=Editor\nStartupWMClass=Gedit-X\nExec=/nonexistent\n");
  auto by_id = write(system_.path(), "org.example.Notes.desktop", "Name=Notes\nExec=/nonexistent\n");
  // Quotes keep a path with spaces in one piece, and the flag and %U after it must not spoil the
  // comparison with the running program.
  auto by_exec = write(system_.path(), "tests.desktop", "Name=Test Runner\nExec=\"" + own_exe() + "\" --flag %U\n");

  struct Case {
    std::string wm_class;
    std::int32_t pid;
    AppIdentity expected;
  } cases[] = {
      {"Gedit-X", 0, {by_class.string(), "Editor"}},
      {"ORG.EXAMPLE.NOTES", 0, {by_id.string(), "Notes"}},
      {"Unknown", static_cast<std::int32_t>(::getpid()), {by_exec.string(), "Test Runner"}},
      // No entry: the executable's path and the window class.
      {"Unknown", 0, {"", "Unknown"}},
  };
  // The class "Unknown" matches no entry, so the pid decides: with the test's own pid the Exec
  // line matches, while pid 0 leaves an empty id and the class as the name.
  for (const auto& c : cases) {
    auto app = identify_application(c.wm_class, c.pid, lookup_);
    ASSERT_TRUE(app) << c.wm_class;
    EXPECT_EQ(*app, c.expected) << c.wm_class;
  }
}

TEST_F(DesktopAppsTest, WithoutEntryTheExecutableAndCommandNameServe) {
  auto app = identify_application("", static_cast<std::int32_t>(::getpid()), lookup_);
  ASSERT_TRUE(app);
  EXPECT_EQ(app->id, own_exe());
  // Linux cuts the comm name to 15 characters, so the expected name is read from there and not
  // derived from the path of the executable.
  std::ifstream comm("/proc/self/comm");
  std::string name;
  std::getline(comm, name);
  EXPECT_EQ(app->name, name);
  // With no class and no process there is nothing to name, and the result is empty.
  EXPECT_FALSE(identify_application("", 0, lookup_));
}

TEST_F(DesktopAppsTest, LocalisedNameAndUserEntriesHideSystemOnes) {
  write(system_.path(), "viewer.desktop", "Name=System Viewer\nStartupWMClass=Viewer\n");
  auto user = write(home_.path(), "viewer.desktop", "Name=Viewer\nName[zh]=查看器\nStartupWMClass=Viewer\n");
  auto app = identify_application("Viewer", 0, lookup_);
  ASSERT_TRUE(app);
  EXPECT_EQ(*app, (AppIdentity{user.string(), "查看器"}));
}

TEST_F(DesktopAppsTest, EntriesInSubfoldersAndOtherTypesAndGroups) {
  // A subfolder becomes part of the entry's id with a dash for the slash: kde/konsole.desktop
  // answers to "kde-konsole".
  auto nested = write(system_.path(), "kde/konsole.desktop", "Name=Konsole\n");
  write(system_.path(), "link.desktop", "Name=Link\nStartupWMClass=Link\n");
  fs::path link = system_.path() / "applications" / "link.desktop";
  // The helper always writes Type=Application, so the file is written over by hand to make it a
  // link, which must not count as an application.
  std::ofstream(link) << "[Desktop Entry]\nType=Link\nName=Link\nStartupWMClass=Link\n";
  write(system_.path(), "action.desktop", "Name=Main\n[Desktop Action new]\nStartupWMClass=InAction\n");

  EXPECT_EQ(identify_application("kde-konsole", 0, lookup_), (AppIdentity{nested.string(), "Konsole"}));
  EXPECT_EQ(identify_application("Link", 0, lookup_), (AppIdentity{"", "Link"}));
  EXPECT_EQ(identify_application("InAction", 0, lookup_), (AppIdentity{"", "InAction"}));
}

}  // namespace
}  // namespace jorvabel::platform::common
