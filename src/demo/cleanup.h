// Removing what earlier demo sessions left in the per-user cache directory.
#pragma once

#include <filesystem>
#include <string_view>

#include "error/app_error.h"
#include "platform/directories.h"
#include "platform/files.h"

namespace jorvabel::demo {

inline constexpr std::string_view kSessionPrefix = "demo-session-";

// Removes every cache-directory entry named "demo-session-..." (file,
// folder or symbolic link, never followed) through `files`, then
// "demo-external-preview". A cache directory that cannot be listed skips the
// first part. The first failure ends the walk and is answered; an
// unresolvable cache directory is Platform.
error::Result<void> cleanup_stale(const platform::Directories& directories, platform::Files& files);

}  // namespace jorvabel::demo
