/*
 * Removes trees through the real local files, after first looking for a failure set on the path's
 * last name.
 */
#include "platform/headless/files.h"

#include <fmt/format.h>

namespace jorvabel::platform::headless {

error::Result<void> HeadlessFiles::remove_tree(const std::filesystem::path& path) {
  auto name = path.filename().string();
  if (name.empty()) name = path.parent_path().filename().string();  // "dir/" names dir
  // For "a/b/" the parent path is "a/b", so the name looked up is "remove:b".
  if (auto text = failures_.failure("remove:" + name))
    return std::unexpected(error::AppError::platform(fmt::format("{}: {}", path.string(), *text)));
  return local_.remove_tree(path);
}

}  // namespace jorvabel::platform::headless
