/*
 * Reads an entry first as a file URL, then as an absolute path, and touches the disk only when dot
 * segments need resolving; normalized_file_path checks clip type and index first.
 */
#include "history/path.h"

#include <climits>
#include <cstdlib>
#include <memory>
#include <string>

#include "support/url.h"

namespace jorvabel::history::path {

std::optional<std::filesystem::path> local_entry_path(std::string_view entry) {
  std::string path;
  if (auto local = support::url::local_file_path(entry)) {
    path = std::move(*local);
  } else if (entry.starts_with('/')) {
    path = std::string(entry);
  } else {
    return std::nullopt;  // relative, or a URL of another scheme or host
  }
  // Tested after URL decoding, and before c_str(), where a NUL would cut the path short.
  if (path.find('\0') != std::string::npos) return std::nullopt;
  if (!support::url::has_dot_segment(path)) return std::filesystem::path(std::move(path));
  // Given a null buffer, realpath allocates the result with malloc, hence std::free.
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
  if (!resolved) return std::nullopt;
  return std::filesystem::path(resolved.get());
}

std::optional<std::filesystem::path> normalized_file_path(const model::ClipDetail& detail, std::size_t index) {
  if (detail.summary.content_type != model::ContentType::File) return std::nullopt;
  const auto& files = detail.summary.metadata.files;
  if (index >= files.size()) return std::nullopt;
  return local_entry_path(files[index]);
}

}  // namespace jorvabel::history::path
