/*
 * Checks that installing an update replaces the program file completely or changes nothing. A
 * package must start with a 64-bit little-endian x86-64 ELF header, and the target must lie
 * outside the folders owned by the package manager. Small fake packages are installed into a
 * temporary folder, whose listing is then compared to catch files left behind on success and on
 * failure.
 */
#include "updater/linux_install.h"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "common/temp_dir.h"

namespace jorvabel::updater {
namespace {

namespace fs = std::filesystem;

// The first bytes of an x86-64 ELF executable, then some payload.
Bytes elf(std::uint8_t cls = 2, std::uint8_t data = 1, std::uint16_t machine = 62) {
  // The filler is not zero, so a header field left unset cannot pass for a valid one by chance.
  Bytes b(128, 0x5a);
  const std::uint8_t magic[] = {0x7f, 'E', 'L', 'F'};
  std::copy(std::begin(magic), std::end(magic), b.begin());
  b[4] = cls;
  b[5] = data;
  // Low byte first, as in a little-endian header: 183 is stored as 0xb7, 0x00. The big-endian case
  // changes just the data byte and keeps this order.
  b[18] = std::uint8_t(machine & 0xff);
  b[19] = std::uint8_t(machine >> 8);
  return b;
}

// A file that cannot be opened reads as empty text, so a missing target fails the comparison
// instead of throwing.
std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> names(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
  // Directory order is unspecified, so the names are sorted before they are compared.
  std::ranges::sort(out);
  return out;
}

TEST(LinuxInstall, ReplacesTheTargetWithAnExecutableAndLeavesNothingElse) {
  tests::common::TempDir dir;
  auto target = dir.path() / "jorvabel";
  // The unnamed stream closes at the end of the statement, so "old" is on disk before the install
  // begins.
  std::ofstream(target) << "old";
  auto package = elf();
  ASSERT_TRUE(install_executable(package, target));
  EXPECT_EQ(read(target), std::string(package.begin(), package.end()));
  // The word struct is needed because a function has the same name.
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  // The mask includes the set-id and sticky bits, so these must be clear as well.
  EXPECT_EQ(st.st_mode & 07777, 0755u);
  EXPECT_EQ(names(dir.path()), std::vector<std::string>{"jorvabel"});
}

// The messages are compared whole because they carry the path and the system's reason.
// "/usr/../bin" must be resolved before the folder is judged, and its message shows the result,
// "/bin". The folder target gets past the package check and fails at the replacement, where a
// half-written file could most easily remain.
TEST(LinuxInstall, RefusalsAndFailuresLeaveTheFolderAsItWas) {
  tests::common::TempDir dir;
  fs::create_directory(dir.path() / "folder");
  struct Case {
    const char* name;
    Bytes package;
    fs::path target;
    std::string text;
  };
  const Case cases[] = {
      {"not ELF", Bytes(200, 'x'), dir.path() / "a", "update package is not a Linux x86-64 executable"},
      {"32-bit", elf(1), dir.path() / "a", "update package is not a Linux x86-64 executable"},
      {"big-endian", elf(2, 2), dir.path() / "a", "update package is not a Linux x86-64 executable"},
      {"arm64", elf(2, 1, 183), dir.path() / "a", "update package is not a Linux x86-64 executable"},
      {"missing folder", elf(), dir.path() / "gone" / "a",
       "install location is not writable: " + (dir.path() / "gone").string() + ": No such file or directory"},
      {"target a folder", elf(), dir.path() / "folder",
       "cannot replace " + (dir.path() / "folder").string() + ": Is a directory"},
      {"/usr/bin", elf(), "/usr/bin/jorvabel-test",
       "install location is managed by the system package manager: /usr/bin/jorvabel-test"},
      {"/usr/../bin", elf(), "/usr/../bin/jorvabel-test",
       "install location is managed by the system package manager: /bin/jorvabel-test"},
      {"/lib64", elf(), "/lib64/jorvabel-test",
       "install location is managed by the system package manager: /lib64/jorvabel-test"},
  };
  for (const auto& c : cases) {
    auto installed = install_executable(c.package, c.target);
    ASSERT_FALSE(installed) << c.name;
    EXPECT_EQ(installed.error(), c.text) << c.name;
    // Checked after each case, since a leftover would otherwise be blamed on a later one.
    EXPECT_EQ(names(dir.path()), std::vector<std::string>{"folder"}) << c.name;
    EXPECT_TRUE(fs::is_empty(dir.path() / "folder")) << c.name;
  }
  EXPECT_FALSE(fs::exists("/usr/bin/jorvabel-test"));
}

}  // namespace
}  // namespace jorvabel::updater
