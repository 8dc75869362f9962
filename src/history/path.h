// Local paths of the file entries of a file clip. An entry is stored as the
// pasteboard gave it: a local path or a file URL.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>

#include "history/model/clip.h"

namespace jorvabel::history::path {

// The local path of entry `index` of a file clip; none when the clip is not a
// file clip or `index` is not below the number of entries. A file URL on no
// host or on "localhost" becomes its percent-decoded path; every other entry
// (plain path, other scheme, other host, or a URL whose decoded path would
// hold a NUL byte) comes back unchanged. The answer holds a NUL byte only when
// the stored entry itself does; such a path names no file, and a caller must
// refuse it rather than hand its c_str() to the system.
std::optional<std::filesystem::path> normalized_file_path(const model::ClipDetail& detail, std::size_t index);

}  // namespace jorvabel::history::path
