// What the file asset tells about one file of a file clip.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace jorvabel::assets {

struct FileFacts {
  // Opening for reading failed with a permission refusal (EACCES or EPERM);
  // any other failure (a missing file, say) is false.
  bool access_denied = false;
  // A directory, following symbolic links; false when it cannot be examined.
  bool is_directory = false;
  // The size of a regular file, following symbolic links; none otherwise.
  std::optional<std::uint64_t> byte_size;
};

// Probes `path` without reading it (a path holding a NUL byte has no facts): opens it read-only (never blocking on a
// FIFO) and closes it at once, then stats it. Never fails.
FileFacts probe_file(const std::filesystem::path& path);

}  // namespace jorvabel::assets
