/*
 * Replaces an executable on disk in one step. The package is written to a fresh hidden file in the
 * target's own folder, flushed and made executable, and then renamed over the target, so the
 * target's name refers to the old file or the complete new one, never a partial one. The format
 * and location checks come first, before anything is created. The order of sync, close, rename and
 * folder sync is what makes the result last through a crash.
 */
#include "updater/linux_install.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "support/fd.h"
#include "support/uuid.h"

namespace jorvabel::updater {
namespace {

namespace fs = std::filesystem;

// 64 bytes is the size of an ELF64 header, so the size test also keeps the indexes below in range.
// The machine field is two little-endian bytes at offset 18: 0x3e 0x00 gives 62.
bool is_x86_64_elf(std::span<const std::uint8_t> p) {
  constexpr std::uint8_t kMagic[] = {0x7f, 'E', 'L', 'F'};
  constexpr std::uint8_t kClass64 = 2, kLittleEndian = 1;
  constexpr std::uint16_t kMachineX86_64 = 62;
  if (p.size() < 64 || std::memcmp(p.data(), kMagic, 4) != 0) return false;
  if (p[4] != kClass64 || p[5] != kLittleEndian) return false;
  auto machine = static_cast<std::uint16_t>(p[18] | (p[19] << 8));
  return machine == kMachineX86_64;
}

// Decides by the path's text and resolves no symlinks. "/usr/bin/app" and "/usr" itself are
// managed, "/usr/local/bin/app" and "/opt/app" are not; a relative path has no root component and
// counts as not managed.
bool is_system_managed(const fs::path& target) {
  auto path = target.lexically_normal();
  auto it = path.begin();
  if (it == path.end() || *it != "/") return false;
  if (++it == path.end()) return false;
  auto top = it->string();
  if (top == "usr") {
    auto next = std::next(it);
    return next == path.end() || *next != "local";
  }
  return top == "bin" || top == "sbin" || top.starts_with("lib");
}

std::string reason(int error) { return std::strerror(error); }

}  // namespace

Outcome<void> install_executable(std::span<const std::uint8_t> package, const fs::path& target_in) {
  if (!is_x86_64_elf(package)) return std::unexpected(std::string("update package is not a Linux x86-64 executable"));
  fs::path target = target_in.lexically_normal();
  if (is_system_managed(target)) {
    return std::unexpected("install location is managed by the system package manager: " + target.string());
  }
  fs::path dir = target.parent_path();
  // A bare file name has an empty parent; "." gives the folder a name that can be opened for the
  // sync at the end.
  if (dir.empty()) dir = ".";
  // Staying in the same folder keeps the rename within one file system, where it is atomic. In a
  // UUID's usual 36-character form, substr(24) leaves the last 12 digits, which are random in
  // version 7, unlike the leading timestamp.
  fs::path fresh = dir / ("." + target.filename().string() + ".update-" + support::uuid::new_v7().substr(24));

  // O_EXCL refuses a name that already exists, a symlink included, and 0700 keeps other users out
  // until the file is complete.
  support::fd::UniqueFd fd(::open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0700));
  if (!fd.valid()) return std::unexpected("install location is not writable: " + dir.string() + ": " + reason(errno));

  // The error code is passed in because close and unlink may overwrite errno before the text is
  // made.
  auto fail = [&](std::string what, int error) -> Outcome<void> {
    (void)fd.close();
    ::unlink(fresh.c_str());
    return std::unexpected(what + ": " + reason(error));
  };
  std::size_t written = 0;
  while (written < package.size()) {
    // A write may take fewer bytes than asked, so the loop resumes at the offset reached; an
    // interrupted call is repeated without advancing.
    ssize_t n = ::write(fd.get(), package.data() + written, package.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail("cannot write " + fresh.string(), errno);
    }
    written += static_cast<std::size_t>(n);
  }
  // The data must reach the disk before the rename, or a crash could leave the target's name on an
  // incomplete file.
  if (::fsync(fd.get()) != 0) return fail("cannot sync " + fresh.string(), errno);
  // Unlike the mode given to open, fchmod is not narrowed by the umask.
  if (::fchmod(fd.get(), 0755) != 0) return fail("cannot make " + fresh.string() + " executable", errno);
  // Closing can report a late write error, so its result is checked while the target is still
  // untouched.
  if (auto closed = fd.close(); !closed) {
    ::unlink(fresh.c_str());
    return std::unexpected("cannot write " + fresh.string() + ": " + closed.error().message());
  }
  // The rename swaps the directory entry, so a process still running the old executable keeps its
  // file.
  if (::rename(fresh.c_str(), target.c_str()) != 0) {
    int error = errno;
    ::unlink(fresh.c_str());
    return std::unexpected("cannot replace " + target.string() + ": " + reason(error));
  }
  // The new name is recorded in the folder, not in the file, so it needs a sync of its own.
  support::fd::UniqueFd folder(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder.valid() || ::fsync(folder.get()) != 0) {
    return std::unexpected("cannot sync " + dir.string() + ": " + reason(errno));
  }
  return {};
}

}  // namespace jorvabel::updater
