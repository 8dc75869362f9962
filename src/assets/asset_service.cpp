/*
 * Turns a clip id into a picture for the front end. The preview, thumbnail and file operations
 * first fetch the clip, so an unknown id fails there, then load its flavors and pass them to the
 * desktop picture code. The icon operation needs only the clip's source id and goes through a
 * cache behind a mutex. Copies of a service share that cache through its shared_ptr.
 */
#include "assets/asset_service.h"

#include "assets/builtin_icons.h"
#include "assets/data_url.h"
#include "assets/file_facts.h"
#include "assets/desktop/picture.h"
#include "assets/desktop/source_app_icon.h"
#include "history/path.h"
#include "support/log.h"

namespace jorvabel::assets {

namespace {

constexpr std::string_view kLogTarget = "jorvabel_lib::assets";

// Path of the clip's file at `index`, or none past the end: with three files, 2 gives a path and 3
// gives none. The check is made on the 64-bit index before it is narrowed to size_t, so a huge
// index cannot wrap round to a valid one.
std::optional<std::filesystem::path> file_entry(const history::model::ClipDetail& clip, std::uint64_t index) {
  if (index >= clip.summary.metadata.files.size()) return std::nullopt;
  return history::path::normalized_file_path(clip, static_cast<std::size_t>(index));
}

}  // namespace

AssetService::AssetService(history::service::HistoryService history_service)
    : AssetService(std::move(history_service),
                   [](std::string_view source_id) { return desktop::source_app_icon(source_id); }) {}

AssetService::AssetService(history::service::HistoryService history_service, IconSource icon_source)
    : history_service_(std::move(history_service)),
      icon_source_(std::move(icon_source)),
      icon_cache_(std::make_shared<IconCache>()) {}

error::Result<PreviewResource> AssetService::asset(std::string_view id) const {
  const auto& db = history_service_.database();
  auto clip = db->get_clip(id);
  if (!clip) return std::unexpected(clip.error());
  auto flavors = db->get_flavors(id);
  if (!flavors) return std::unexpected(flavors.error());
  return PreviewResource::picture(desktop::preview_asset(*flavors, file_entry(*clip, 0)));
}

error::Result<PreviewResource> AssetService::thumbnail(std::string_view id) const {
  const auto& db = history_service_.database();
  // The clip is not used further; this look-up is here so that an unknown id ends with get_clip's
  // error.
  if (auto clip = db->get_clip(id); !clip) return std::unexpected(clip.error());
  auto flavors = db->get_flavors(id);
  if (!flavors) return std::unexpected(flavors.error());
  return PreviewResource::picture(desktop::thumbnail_asset(*flavors));
}

error::Result<PreviewResource> AssetService::file_asset(std::string_view id, std::uint64_t index) const {
  const auto& db = history_service_.database();
  auto clip = db->get_clip(id);
  if (!clip) return std::unexpected(clip.error());
  if (clip->summary.content_type != history::model::ContentType::File) {
    return std::unexpected(error::AppError::validation("clip is not a file"));
  }
  auto flavors = db->get_flavors(id);
  if (!flavors) return std::unexpected(flavors.error());
  const auto path = file_entry(*clip, index);
  // An index out of range is a success with empty fields, and returning here keeps the probe away
  // from a path that does not exist.
  if (!path) return PreviewResource{};
  const FileFacts facts = probe_file(*path);
  return PreviewResource{.data_url = desktop::preview_asset(*flavors, path),
                         .byte_size = facts.byte_size,
                         .access_denied = facts.access_denied,
                         .is_directory = facts.is_directory};
}

error::Result<PreviewResource> AssetService::source_app_icon(std::string_view id) const {
  auto clip = history_service_.database()->get_clip(id);
  if (!clip) return std::unexpected(clip.error());
  if (!clip->summary.source_app) return PreviewResource{};
  const std::string& key = clip->summary.source_app->id;

  // The lock is held until the function returns, through the icon look-up as well. A slow look-up
  // therefore delays callers asking for other sources, and an icon source must not call back into
  // this method.
  auto cache = icon_cache_->lock();
  if (!cache) return std::unexpected(error::AppError::platform(std::string(kIconCacheLockPoisoned)));
  // A hit may hold no URL, left by an earlier failed look-up; it is returned as it is, without
  // another try.
  if (auto hit = (*cache)->find(key); hit != (*cache)->end()) return PreviewResource::picture(hit->second);

  std::optional<std::string> url;
  if (auto builtin = builtin_icon(key)) {
    url = data_url(builtin->media_type, builtin->bytes);
  } else {
    url = icon_source_(key);
    if (!url) support::log::warn(kLogTarget, "source icon unavailable for {}", key);
  }
  (*cache)->emplace(key, url);
  return PreviewResource::picture(std::move(url));
}

}  // namespace jorvabel::assets
