/*
 * Clears demo leftovers in two passes, first listing the matching cache entries, then deleting
 * them and finally the shared preview folder.
 */
#include "demo/cleanup.h"

#include <system_error>
#include <vector>

#include "state/history_environment.h"

namespace jorvabel::demo {

error::Result<void> cleanup_stale(const platform::Directories& directories, platform::Files& files) {
  auto cache = directories.cache_dir();
  if (!cache) return std::unexpected(error::AppError::platform(cache.error().text()));
  // Paths are gathered before any removal because it is unspecified whether a directory iterator
  // notices entries deleted while it runs.
  std::vector<std::filesystem::path> stale;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(*cache, ec), end; !ec && it != end; it.increment(ec)) {
    // Byte comparison: a name with invalid UTF-8 after the prefix still matches.
    if (it->path().filename().string().starts_with(kSessionPrefix)) stale.push_back(it->path());
  }
  for (const auto& path : stale)
    if (auto removed = files.remove_tree(path); !removed) return removed;
  return files.remove_tree(*cache / state::kDemoPreviewCache);
}

}  // namespace jorvabel::demo
