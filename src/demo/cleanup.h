// Removing what earlier demo sessions left in the per-user cache directory.
#pragma once

#include <filesystem>

#include "error/app_error.h"
#include "platform/directories.h"

namespace jorvabel::demo {

inline constexpr std::string_view kSessionPrefix = "demo-session-";

// Removes `path` with everything under it, whether a directory, a file or a
// symbolic link (never followed). A missing path is success; any other I/O
// failure is Platform with its text.
error::Result<void> remove_entry(const std::filesystem::path& path);

// Removes every cache-directory entry named "demo-session-..." (file or
// directory), then "demo-external-preview". A cache directory that cannot be
// listed skips the first part. The first failure ends the walk and is
// answered; an unresolvable cache directory is Platform.
error::Result<void> cleanup_stale(const platform::Directories& directories);

}  // namespace jorvabel::demo
