/*
 * Chooses the folder for the instance lock and socket, creating it only in the fallback case. An
 * absolute runtime folder is returned as given, without touching the disk. The fallback is made
 * first and examined afterwards, so a new folder and a found one pass the same checks.
 */
#include "shell/instance_dir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <fmt/format.h>

namespace jorvabel::shell {

namespace {

// An unset variable and an empty one both answer false, as does a relative path.
bool absolute(const char* path) { return path != nullptr && path[0] == '/'; }

error::AppError fault(const std::filesystem::path& dir, std::string_view why) {
  return error::AppError::platform(fmt::format("private instance folder {}: {}", dir.string(), why));
}

// Checks what lstat finds at `dir`: ours alone, or a fault.
error::Result<void> check_private(const std::filesystem::path& dir, uid_t uid) {
  struct stat st{};
  if (::lstat(dir.c_str(), &st) != 0) return std::unexpected(fault(dir, std::strerror(errno)));
  if (S_ISLNK(st.st_mode)) return std::unexpected(fault(dir, "is a symbolic link"));
  if (!S_ISDIR(st.st_mode)) return std::unexpected(fault(dir, "is not a folder"));
  if (st.st_uid != uid) return std::unexpected(fault(dir, fmt::format("is owned by user {}", st.st_uid)));
  // 077 covers the group and other bits: 0700 leaves 0 and passes, 0750 leaves 050 and is refused.
  if ((st.st_mode & 077) != 0)
    return std::unexpected(fault(dir, fmt::format("is open to other users (mode {:04o})", st.st_mode & 07777)));
  return {};
}

}  // namespace

error::Result<std::filesystem::path> instance_dir(const InstanceDirEnvironment& env, std::string_view identifier) {
  if (absolute(env.runtime_dir)) return std::filesystem::path(env.runtime_dir);
  std::filesystem::path base = absolute(env.tmp_dir) ? env.tmp_dir : "/tmp";
  std::filesystem::path dir = base / fmt::format("{}-{}", identifier, env.uid);
  // EEXIST is let through because check_private judges whatever is already there.
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return std::unexpected(fault(dir, std::strerror(errno)));
  if (auto ok = check_private(dir, env.uid); !ok) return std::unexpected(ok.error());
  return dir;
}

}  // namespace jorvabel::shell
