// Turning a local path into the file URL the preview window is given.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace jorvabel::preview {

// "file://" and the absolute `path` with every byte percent-encoded except
// the ASCII letters and digits and "-._~!$&'()*+,;=:@/", so "%" itself is
// encoded and the URL decodes to exactly `path` ("a%20b.txt" stays that name,
// never "a b.txt"). None for a relative path or one holding a NUL byte.
std::optional<std::string> file_url(const std::filesystem::path& path);

}  // namespace jorvabel::preview
