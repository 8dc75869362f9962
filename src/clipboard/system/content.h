// What kind of clip an item is and how it is shown in the list: the rules
// that turn a capture's files, image or text into a content type, a preview
// and metadata.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "history/model/content_type.h"
#include "history/model/metadata.h"

namespace jorvabel::clipboard::system {

// Longest preview, in Unicode scalar values.
inline constexpr std::size_t kPreviewLength = 160;

struct ContentDecision {
  history::model::ContentType content_type = history::model::ContentType::Text;
  std::string preview;
  history::model::ClipMetadata metadata;
};

// A file capture: the preview is the last component of the first path
// (invalid UTF-8 replaced by U+FFFD; empty for a path without one, like
// "/"); metadata holds the paths.
ContentDecision file_content(const std::vector<std::string>& paths);

// An image capture: the preview is "W × H"; metadata holds width and height.
ContentDecision image_content(std::uint32_t width, std::uint32_t height);

// A text capture (no text counts as the empty text): link when the trimmed
// text is an absolute http or https URL, colour when it is "#" and 3, 4, 6
// or 8 hex digits, text otherwise. The preview is the trimmed text with
// white-space runs collapsed to one space, cut to kPreviewLength scalars;
// char_count counts the untrimmed text's scalars (none without text).
ContentDecision text_content(const std::optional<std::string>& text);

}  // namespace jorvabel::clipboard::system
