// Local paths of the file entries of a file clip. An entry is stored as the
// pasteboard gave it: a local path or a file URL.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>

#include "history/model/clip.h"

namespace jorvabel::history::path {

// The local file a stored entry names: a file URL on no host or on
// "localhost" becomes its percent-decoded path, a plain entry must be an
// absolute path. A path with "." or ".." segments is resolved (realpath)
// when it exists, since a reader resolves them lexically and "a/.." is not
// "a"'s folder when "a" is a link; none when it does not exist. None for a
// relative path (never resolved against the working directory), any other
// URL, and a path holding a NUL byte.
std::optional<std::filesystem::path> local_entry_path(std::string_view entry);

// local_entry_path of entry `index` of a file clip; none when the clip is not
// a file clip or `index` is not below the number of entries.
std::optional<std::filesystem::path> normalized_file_path(const model::ClipDetail& detail, std::size_t index);

}  // namespace jorvabel::history::path
