#include "history/path.h"

#include "support/url.h"

namespace jorvabel::history::path {

std::optional<std::filesystem::path> normalized_file_path(const model::ClipDetail& detail, std::size_t index) {
  if (detail.summary.content_type != model::ContentType::File) return std::nullopt;
  const auto& files = detail.summary.metadata.files;
  if (index >= files.size()) return std::nullopt;
  const std::string& entry = files[index];
  if (auto local = support::url::local_file_path(entry)) return std::filesystem::path(*local);
  return std::filesystem::path(entry);
}

}  // namespace jorvabel::history::path
