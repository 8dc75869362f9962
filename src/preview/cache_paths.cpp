#include "preview/cache_paths.h"

#include <system_error>

#include <fmt/format.h>

namespace jorvabel::preview {

namespace fs = std::filesystem;

error::Result<fs::path> cached_preview_dir(const ::jorvabel::platform::Directories& dirs,
                                           std::string_view cache_namespace) {
  auto cache = dirs.cache_dir();
  if (!cache) return std::unexpected(cache.error());  // Platform with the resolver's text
  return *cache / cache_namespace;
}

error::Result<fs::path> preview_path(const ::jorvabel::platform::Directories& dirs, std::string_view cache_namespace,
                                     std::string_view stem, std::string_view extension) {
  auto dir = cached_preview_dir(dirs, cache_namespace);
  if (!dir) return std::unexpected(dir.error());
  std::error_code ec;
  fs::create_directories(*dir, ec);
  if (ec) return std::unexpected(error::AppError::platform(ec.message()));
  return *dir / fmt::format("{}.{}", stem, extension);
}

bool is_safe_file_stem(std::string_view stem) {
  return !stem.empty() && stem != "." && stem != ".." && stem.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

}  // namespace jorvabel::preview
