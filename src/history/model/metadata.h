// Facts about a clip that the list and the preview show; every field may be
// empty, and empty fields are left out of the JSON form.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace jorvabel::history::model {

struct ClipMetadata {
  std::optional<std::uint64_t> char_count;  // characters of the captured plain text
  std::optional<std::uint32_t> width;       // image width in pixels
  std::optional<std::uint32_t> height;      // image height in pixels
  // File entries in pasteboard order: local paths or file URLs.
  std::vector<std::string> files;
  // Index for index with `files`; none where a size is unknown.
  std::vector<std::optional<std::uint64_t>> file_sizes;

  bool operator==(const ClipMetadata&) const = default;
};

}  // namespace jorvabel::history::model
