/*
 * Writes clip contents out as files the preview window can show, and removes those files again.
 * toggle loads a clip, picks a path by content type and, for text and image clips, goes through
 * publish_preview before handing the path to toggle_quicklook; a file clip skips publication.
 * Publication writes a temporary file first and takes the lifecycle mutex only for the checks and
 * the rename, so the writing itself holds up no deletion. Guide examples go through replace_file
 * instead, which overwrites and takes no lock.
 */
#include "preview/external_preview_service.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "history/path.h"
#include "preview/cache_paths.h"
#include "preview/quicklook.h"
#include "preview/window_title.h"
#include "support/fd.h"
#include "support/uuid.h"

namespace jorvabel::preview {

namespace fs = std::filesystem;

namespace {

// Makes the new file `name` in `dir` (never through a link, never over an
// existing entry) and writes all of `bytes`.
error::Result<void> write_new_file(int dir, const std::string& name, std::span<const std::uint8_t> bytes) {
  support::fd::UniqueFd fd(::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (!fd.valid()) return std::unexpected(error::AppError::platform(std::strerror(errno)));
  std::size_t done = 0;
  // write may take fewer bytes than asked, so `done` moves the start: with 10 bytes and a first
  // write of 4, the next call begins at offset 4 with 6 left. A call interrupted before writing
  // anything is repeated unchanged.
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(error::AppError::platform(std::strerror(errno)));
    done += static_cast<std::size_t>(n);
  }
  // Some file systems report a failed write only at close, so the result is checked before a
  // caller renames the file into place.
  if (auto closed = fd.close(); !closed) return std::unexpected(error::AppError::platform(closed.error().message()));
  return {};
}

// Removes the entry `name` of `dir` (a link itself, never what it names); a
// missing one is no error.
error::Result<void> remove_if_present(int dir, const std::string& name) {
  if (::unlinkat(dir, name.c_str(), 0) != 0 && errno != ENOENT) {
    return std::unexpected(error::AppError::platform(std::strerror(errno)));
  }
  return {};
}

void remove_quietly(int dir, const std::string& name) { ::unlinkat(dir, name.c_str(), 0); }

// "<stem>.<uuid v7>.tmp" beside the file "<stem>.<extension>".
std::string temporary_name(const std::string& name) {
  // Cuts at the last dot, so "a.b.png" keeps the stem "a.b". The new uuid in each name keeps two
  // publications of one clip from sharing a temporary file.
  return name.substr(0, name.rfind('.')) + "." + support::uuid::new_v7() + ".tmp";
}

// True when `name` in `dir` is a regular file (not a link to one).
bool is_regular_entry(int dir, const std::string& name) {
  struct stat st {};
  return ::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
}

// Writes `bytes` to a temporary file beside `file` and renames it over
// `file`, replacing whatever entry (a link too) stood there.
error::Result<void> replace_file(const PreviewFile& file, std::span<const std::uint8_t> bytes) {
  const std::string temporary = temporary_name(file.name);
  if (auto written = write_new_file(file.dir.get(), temporary, bytes); !written) {
    remove_quietly(file.dir.get(), temporary);
    return written;
  }
  if (::renameat(file.dir.get(), temporary.c_str(), file.dir.get(), file.name.c_str()) != 0) {
    // Saved first, since the unlink in remove_quietly can change errno before the message is
    // built.
    const int err = errno;
    remove_quietly(file.dir.get(), temporary);
    return std::unexpected(error::AppError::platform(std::strerror(err)));
  }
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

error::Result<void> ExternalPreviewService::publish_preview(std::string_view id, const PreviewFile& file,
                                                            std::span<const std::uint8_t> bytes) const {
  const int dir = file.dir.get();
  const std::string temporary = temporary_name(file.name);
  if (auto written = write_new_file(dir, temporary, bytes); !written) {
    remove_quietly(dir, temporary);  // a partly written file is of no use to anyone
    return written;
  }
  auto guard = lock_lifecycle();
  if (!guard) {
    remove_quietly(dir, temporary);
    return std::unexpected(guard.error());
  }
  // Looked up under the mutex, not before: a deletion done under the same mutex has either
  // finished, and the lookup fails, or comes later and finds the renamed file to remove.
  if (auto clip = history_service_.database()->get_clip(id); !clip) {
    remove_quietly(dir, temporary);
    return std::unexpected(clip.error());
  }
  // A file written earlier is kept; a link or anything else is replaced.
  if (is_regular_entry(dir, file.name)) {
    // The bytes just written are dropped, so of two concurrent calls for one clip the first to
    // rename provides the file.
    remove_quietly(dir, temporary);
    return {};
  }
  // Both names are resolved against the same open folder, and the rename swaps the entry in one
  // step, so a reader never opens a half-written preview under the final name.
  if (::renameat(dir, temporary.c_str(), dir, file.name.c_str()) != 0) {
    const int err = errno;
    remove_quietly(dir, temporary);
    return std::unexpected(error::AppError::platform(std::strerror(err)));
  }
  return {};
}

error::Result<void> ExternalPreviewService::delete_cached(const platform::Directories& dirs,
                                                          std::string_view id) const {
  if (!is_safe_file_stem(id)) return {};
  auto dir = open_preview_dir(dirs, cache_namespace_, false);
  if (!dir) return std::unexpected(dir.error());
  if (!*dir) return {};  // no preview folder of ours: nothing of ours to remove
  const std::string stem(id);
  // Both extensions are tried without asking for the clip's type, so this also works once the clip
  // is gone from the database. A failure here returns with the ".txt" file untouched.
  if (auto r = remove_if_present((*dir)->get(), stem + ".png"); !r) return r;
  return remove_if_present((*dir)->get(), stem + ".txt");
}

error::Result<void> ExternalPreviewService::clear_cached(const platform::Directories& dirs,
                                                         platform::Files& files) const {
  auto dir = cached_preview_dir(dirs, cache_namespace_);
  if (!dir) return std::unexpected(dir.error());
  return files.remove_tree(*dir);
}

error::Result<bool> ExternalPreviewService::toggle(const platform::Platform& app,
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
      // bytes_of gives a view, not a copy; `text` stays alive until the end of this case, past the
      // write.
      if (auto r = publish_preview(id, *target, bytes_of(text)); !r) return std::unexpected(r.error());
      path = std::move(target->path);
      break;
    }
    case history::model::ContentType::Image: {
      auto flavors = db->get_flavors(id);
      if (!flavors) return std::unexpected(flavors.error());
      // Points into `flavors`, which therefore has to outlive the publish call below. The first
      // entry whose format is exactly "image/png" is taken.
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
      path = std::move(target->path);
      break;
    }
    case history::model::ContentType::File: {
      // Refuses what the cast below would cut: with a 32-bit size_t, 4294967296 would turn into 0
      // and pick the wrong file. With a 64-bit size_t the test is never true.
      if (index > SIZE_MAX) return std::unexpected(error::AppError::not_found());
      auto file = history::path::normalized_file_path(*clip, static_cast<std::size_t>(index));
      if (!file) return std::unexpected(error::AppError::not_found());
      struct stat st {};
      // c_str() ends at the first NUL, so a path holding one would be examined as a shorter,
      // different path. stat follows links, so a link to an existing file passes and a dangling
      // one is refused.
      if (file->native().find('\0') != std::string::npos || ::stat(file->c_str(), &st) != 0) {
        return std::unexpected(error::AppError::not_found());
      }
      path = std::move(*file);
      break;
    }
  }
  // The window is titled for the clip, not for the preview file's name.
  return toggle_quicklook(app, preview_state, path, window_title(*clip, static_cast<std::size_t>(index)));
}

error::Result<bool> ExternalPreviewService::toggle_onboarding_example(const platform::Platform& app,
                                                                      window::PreviewState& preview_state,
                                                                      GuideExample example) const {
  const GuideExampleFile file = guide_example_file(example);
  auto target = preview_path(*app.directories, cache_namespace_, file.stem, file.extension);
  if (!target) return std::unexpected(target.error());
  // publish_preview would not serve here: it needs a clip with the given id and keeps an existing
  // file, while an example has no clip and must show the program's current bytes.
  if (auto r = replace_file(*target, file.bytes); !r) return std::unexpected(r.error());
  return toggle_quicklook(app, preview_state, target->path);
}

}  // namespace jorvabel::preview
