/*
 * Builds one display string from a clip, choosing the source by content type. The full text is
 * preferred over the summary's preview and is made valid UTF-8 up front, because first_line finds
 * character boundaries from the bytes alone. A case that cannot name the clip better, such as a
 * link without a host, breaks out of the switch and shares the first-line fallback at the end.
 */
#include "preview/window_title.h"

#include <string_view>

#include <fmt/format.h>

#include "history/path.h"
#include "support/unicode.h"
#include "support/url.h"

namespace jorvabel::preview {
namespace {

constexpr std::size_t kMaxTitleCharacters = 80;

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// The first line of `text` that holds more than blanks, trimmed, cut after
// kMaxTitleCharacters code points.
std::string first_line(std::string_view text) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    while (!line.empty() && blank(line.front())) line.remove_prefix(1);
    while (!line.empty() && blank(line.back())) line.remove_suffix(1);
    if (!line.empty()) {
      std::size_t characters = 0, cut = 0;
      // A byte of the form 10xxxxxx continues a character, so only the other bytes are counted.
      // The loop stops on the lead byte of the 81st character, which keeps the cut on a boundary:
      // 81 two-byte characters give cut = 160.
      for (; cut < line.size(); ++cut) {
        const bool lead = (static_cast<unsigned char>(line[cut]) & 0xC0) != 0x80;
        if (lead && characters++ == kMaxTitleCharacters) break;
      }
      return std::string(line.substr(0, cut));
    }
    // With npos, end + 1 would wrap to 0, nothing would be removed and the loop would not end.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return {};
}

}  // namespace

std::string window_title(const history::model::ClipDetail& clip, std::size_t file_index) {
  using history::model::ContentType;
  const std::string text = support::unicode::to_valid_utf8(clip.plain_text ? *clip.plain_text : clip.summary.preview);
  switch (clip.summary.content_type) {
    case ContentType::File:
      if (auto path = history::path::normalized_file_path(clip, file_index)) {
        std::string name = path->filename().string();
        // A trailing slash makes filename() empty; the parent of "/a/docs/" is "/a/docs", which
        // gives "docs".
        if (name.empty()) name = path->parent_path().filename().string();  // a folder's "…/name/"
        if (!name.empty()) return support::unicode::to_valid_utf8(name);
      }
      return "File";
    case ContentType::Image: {
      const auto& metadata = clip.summary.metadata;
      if (metadata.width && metadata.height) return fmt::format("Image {} \u00D7 {}", *metadata.width, *metadata.height);
      return "Image";
    }
    case ContentType::Link:
      if (auto url = support::url::parse(first_line(text)); url && !url->host.empty()) return url->host;
      break;
    case ContentType::Text:
    case ContentType::Color:
      break;
  }
  std::string line = first_line(text);
  return line.empty() ? "Text" : line;
}

}  // namespace jorvabel::preview
