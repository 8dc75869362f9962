#include "preview/external_preview_service.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "history/path.h"
#include "preview/cache_paths.h"
#include "preview/platform/quicklook.h"
#include "support/uuid.h"

namespace jorvabel::preview {

namespace fs = std::filesystem;

namespace {

// Creates or truncates `path` and writes all of `bytes`.
error::Result<void> write_file(const fs::path& path, std::span<const std::uint8_t> bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return std::unexpected(error::AppError::platform(std::strerror(errno)));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int err = errno;
      ::close(fd);
      return std::unexpected(error::AppError::platform(std::strerror(err)));
    }
    done += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0) return std::unexpected(error::AppError::platform(std::strerror(errno)));
  return {};
}

void remove_quietly(const fs::path& path) {
  std::error_code ignored;
  fs::remove(path, ignored);
}

// Removes `path`; a missing file is no error.
error::Result<void> remove_if_present(const fs::path& path) {
  std::error_code ec;
  fs::remove(path, ec);
  if (ec && ec != std::errc::no_such_file_or_directory) return std::unexpected(error::AppError::platform(ec.message()));
  return {};
}

std::span<const std::uint8_t> bytes_of(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

ExternalPreviewService ExternalPreviewService::with_cache_namespace(history::service::HistoryService history,
                                                                    std::string_view cache_namespace) {
  return ExternalPreviewService(std::move(history), std::string(cache_namespace));
}

error::Result<ExternalPreviewService::LifecycleGuard> ExternalPreviewService::lock_lifecycle() const {
  auto guard = lifecycle_->lock();
  if (!guard) return std::unexpected(error::AppError::platform(std::string(kLifecycleLockPoisoned)));
  return std::move(*guard);
}

error::Result<void> ExternalPreviewService::publish_preview(std::string_view id, const fs::path& path,
                                                            std::span<const std::uint8_t> bytes) const {
  fs::path temporary = path;
  temporary.replace_extension(support::uuid::new_v7() + ".tmp");
  if (auto written = write_file(temporary, bytes); !written) {
    remove_quietly(temporary);  // a partly written file is of no use to anyone
    return written;
  }
  auto guard = lock_lifecycle();
  if (!guard) {
    remove_quietly(temporary);
    return std::unexpected(guard.error());
  }
  if (auto clip = history_service_.database()->get_clip(id); !clip) {
    remove_quietly(temporary);
    return std::unexpected(clip.error());
  }
  std::error_code ec;
  if (fs::is_regular_file(path, ec)) {
    remove_quietly(temporary);
    return {};
  }
  fs::rename(temporary, path, ec);
  if (ec) {
    remove_quietly(temporary);
    return std::unexpected(error::AppError::platform(ec.message()));
  }
  return {};
}

error::Result<void> ExternalPreviewService::delete_cached(const ::jorvabel::platform::Directories& dirs,
                                                          std::string_view id) const {
  if (!is_safe_file_stem(id)) return {};
  auto dir = cached_preview_dir(dirs, cache_namespace_);
  if (!dir) return std::unexpected(dir.error());
  const std::string stem(id);
  if (auto r = remove_if_present(*dir / (stem + ".png")); !r) return r;
  return remove_if_present(*dir / (stem + ".txt"));
}

error::Result<void> ExternalPreviewService::clear_cached(const ::jorvabel::platform::Directories& dirs) const {
  auto dir = cached_preview_dir(dirs, cache_namespace_);
  if (!dir) return std::unexpected(dir.error());
  std::error_code ec;
  fs::remove_all(*dir, ec);  // removes symbolic links, never follows them
  if (ec && ec != std::errc::no_such_file_or_directory) return std::unexpected(error::AppError::platform(ec.message()));
  return {};
}

error::Result<bool> ExternalPreviewService::toggle(const ::jorvabel::platform::Platform& app,
                                                   window::PreviewState& preview_state, std::string_view id,
                                                   std::uint64_t index) const {
  const auto& db = history_service_.database();
  auto clip = db->get_clip(id);
  if (!clip) return std::unexpected(clip.error());
  fs::path path;
  switch (clip->summary.content_type) {
    case history::model::ContentType::Text:
    case history::model::ContentType::Link:
    case history::model::ContentType::Color: {
      auto target = preview_path(*app.directories, cache_namespace_, id, "txt");
      if (!target) return std::unexpected(target.error());
      const std::string& text = clip->plain_text ? *clip->plain_text : clip->summary.preview;
      if (auto r = publish_preview(id, *target, bytes_of(text)); !r) return std::unexpected(r.error());
      path = std::move(*target);
      break;
    }
    case history::model::ContentType::Image: {
      auto flavors = db->get_flavors(id);
      if (!flavors) return std::unexpected(flavors.error());
      const history::model::Flavor* png = nullptr;
      for (const auto& flavor : *flavors) {
        if (flavor.format == "image/png") {
          png = &flavor;
          break;
        }
      }
      if (png == nullptr) return std::unexpected(error::AppError::not_found());
      auto target = preview_path(*app.directories, cache_namespace_, id, "png");
      if (!target) return std::unexpected(target.error());
      if (auto r = publish_preview(id, *target, png->data); !r) return std::unexpected(r.error());
      path = std::move(*target);
      break;
    }
    case history::model::ContentType::File: {
      if (index > SIZE_MAX) return std::unexpected(error::AppError::not_found());
      auto file = history::path::normalized_file_path(*clip, static_cast<std::size_t>(index));
      if (!file) return std::unexpected(error::AppError::not_found());
      struct stat st {};
      if (file->native().find('\0') != std::string::npos || ::stat(file->c_str(), &st) != 0) {
        return std::unexpected(error::AppError::not_found());
      }
      path = std::move(*file);
      break;
    }
  }
  return platform::toggle_quicklook(app, preview_state, path);
}

error::Result<bool> ExternalPreviewService::toggle_onboarding_example(const ::jorvabel::platform::Platform& app,
                                                                      window::PreviewState& preview_state,
                                                                      GuideExample example) const {
  const GuideExampleFile file = guide_example_file(example);
  auto path = preview_path(*app.directories, cache_namespace_, file.stem, file.extension);
  if (!path) return std::unexpected(path.error());
  if (auto r = write_file(*path, file.bytes); !r) return std::unexpected(r.error());
  return platform::toggle_quicklook(app, preview_state, *path);
}

}  // namespace jorvabel::preview
