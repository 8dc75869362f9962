// Where the preview files of one history environment live: the per-user
// cache directory joined with the environment's namespace
// ("external-preview" or "demo-external-preview").
#pragma once

#include <filesystem>
#include <string_view>

#include "error/app_error.h"
#include "platform/directories.h"

namespace jorvabel::preview {

// The cache directory joined with `cache_namespace`; Platform with the
// resolver's text when the cache directory cannot be resolved.
error::Result<std::filesystem::path> cached_preview_dir(const ::jorvabel::platform::Directories& dirs,
                                                        std::string_view cache_namespace);

// Creates that directory with its missing parents (mode 0777 before the
// umask) and answers it joined with "<stem>.<extension>". Platform with the
// resolver's or the system's text on failure. `stem` must be a safe file stem.
error::Result<std::filesystem::path> preview_path(const ::jorvabel::platform::Directories& dirs,
                                                  std::string_view cache_namespace, std::string_view stem,
                                                  std::string_view extension);

// True when `stem` is one plain file-name component: not empty, not "." or
// "..", and free of "/", "\" and NUL. Only such ids may name preview files;
// any other text would reach outside the cache directory.
bool is_safe_file_stem(std::string_view stem);

}  // namespace jorvabel::preview
