#include "demo/cleanup.h"

#include <system_error>
#include <vector>

#include <fmt/format.h>

namespace jorvabel::demo {

error::Result<void> remove_entry(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
  if (ec && ec != std::errc::no_such_file_or_directory)
    return std::unexpected(error::AppError::platform(fmt::format("{}: {}", path.string(), ec.message())));
  return {};
}

error::Result<void> cleanup_stale(const platform::Directories& directories) {
  auto cache = directories.cache_dir();
  if (!cache) return std::unexpected(error::AppError::platform(cache.error().text()));
  std::vector<std::filesystem::path> stale;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(*cache, ec), end; !ec && it != end; it.increment(ec)) {
    // Byte comparison: a name with invalid UTF-8 after the prefix still matches.
    if (it->path().filename().string().starts_with(kSessionPrefix)) stale.push_back(it->path());
  }
  for (const auto& path : stale)
    if (auto removed = remove_entry(path); !removed) return removed;
  return remove_entry(*cache / "demo-external-preview");
}

}  // namespace jorvabel::demo
