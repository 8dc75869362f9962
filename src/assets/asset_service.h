// The pictures shown next to clips (previews, thumbnails, file facts and
// source-application icons) of one history environment. Each environment
// owns one; the asset commands run its operations on the blocking pool.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "assets/preview_resource.h"
#include "error/app_error.h"
#include "history/service/history_service.h"
#include "support/sync.h"

namespace jorvabel::assets {

inline constexpr std::string_view kIconCacheLockPoisoned = "asset icon cache lock poisoned";

class AssetService {
 public:
  // Source id → its icon's data URL, or none when none could be made; misses
  // are kept too, so a source is tried once per environment.
  using IconCache = support::sync::Mutex<std::map<std::string, std::optional<std::string>, std::less<>>>;
  // Makes the icon of a source that has no built-in one; none when it cannot.
  using IconSource = std::function<std::optional<std::string>(std::string_view source_id)>;

  // Keeps a copy of the environment's history service, used only for its
  // database (reads; the lifecycle mutex is never taken), with an empty icon
  // cache and the desktop's icon look-up (desktop::source_app_icon).
  explicit AssetService(history::service::HistoryService history_service);
  // The same with another icon look-up, for tests.
  AssetService(history::service::HistoryService history_service, IconSource icon_source);

  // Full preview of an image clip, or of the first file of a file clip.
  // NotFound for no clip; the other fields are empty.
  error::Result<PreviewResource> asset(std::string_view id) const;
  // Thumbnail of an image clip. NotFound for no clip.
  error::Result<PreviewResource> thumbnail(std::string_view id) const;
  // Preview and facts of file `index` of a file clip; all empty for an
  // index past the last file. NotFound for no clip; Validation "clip is not
  // a file" for another kind.
  error::Result<PreviewResource> file_asset(std::string_view id, std::uint64_t index) const;
  // Icon of the clip's source application: a built-in one for the demo
  // sources, else the icon look-up's answer, each made once and cached (WARN
  // "source icon unavailable for <source id>" on the one miss). NotFound for
  // no clip; Platform "asset icon cache lock poisoned".
  error::Result<PreviewResource> source_app_icon(std::string_view id) const;

 private:
  history::service::HistoryService history_service_;
  IconSource icon_source_;
  // Held while a missing icon is made, so one icon is never made twice at once.
  std::shared_ptr<IconCache> icon_cache_;
};

}  // namespace jorvabel::assets
