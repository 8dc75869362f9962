/*
 * Checks that a clip is a link, turns its text into a web URL and passes that to the opener,
 * stopping at the first failure.
 */
#include "preview/external_preview_service.h"
#include "preview/link_text.h"

namespace jorvabel::preview {

error::Result<void> ExternalPreviewService::open_link(platform::Opener& opener, std::string_view id,
                                                      bool origin_only) const {
  auto clip = history_service_.database()->get_clip(id);
  if (!clip) return std::unexpected(clip.error());
  if (clip->summary.content_type != history::model::ContentType::Link) {
    return std::unexpected(error::AppError::validation("clip is not a link record"));
  }
  const LinkText link = link_text(clip->plain_text ? *clip->plain_text : clip->summary.preview, origin_only);
  if (link.error == LinkError::NotAUrl) return std::unexpected(error::AppError::validation("link is not a valid URL"));
  if (link.error == LinkError::NotWeb) {
    return std::unexpected(error::AppError::validation("link must use http or https"));
  }
  // `text` is set by now: link_text leaves it empty only together with one of the two errors
  // returned above.
  return opener.open_url(*link.text);
}

}  // namespace jorvabel::preview
