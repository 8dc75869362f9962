#include "platform/common/local_files.h"

#include <system_error>

#include <fmt/format.h>

namespace jorvabel::platform::common {

error::Result<void> LocalFiles::remove_tree(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::remove_all(path, ec);  // removes a symbolic link itself, never its target
  if (ec && ec != std::errc::no_such_file_or_directory)
    return std::unexpected(error::AppError::platform(fmt::format("{}: {}", path.string(), ec.message())));
  return {};
}

}  // namespace jorvabel::platform::common
