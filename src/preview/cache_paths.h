// Where the preview files of one history environment live: the per-user
// cache directory joined with the environment's namespace
// ("external-preview" or "demo-external-preview").
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "error/app_error.h"
#include "platform/directories.h"
#include "support/fd.h"

namespace jorvabel::preview {

// The cache directory joined with `cache_namespace`; Platform with the
// resolver's text when the cache directory cannot be resolved.
error::Result<std::filesystem::path> cached_preview_dir(const platform::Directories& dirs,
                                                        std::string_view cache_namespace);

// One preview file: the preview folder opened, and the file's name in it.
// Files are made, replaced and removed relative to `dir` alone, so nothing
// put in place of the folder after it was checked is ever followed.
struct PreviewFile {
  support::fd::UniqueFd dir;
  std::string name;            // "<stem>.<extension>"
  std::filesystem::path path;  // the folder's path joined with `name`
};

// The preview folder, opened: a real folder owned by this user, checked on
// the open descriptor (O_NOFOLLOW, so a link never stands in for it). Its
// missing parents are made (mode 0777 before the umask). With `create`, a
// link, another kind of file or another user's folder in its place is
// removed (a link itself, never what it names) and a new folder made;
// without, none answers that there is no folder of ours (missing or not
// ours). Platform with the resolver's or the system's text on failure.
error::Result<std::optional<support::fd::UniqueFd>> open_preview_dir(const platform::Directories& dirs,
                                                                     std::string_view cache_namespace, bool create);

// The preview file "<stem>.<extension>" in the opened (and made where
// needed) preview folder. `stem` must be a safe file stem.
error::Result<PreviewFile> preview_path(const platform::Directories& dirs,
                                        std::string_view cache_namespace, std::string_view stem,
                                        std::string_view extension);

// True when `stem` is one plain file-name component: not empty, not "." or
// "..", and free of "/", "\" and NUL. Only such ids may name preview files;
// any other text would reach outside the cache directory.
bool is_safe_file_stem(std::string_view stem);

}  // namespace jorvabel::preview
