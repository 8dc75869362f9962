/*
 * Finds, checks and, when asked, rebuilds the folder that holds preview files, and hands it on as
 * an open descriptor. preview_path runs the whole chain: it joins the cache directory and the
 * namespace, has open_preview_dir open or make the folder, then pairs the descriptor with a file
 * name and the full path. Failures are returned as error values.
 */
#include "preview/cache_paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include <fmt/format.h>

namespace jorvabel::preview {

namespace fs = std::filesystem;

error::Result<fs::path> cached_preview_dir(const platform::Directories& dirs,
                                           std::string_view cache_namespace) {
  auto cache = dirs.cache_dir();
  if (!cache) return std::unexpected(cache.error());  // Platform with the resolver's text
  return *cache / cache_namespace;
}

namespace {

error::AppError system_error(const fs::path& path, int err) {
  return error::AppError::platform(fmt::format("{}: {}", path.string(), std::strerror(err)));
}

// The folder at `path` opened without following a link, when it is a folder
// owned by this user; none when there is no such folder there.
std::optional<support::fd::UniqueFd> open_own_dir(const fs::path& path) {
  support::fd::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd.valid()) return std::nullopt;
  struct stat st {};
  // fstat asks about the open descriptor, so the answer still holds for the folder used later even
  // if the path has come to name something else.
  if (::fstat(fd.get(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return std::nullopt;
  return fd;
}

}  // namespace

error::Result<std::optional<support::fd::UniqueFd>> open_preview_dir(const platform::Directories& dirs,
                                                                     std::string_view cache_namespace, bool create) {
  auto dir = cached_preview_dir(dirs, cache_namespace);
  if (!dir) return std::unexpected(dir.error());
  if (auto fd = open_own_dir(*dir)) return fd;
  if (!create) return std::optional<support::fd::UniqueFd>{};
  std::error_code ec;
  fs::create_directories(dir->parent_path(), ec);
  if (ec) return std::unexpected(error::AppError::platform(ec.message()));
  // Whatever stands in the folder's place goes: remove_all removes a link
  // itself, never what it names.
  struct stat st {};
  if (::lstat(dir->c_str(), &st) == 0) {
    fs::remove_all(*dir, ec);
    if (ec) return std::unexpected(error::AppError::platform(ec.message()));
  }
  // EEXIST is let through because another process may have made the folder since the removal; the
  // open below then decides whether that one is acceptable.
  if (::mkdir(dir->c_str(), 0777) != 0 && errno != EEXIST) return std::unexpected(system_error(*dir, errno));
  if (auto fd = open_own_dir(*dir)) return fd;
  return std::unexpected(error::AppError::platform(fmt::format("{}: not a folder of this user", dir->string())));
}

error::Result<PreviewFile> preview_path(const platform::Directories& dirs,
                                        std::string_view cache_namespace, std::string_view stem,
                                        std::string_view extension) {
  auto dir = cached_preview_dir(dirs, cache_namespace);
  if (!dir) return std::unexpected(dir.error());
  // With `create` true a success always holds a descriptor, since the empty optional is returned
  // only when `create` is false; the double dereference below relies on this.
  auto fd = open_preview_dir(dirs, cache_namespace, true);
  if (!fd) return std::unexpected(fd.error());
  std::string name = fmt::format("{}.{}", stem, extension);
  fs::path path = *dir / name;
  return PreviewFile{std::move(**fd), std::move(name), std::move(path)};
}

bool is_safe_file_stem(std::string_view stem) {
  // The length 3 is given because the set ends in a NUL, which a plain C string would lose.
  return !stem.empty() && stem != "." && stem != ".." && stem.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

}  // namespace jorvabel::preview
